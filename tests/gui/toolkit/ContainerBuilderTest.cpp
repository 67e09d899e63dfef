/*
 * Tests ContainerBuilder::createContainer, which maps a type number, its own descriptor, extra
 * descriptors, strings and values to a UIContainer subclass, or to null when the description
 * cannot be built. It also tests how DoubleFilterDescriptors::sort files filter parameters into
 * two filters' slots. The fixture builds every container with the label "LABEL" from the controls
 * test processor's descriptors.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/ADSRContainer.h"
#include "gui/toolkit/ContainerBuilder.h"
#include "gui/toolkit/CurveSequencerContainer.h"
#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/PeakMeterContainer.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/SliderContainer.h"
#include "gui/toolkit/WaveshaperViewContainer.h"
#include "gui/toolkit/XYControlContainer.h"

#include "engine/parameters/ParameterList.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace
{
    using Id = ControlsParameterList::Id;

    // Matches the dynamic type, so a derived class also passes. The cases below negate is for the
    // more derived classes where an exact class is meant.
    template <typename T>
    bool is (const UIContainer& c)
    {
        return dynamic_cast<const T*> (&c) != nullptr;
    }

    struct ContainerBuilderFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;
        ContainerBuilder builder;

        // Takes ownership of the builder's raw result, so each container is destroyed at the end
        // of its test. A null result stays null.
        std::unique_ptr<UIContainer> make (ParameterBase* p, unsigned type, std::vector<ParameterBase*> extras = {},
                                           std::vector<std::string> strings = {}, std::vector<float> values = {})
        {
            return std::unique_ptr<UIContainer> (builder.createContainer (p, "LABEL", type, std::move (extras),
                                                                          std::move (strings), std::move (values)));
        }

        // Unlike descriptor, this returns display-only descriptors such as lfoTrigger as well.
        ParameterBase* d (int id) { return processor.anyDescriptor (id); }
    };
}

TEST_F (ContainerBuilderFixture, EachTypeBuildsItsClass)
{
    struct Case
    {
        int type;
        std::vector<ParameterBase*> extras;
        std::vector<std::string> strings;
        std::function<bool (const UIContainer&)> expected;
        const char* name;
    };
    // The slider and knob cases fail if the builder returned a knob or a waveform knob where the
    // plainer class is expected.
    const Case cases[] = {
        { ContainerType::Slider, {}, {}, [] (auto& c) { return is<SliderContainer> (c) && ! is<KnobContainer> (c); }, "slider" },
        { ContainerType::Knob, {}, {}, [] (auto& c) { return is<KnobContainer> (c) && ! is<WaveformKnobContainer> (c); }, "knob" },
        { ContainerType::WaveformKnob, {}, { "sine" }, is<WaveformKnobContainer>, "waveform knob" },
        { ContainerType::OnOff, {}, {}, is<OnOffContainer>, "on/off" },
        { ContainerType::XYControl, { d (Id::delayTime) }, {}, [] (auto& c) { return is<XYControlContainer<XYControlView>> (c); }, "xy" },
        { ContainerType::Filter, { d (Id::filterResonance) }, {}, is<FilterContainer>, "filter" },
        { ContainerType::Radio, {}, { "a", "b" }, is<RadioContainer>, "radio" },
        { ContainerType::PeakMeter, {}, {}, is<PeakMeterContainer>, "peak meter" },
        { ContainerType::DropdownList, {}, {}, is<DropdownListContainer>, "dropdown" },
        { ContainerType::CurveSequencer, { d (Id::delayTime), d (Id::filterCutoff) }, {}, is<CurveSequencerContainer>, "curve sequencer" },
        { ContainerType::Waveshaper, {}, {}, is<WaveshaperViewContainer>, "waveshaper" },
        { ContainerType::Waveshaper, { d (Id::level), d (Id::delayTime) }, {}, is<WaveshaperViewContainer>, "waveshaper with drag" },
        { ContainerType::ADSR, { d (Id::delayTime), d (Id::level) }, {}, is<ADSRContainer>, "envelope" },
    };
    for (const auto& c : cases)
    {
        // The peak meter is given the display-only lfoTrigger, and every other type is given the
        // host parameter level.
        auto* own = c.type == ContainerType::PeakMeter ? d (Id::lfoTrigger) : d (Id::level);
        auto container = make (own, c.type, c.extras, c.strings);
        ASSERT_NE (container, nullptr) << c.name;
        EXPECT_TRUE (c.expected (*container)) << c.name;
        EXPECT_EQ (container->getContainerName(), "LABEL") << c.name;
        EXPECT_EQ (container->parameter, own) << c.name;
        // Attaching each result shows it can be connected to the processor's parameters.
        container->attach (processor.parameters);
    }
}

TEST_F (ContainerBuilderFixture, ImpossibleDescriptionsAndAbsentFamiliesGiveNull)
{
    struct Case
    {
        unsigned type;
        std::vector<ParameterBase*> extras;
        std::vector<std::string> strings;
        const char* name;
    };
    // The type numbers are outside the known range, and the other cases lack a string or extra
    // descriptor their type requires.
    const Case cases[] = {
        { 33, {}, {}, "type 33" },
        { 1000, {}, {}, "type 1000" },
        { UINT_MAX, {}, {}, "largest type" },
        { ContainerType::WaveformKnob, {}, {}, "waveform knob without a shape name" },
        { ContainerType::XYControl, {}, {}, "xy pad without its y parameter" },
        { ContainerType::Filter, {}, {}, "filter without its resonance" },
        { ContainerType::Waveshaper, { d (Id::level) }, {}, "waveshaper with one drag parameter" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (make (d (Id::level), c.type, c.extras, c.strings), nullptr) << c.name;

    // The further families are not part of this build: their types build nothing yet.
    for (unsigned type : { 1u, 5u, 6u, 7u, 9u, 10u, 12u, 15u, 17u, 18u, 19u, 22u, 23u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 32u })
        EXPECT_EQ (make (d (Id::level), type, { d (Id::delayTime), d (Id::filterState) }, { "a" }), nullptr) << type;
}

TEST_F (ContainerBuilderFixture, KnobTakesAPulseOnlyFromADisplayValue)
{
    // Only a display-only extra becomes the knob's second parameter. A host parameter such as
    // delayTime is dropped, but the knob is still built.
    auto plain = make (d (Id::level), ContainerType::Knob);
    auto pulsed = make (d (Id::level), ContainerType::Knob, { d (Id::lfoTrigger) });
    auto wrongClass = make (d (Id::level), ContainerType::Knob, { d (Id::delayTime) });
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*plain).secondParameter, nullptr);
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*pulsed).secondParameter, d (Id::lfoTrigger));
    EXPECT_EQ (dynamic_cast<KnobContainer&> (*wrongClass).secondParameter, nullptr);
}

TEST_F (ContainerBuilderFixture, WaveformKnobDrawsItsFirstString)
{
    // The strings after the first are ignored.
    auto knob = make (d (Id::level), ContainerType::WaveformKnob, {}, { "saw", "ignored" });
    auto& look = dynamic_cast<WaveformKnobContainer&> (*knob).lookAndFeel;
    EXPECT_TRUE (look.usesNamedShape);
    EXPECT_EQ (look.shapeName, "saw");
}

TEST_F (ContainerBuilderFixture, DescriptorsOfTheWrongClassArriveAsNull)
{
    // A display-only descriptor where a host parameter belongs, and the reverse.
    auto slider = make (d (Id::lfoTrigger), ContainerType::Slider);
    auto meter = make (d (Id::level), ContainerType::PeakMeter);
    auto envelope = make (d (Id::level), ContainerType::ADSR, { d (Id::lfoTrigger), d (Id::delayTime) });
    ASSERT_NE (slider, nullptr);
    ASSERT_NE (meter, nullptr);
    ASSERT_NE (envelope, nullptr);
    // A descriptor of the wrong class still yields a container, but with that parameter set to
    // null. Attaching and refreshing must then work without it.
    EXPECT_EQ (slider->parameter, nullptr);
    EXPECT_EQ (meter->parameter, nullptr);
    EXPECT_EQ (dynamic_cast<ADSRContainer&> (*envelope).parameters[1], nullptr);
    for (auto* c : { slider.get(), meter.get(), envelope.get() })
    {
        c->attach (processor.parameters);
        c->setBounds (0, 0, 120, 160);
        c->refresh();
    }
}

TEST (DoubleFilterDescriptors, SortsByKindAndResonanceName)
{
    auto range = [] (int kind) { return makeNumericRange (0.0f, 1.0f, kind); };
    Parameter cutoffA (0, "FilterCutoff", range (ParameterKind::Hertz), 0.5f, 0);
    Parameter cutoffB (1, "Filter2Cutoff", range (ParameterKind::Hertz), 0.5f, 0);
    Parameter cutoffC (2, "Filter3Cutoff", range (ParameterKind::Hertz), 0.5f, 0);
    Parameter resA (3, "FilterRes", range (ParameterKind::Decibels), 0.5f, 0);
    Parameter resB (4, "Filter2Resonance", range (ParameterKind::Decibels), 0.5f, 0);
    Parameter gainA (5, "FilterGain", range (ParameterKind::Decibels), 0.5f, 0);
    Parameter shortName (6, "Re", range (ParameterKind::Decibels), 0.5f, 0);
    Parameter onA (7, "FilterOn", range (ParameterKind::OnOff), 0.5f, 0);
    Parameter onB (8, "Filter2On", range (ParameterKind::OnOff), 0.5f, 0);
    Parameter mix (9, "FilterMix", range (ParameterKind::Percent), 0.5f, 0);
    ParameterUI display (10, "FilterRes", 1);

    // The display-only "FilterRes", the null entry and the percent-kind mix fill no slot, as the
    // checks below show. Resonance stays resA.
    const auto sorted = DoubleFilterDescriptors::sort ({ &onA, &resA, &mix, &cutoffA, &display, nullptr, &gainA,
                                                         &resB, &cutoffB, &onB, &shortName, &cutoffC });
    const auto& [first, second] = sorted.filters;
    EXPECT_EQ (first.cutoff, &cutoffA);
    EXPECT_EQ (second.cutoff, &cutoffC); // a third replaces the second filter's
    EXPECT_EQ (first.resonance, &resA);
    EXPECT_EQ (second.resonance, &resB);
    EXPECT_EQ (first.gain, &gainA);
    EXPECT_EQ (second.gain, &shortName); // too short to hold "Res": a gain
    EXPECT_EQ (first.onSwitch, &onA);
    EXPECT_EQ (second.onSwitch, &onB);
}
