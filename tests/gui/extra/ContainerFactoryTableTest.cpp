/*
 * These are table-driven tests of ExtraContainerBuilder::createContainer. Each Row names a
 * container type, the demangled class it must build, the parameter it owns, and any extra
 * parameter ids, strings and values. The fixture resolves the ids through anyDescriptor and always
 * passes the label "LABEL". The first test builds every row and checks its class, label and
 * parameter, then attaches, lays out, refreshes and renders it, and makes sure every type from 0
 * to SampleView has a row. The other tests check that unknown types, and types given too few
 * extras, return null. They also check how display-only families and the sample view handle a
 * wrong descriptor or an odd number of extras.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/ExtraContainerBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cxxabi.h>
#include <memory>
#include <set>
#include <string>

// Every container type of the factory, the instrument's own and the further families', in one
// table. A row names the class its type builds, compared by the dynamic type's name.
namespace
{
    using Id = ControlsParameterList::Id;

    // Demangles the dynamic type name with the Itanium ABI call. The buffer comes back from
    // malloc, so the unique_ptr frees it with std::free. On a non-zero status the mangled name is
    // returned instead, and the comparison then fails with a readable message rather than
    // dereferencing null. The returned std::string is built before the buffer is freed.
    std::string classOf (const UIContainer& container)
    {
        int status = 0;
        std::unique_ptr<char, void (*) (void*)> name (abi::__cxa_demangle (typeid (container).name(), nullptr, nullptr, &status), std::free);
        return status == 0 ? name.get() : typeid (container).name();
    }

    // Fields after own default to empty, so a short row lists only the type, the class and the
    // owned id.
    struct Row
    {
        unsigned type;
        // Template arguments are part of the demangled name, as in
        // "XYControlContainer<XYControlView>".
        const char* builds;
        Id own;
        // Resolved in order, so a row's position in this vector is the position the builder sees.
        std::vector<Id> extras = {};
        std::vector<std::string> strings = {};
        std::vector<float> values = {};
    };

    // Host-visible descriptors are level, delay time and the filter's; lfoTrigger is display-only.
    const Row rows[] = {
        { ContainerType::Slider, "SliderContainer", Id::level },
        { ContainerType::DoubleSlider, "DoubleSliderContainer", Id::level, { Id::delayTime }, {}, { 0.0f, 1.0f } },
        { ContainerType::Knob, "KnobContainer", Id::level },
        { ContainerType::WaveformKnob, "WaveformKnobContainer", Id::level, {}, { "saw" } },
        { ContainerType::OnOff, "OnOffContainer", Id::filterState },
        { ContainerType::OnOffGroup, "OnOffGroupContainer", Id::filterState, { Id::filterState }, { "A", "B" } },
        { ContainerType::BitFlagsGroup, "BitFlagsGroupContainer", Id::lfoShape, {}, { "1", "2", "4" } },
        { ContainerType::SimpleButton, "SimpleButtonContainer", Id::filterState },
        { ContainerType::XYControl, "XYControlContainer<XYControlView>", Id::level, { Id::delayTime } },
        { ContainerType::TimeStopXYControl, "TimeStopXYControlContainer", Id::level, { Id::delayTime, Id::filterCutoff } },
        { ContainerType::XYMidi, "XYMidiContainer", Id::level, { Id::delayTime } },
        { ContainerType::XYMidi, "XYMidiContainer", Id::level, { Id::delayTime, Id::filterCutoff } },
        { ContainerType::Filter, "FilterContainer", Id::filterCutoff, { Id::filterResonance } },
        { ContainerType::DoubleFilter, "DoubleFilterContainer", Id::filterCutoff, { Id::filterResonance, Id::filterState } },
        { ContainerType::Radio, "RadioContainer", Id::lfoShape, {}, { "a", "b" } },
        { ContainerType::PeakMeter, "PeakMeterContainer", Id::lfoTrigger },
        { ContainerType::LED, "LEDContainer", Id::lfoTrigger },
        { ContainerType::DropdownList, "DropdownListContainer", Id::modSource },
        { ContainerType::MultiOscilloscope, "MultiOscilloscopeContainer", Id::lfoTrigger },
        { ContainerType::Granulizer, "GranulizerViewContainer", Id::lfoTrigger },
        { ContainerType::StepSequencer, "StepSequencerContainer", Id::level, { Id::delayTime, Id::level } },
        { ContainerType::CurveSequencer, "CurveSequencerContainer", Id::level, { Id::delayTime, Id::filterCutoff } },
        { ContainerType::Waveshaper, "WaveshaperViewContainer", Id::level, { Id::level, Id::delayTime } },
        { ContainerType::Phaser, "PhaserViewContainer", Id::level, { Id::delayTime } },
        { ContainerType::Mutable, "MutableContainer", Id::lfoShape, { Id::level } },
        { ContainerType::ADSR, "ADSRContainer", Id::level, { Id::delayTime, Id::level } },
        { ContainerType::Firefly, "FireflyViewContainer", Id::lfoTrigger },
        { ContainerType::Wavetable, "WavetableViewContainer", Id::level, { Id::delayTime } },
        { ContainerType::TableWaveshaper, "TableWaveshaperViewContainer", Id::level, { Id::delayTime, Id::filterCutoff } },
        { ContainerType::SimpleCurve, "SimpleCurveContainer", Id::level },
        { ContainerType::SimpleCurve, "SimpleCurveContainer", Id::level, { Id::lfoTrigger } },
        { ContainerType::SimpleCurve, "SimpleCurveContainer", Id::level, { Id::lfoTrigger, Id::delayTime } },
        { ContainerType::Compressor, "CompressorViewContainer", Id::lfoTrigger, { Id::level, Id::delayTime } },
        { ContainerType::MultibandCompressor, "MultibandCompressorContainer", Id::lfoTrigger, { Id::level, Id::delayTime } },
        { ContainerType::DoubleCompressor, "DoubleCompressorViewContainer", Id::lfoTrigger, { Id::level, Id::delayTime } },
        { ContainerType::SampleView, "SampleViewContainer", Id::lfoTrigger, { Id::filterState, Id::filterResonance, Id::level, Id::delayTime, Id::level, Id::lfoShape, Id::filterState, Id::level } },
    };

    // The scale is declared first, so it is set before the processor and the builder are
    // constructed and is reset only after both are destroyed.
    struct FactoryTableFixture : ::testing::Test
    {
        // Returns null when the builder refuses the description. Otherwise the test takes
        // ownership of the raw pointer createContainer returns.
        std::unique_ptr<UIContainer> make (unsigned type, Id own, const std::vector<Id>& extras = {},
                                           std::vector<std::string> strings = {}, std::vector<float> values = {})
        {
            std::vector<ParameterBase*> descriptors;
            // anyDescriptor also returns display-only descriptors, so extras may mix host
            // parameters and display values.
            for (auto id : extras)
                descriptors.push_back (processor.anyDescriptor (id));
            return std::unique_ptr<UIContainer> (builder.createContainer (processor.anyDescriptor (own), "LABEL", type, std::move (descriptors),
                                                                          std::move (strings), std::move (values)));
        }

        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;
        ExtraContainerBuilder builder;
    };
}

TEST_F (FactoryTableFixture, EveryTypeBuildsItsClassWithItsDescriptorAndLabel)
{
    // A set is used, so the repeated XYMidi and SimpleCurve rows still count once per type.
    std::set<unsigned> typesSeen;
    for (const auto& row : rows)
    {
        typesSeen.insert (row.type);
        auto container = make (row.type, row.own, row.extras, row.strings, row.values);
        // The type number and the expected class are prefixed to every failure message, so a
        // failing row can be found in the table.
        const std::string what = std::to_string (row.type) + " " + row.builds;
        // ASSERT ends the test here, because the lines below dereference the container.
        ASSERT_NE (container, nullptr) << what;
        EXPECT_EQ (classOf (*container), row.builds) << what;
        EXPECT_EQ (container->getContainerName(), "LABEL") << what;
        // The container's parameter must be the very descriptor passed as its own, compared by
        // pointer.
        EXPECT_EQ (container->parameter, processor.anyDescriptor (row.own)) << what;

        // Each one works once built: bound, laid out, refreshed and drawn.
        container->attach (processor.parameters);
        container->setBounds (0, 0, 160, 120);
        container->refresh();
        GuiTest::render (*container);
    }
    // This loop assumes the type constants run without gaps from 0 to SampleView. A type with no
    // row gives count 0 and fails.
    for (unsigned type = 0; type <= ContainerType::SampleView; ++type)
        EXPECT_EQ (typesSeen.count (type), 1u) << "no row for type " << type;
}

TEST_F (FactoryTableFixture, TypesBeyondTheTableAndDescriptionsMissingARequiredExtraBuildNothing)
{
    struct Case
    {
        unsigned type;
        std::vector<Id> extras;
        const char* name;
    };
    // Two kinds of case are listed here: type numbers the builder must not know, up to UINT_MAX,
    // and known types given one extra fewer than they need.
    const Case cases[] = {
        { 33, {}, "type 33" },
        { 1000, {}, "type 1000" },
        { UINT_MAX, {}, "largest type" },
        { ContainerType::DoubleSlider, {}, "double slider without its second parameter" },
        { ContainerType::XYControl, {}, "xy pad without its y parameter" },
        { ContainerType::TimeStopXYControl, { Id::delayTime }, "time-stop pad without its third parameter" },
        { ContainerType::XYMidi, {}, "midi pad without its y parameter" },
        { ContainerType::Filter, {}, "filter without its resonance" },
        { ContainerType::Phaser, {}, "phaser without its second parameter" },
        { ContainerType::Wavetable, {}, "wavetable without its second parameter" },
        { ContainerType::TableWaveshaper, { Id::delayTime }, "table waveshaper without its third parameter" },
        { ContainerType::Compressor, { Id::level }, "compressor without its second parameter" },
        { ContainerType::DoubleCompressor, { Id::level }, "double compressor without its second parameter" },
    };
    // Every case owns Id::level, so only the type and the extras decide the outcome.
    for (const auto& c : cases)
        EXPECT_EQ (make (c.type, Id::level, c.extras), nullptr) << c.name;
}

// Each of the four numbered types is given the host parameter level as its own and one extra. The
// container must still be built, with a null parameter, and must survive attach, layout and
// refresh.
TEST_F (FactoryTableFixture, DisplayFamiliesTakeAWrongDescriptorAsNoneAndFewerExtrasAsMissing)
{
    // A host parameter where a display value belongs arrives as null; the container still works.
    for (unsigned type : { 17u, 18u, 25u, 32u })
    {
        auto container = make (type, Id::level, { Id::level });
        ASSERT_NE (container, nullptr) << type;
        EXPECT_EQ (container->parameter, nullptr) << type;
        container->attach (processor.parameters);
        container->setBounds (0, 0, 160, 120);
        container->refresh();
    }

    // The sample view reads the first eight extras; fewer leave the rest unbound.
    for (std::size_t count : { 0u, 3u, 12u })
    {
        auto container = make (ContainerType::SampleView, Id::lfoTrigger, std::vector<Id> (count, Id::level));
        ASSERT_NE (container, nullptr) << count;
        container->attach (processor.parameters);
        container->refresh();
    }
}
