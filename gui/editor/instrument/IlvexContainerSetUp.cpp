/*
 * Adjusts, by parameter id, containers the generic editor has already built: each id list below
 * names the containers that get one change, and apply walks the lists through the editor's lookup.
 * A container the lookup does not return, or that the cast to the class a change needs rejects, is
 * passed over without notice. Some ids sit in more than one list (FilterType gets icons, a
 * horizontal row and no label), so they receive each of those changes in turn, in the order apply
 * makes them.
 */
#include "gui/editor/instrument/IlvexContainerSetUp.h"

#include "engine/core/FmParameterIds.h"
#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/PeakMeterContainer.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/SliderContainer.h"

namespace P = FmParameterId;

const std::vector<int> IlvexContainerSetUp::shapeIconRadios { P::Lfo1Waveform, P::Lfo2Waveform, P::FilterType };

const std::vector<int> IlvexContainerSetUp::hiddenLabels {
    P::Peak, P::WaveshaperView, P::FilterCutoff, P::FilterType, P::DoubleFilter, P::Lfo1Meter,
    P::Lfo1Waveform, P::Lfo1SyncMode, P::Lfo2Meter, P::Lfo2Waveform, P::Lfo2SyncMode, P::MotionSeqStep01
};

const std::vector<int> IlvexContainerSetUp::squareSwitches {
    P::PolyMode, P::Retrigger, P::ArpeggiatorState, P::Operator1Mode, P::Operator2Mode, P::Operator3Mode,
    P::Operator4Mode, P::WaveshaperState, P::FilterState, P::MotionSeqState, P::MotionSeqArpReset,
    P::MotionSeqGridSnap, P::ChorusState, P::TremoloState, P::DelayState, P::DelayPingPong, P::ReverbState
};

const std::vector<int> IlvexContainerSetUp::widthLimitedRadios { P::ArpeggiatorSyncMode, P::ArpeggiatorPlayMode, P::MotionSeqMode,
                                                                 P::MotionSeqDispatch, P::DelaySyncMode };

const std::vector<int> IlvexContainerSetUp::narrowSliders { P::Operator1Volume, P::Operator2Volume, P::Operator3Volume,
                                                            P::Operator4Volume };

const std::vector<int> IlvexContainerSetUp::destinationMenus {
    P::ModWheelDestination1, P::ModWheelDestination2, P::SlideDestination1, P::SlideDestination2,
    P::PressureDestination1, P::PressureDestination2, P::Lfo1Destination1, P::Lfo1Destination2,
    P::Lfo2Destination1, P::Lfo2Destination2, P::EnvelopeDestination1, P::EnvelopeDestination2,
    P::MotionSeqDestination1, P::MotionSeqDestination2
};

namespace
{
    // Looks each id up and applies the change only when the cast succeeds; dynamic_cast gives null
    // both for a missing container and for one of another class, so one id list can meet changes
    // typed for different container classes.
    template <typename Container, typename Change>
    void change (const IlvexContainerSetUp::ContainerLookup& find, const std::vector<int>& ids, Change&& apply)
    {
        for (const int id : ids)
            if (auto* container = dynamic_cast<Container*> (find (id)))
                apply (*container);
    }

    // Single-id form: wraps the id in a one-element list so both forms share the same lookup and
    // cast.
    template <typename Container, typename Change>
    void change (const IlvexContainerSetUp::ContainerLookup& find, int id, Change&& apply)
    {
        change<Container> (find, std::vector<int> { id }, std::forward<Change> (apply));
    }
}

void IlvexContainerSetUp::apply (const ContainerLookup& find)
{
    // The output level: one bar per channel, filled from the bottom.
    change<PeakMeterContainer> (find, P::Peak, [] (PeakMeterContainer& meter) {
        meter.view.stereo = true;
        meter.view.fillFromBottom = true;
    });

    // FilterType is in this list as well; it gets icon drawing here and its horizontal row in the
    // next change.
    change<RadioContainer> (find, shapeIconRadios, [] (RadioContainer& radio) { radio.lookAndFeel.drawsIcon = true; });

    change<RadioContainer> (find, P::FilterType, [] (RadioContainer& radio) {
        radio.horizontal = true;
        // resized follows each layout flag so the new arrangement is laid out on the current
        // bounds at once.
        radio.resized();
    });

    // The cast is to the base UIContainer, so every container found for these ids loses its label
    // whatever its kind.
    change<UIContainer> (find, hiddenLabels, [] (UIContainer& container) { container.hideLabel(); });

    // The LFO outputs: one linear bar growing up or down from the middle.
    change<PeakMeterContainer> (find, std::vector<int> { P::Lfo1Meter, P::Lfo2Meter }, [] (PeakMeterContainer& meter) {
        meter.view.stereo = false;
        meter.view.decibelScale = false;
        meter.view.bipolar = true;
        meter.view.fillFromBottom = true;
    });

    change<OnOffContainer> (find, squareSwitches, [] (OnOffContainer& onOff) {
        onOff.lookAndFeel.squareBox = true;
        // The square-box flag lives in the look and feel, so a repaint is requested for it to
        // show.
        onOff.repaint();
    });

    change<RadioContainer> (find, widthLimitedRadios, [] (RadioContainer& radio) {
        radio.limitWidthToHeight = true;
        radio.resized();
    });

    change<SliderContainer> (find, narrowSliders, [] (SliderContainer& slider) {
        slider.compactWidth = true;
        slider.resized();
    });

    // Plain menus whose every entry takes the colour of the menu's own section.
    change<DropdownListContainer> (find, destinationMenus, [] (DropdownListContainer& menu) {
        // The arrows are turned off and laid out first; the colour flags are then set and
        // recolourItems recolours the entries under them.
        menu.showArrows = false;
        menu.resized();
        menu.useValueColours = false;
        // The base editor coloured destination menus during its own construction, before this
        // runs, when this flag was still false.
        menu.fixedItemColours = true;
        menu.recolourItems();
    });

    // The filter pad drops its bottom margin and is laid out again without it.
    change<FilterContainer> (find, P::FilterCutoff, [] (FilterContainer& pad) {
        pad.marginBottom = false;
        pad.resized();
    });
}
