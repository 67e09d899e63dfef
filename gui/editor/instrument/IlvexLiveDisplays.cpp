/*
 * Keeps the instrument's extra displays in step with parameters and engine values. The constructor
 * registers for seven watched parameters and finds the sequencer, the waveshaper strength
 * container, the waveshaper window and the filter view through the editor's lookup; whatever it
 * does not find stays null and that display is skipped. Listener calls only raise flags; update,
 * run on the editor's timer, takes the flags, reads the latest values and applies them. Every tick
 * it also follows the waveshaper's published engine values and the step the sequencer plays.
 */
#include "gui/editor/instrument/IlvexLiveDisplays.h"

#include "engine/core/FmParameterIds.h"
#include "gui/editor/instrument/WholeNumbers.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/WaveshaperViewContainer.h"

#include <cmath>

namespace P = FmParameterId;

namespace
{
    // Turns an engine id into the host identifier and the state's value slot; an id without a
    // descriptor gives an empty identifier, the state returns null for an identifier it lacks, and
    // latest then reads 0.
    WatchedParameter watch (PluginProcessor& processor, int id)
    {
        const auto* descriptor = processor.getKernel().getParameterList()->getDescriptor (id);
        const auto identifier = descriptor != nullptr ? juce::String (descriptor->name) : juce::String();
        return { identifier, processor.parameters.getRawParameterValue (identifier) };
    }
}

IlvexLiveDisplays::IlvexLiveDisplays (PluginProcessor& processor, const IlvexContainerSetUp::ContainerLookup& find)
    : state (processor.parameters),
      kernel (processor.getKernel()),
      length (watch (processor, P::MotionSeqLength)),
      randomness (watch (processor, P::MotionSeqRandomness)),
      gridSnap (watch (processor, P::MotionSeqGridSnap)),
      waveshaperState (watch (processor, P::WaveshaperState)),
      waveshaperAlgorithm (watch (processor, P::WaveshaperAlgorithm)),
      filterType (watch (processor, P::FilterType)),
      doubleFilter (watch (processor, P::DoubleFilter)),
      watched { &length, &randomness, &gridSnap, &waveshaperState, &waveshaperAlgorithm, &filterType, &doubleFilter }
{
    for (auto* parameter : watched)
        state.addParameterListener (parameter->identifier, this);

    if (auto* steps = dynamic_cast<CurveSequencerContainer*> (find (P::MotionSeqStep01)))
    {
        sequencer = std::make_unique<MotionSequencerDisplay> (*steps);
        sequencer->setUpGrid();
    }
    strengthContainer = find (P::WaveshaperStrength);
    if (auto* waveshaper = dynamic_cast<WaveshaperViewContainer*> (find (P::WaveshaperView)))
        waveshaperWindow = &waveshaper->window;
    if (auto* filter = dynamic_cast<FilterContainer*> (find (P::FilterCutoff)))
        filterView = &filter->view;

    // The displays show the current values from the start; the step flashes from the first tick.
    update();
}

IlvexLiveDisplays::~IlvexLiveDisplays()
{
    for (auto* parameter : watched)
        state.removeParameterListener (parameter->identifier, this);
}

// A plain search over seven entries, with no allocation or lock, since this can run on the audio
// thread.
void IlvexLiveDisplays::parameterChanged (const juce::String& identifier, float)
{
    // The state holds the new value before it tells its listeners; the timer reads it there.
    for (auto* parameter : watched)
    {
        if (identifier == parameter->identifier)
        {
            parameter->markChanged();
            return;
        }
    }
}

bool IlvexLiveDisplays::usesStrength (float state, float algorithm) noexcept
{
    // Truncation makes 2.9 count as shape 2: state 1 with algorithm 3.0 uses strength, state 0
    // never does.
    const int shape = WholeNumbers::truncated (algorithm);
    return state != 0.0f && (shape == 2 || shape == 3);
}

int IlvexLiveDisplays::filterTypeFor (float value) noexcept
{
    // Rounded: 2.6 gives type 3, 4 or -1 give 0, and a non-finite value falls back to 0.
    const int type = WholeNumbers::rounded (value);
    return type >= 1 && type <= 3 ? type : 0;
}

int IlvexLiveDisplays::stageCountFor (float value) noexcept
{
    // Any value rounding to non-zero means two stages: 0.5 rounds to 1 and gives 2, 0.4 gives 1.
    return WholeNumbers::rounded (value) != 0 ? 2 : 1;
}

void IlvexLiveDisplays::update()
{
    applyWaveshaperState();
    refreshWaveshaperView();
    applyFilter();

    // The waveshaper and filter are handled before this return, so a missing sequencer skips only
    // the sequencer's parts.
    if (sequencer == nullptr)
        return;
    if (length.takeChange())
        sequencer->applyLength (length.latest());
    if (randomness.takeChange())
        sequencer->applyRandomness (randomness.latest());
    if (gridSnap.takeChange())
        sequencer->setGridSnap (gridSnap.latest() != 0.0f);
    // The playing step comes from the engine, not a parameter, so it is read on every tick rather
    // than on a flag.
    sequencer->showCurrentStep (kernel.readDisplayValue (P::MotionSeqCurrentStep));
}

void IlvexLiveDisplays::applyWaveshaperState()
{
    // Both flags are taken: either change needs the other's latest value.
    const bool stateChanged = waveshaperState.takeChange();
    const bool algorithmChanged = waveshaperAlgorithm.takeChange();
    if (! stateChanged && ! algorithmChanged)
        return;

    if (strengthContainer != nullptr)
        strengthContainer->setDimmed (! usesStrength (waveshaperState.latest(), waveshaperAlgorithm.latest()));
    // Truncated the same way as usesStrength; the window repaints only when the shape really
    // differs.
    const int shape = WholeNumbers::truncated (waveshaperAlgorithm.latest());
    if (waveshaperWindow != nullptr && waveshaperWindow->algorithm != shape)
    {
        waveshaperWindow->algorithm = shape;
        waveshaperWindow->repaint();
    }
}

void IlvexLiveDisplays::refreshWaveshaperView()
{
    // An id is readable only when it lies inside the kernel's published table and its slot is set;
    // only the offset is tested, and without it the whole view is skipped.
    const auto publishes = [this] (int id) {
        return id < (int) kernel.parameterDisplayValues.size() && kernel.parameterDisplayValues[(size_t) id] != nullptr;
    };
    if (waveshaperWindow == nullptr || ! publishes (P::WaveshaperOffset))
        return;

    bool changed = false;
    const auto follow = [&changed] (float& shown, float published) {
        if (shown != published)
        {
            shown = published;
            changed = true;
        }
    };
    auto& window = *waveshaperWindow;
    // The published offset is mapped by 2x - 1: 0 shows as -1, 0.5 as 0 and 1 as 1.
    follow (window.offset, 2.0f * kernel.readDisplayValue (P::WaveshaperOffset) - 1.0f);
    follow (window.depth, kernel.readDisplayValue (P::WaveshaperDepth));
    follow (window.period, kernel.readDisplayValue (P::WaveshaperPeriod));
    follow (window.strength, kernel.readDisplayValue (P::WaveshaperStrength));
    // One repaint for any number of changed fields, none when every field already matches.
    if (changed)
        window.repaint();
}

void IlvexLiveDisplays::applyFilter()
{
    // Both flags are taken before any test, so neither stays raised when only the other changed,
    // and both are cleared even when there is no filter view.
    const bool typeChanged = filterType.takeChange();
    const bool stagesChanged = doubleFilter.takeChange();
    if (filterView == nullptr || (! typeChanged && ! stagesChanged))
        return;
    filterView->filterType = filterTypeFor (filterType.latest());
    filterView->stageCount = stageCountFor (doubleFilter.latest());
    // Only the view's flag is raised here; this class requests no repaint of the filter view.
    filterView->dirty = true;
}
