/*
 * Checks how ExtraContainerBuilder turns a container type, a main descriptor and a list of extra
 * descriptors into the matching container, or into none when a required descriptor is missing.
 * build creates the container with the label "label" and attaches it only when the builder
 * returned one. as is a dynamic_cast shortcut, so each case's check can test the concrete type and
 * its fields. The first test is a table of types and descriptor lists, and the second shows how
 * the double filter sorts an unordered list into the slots of two filters.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"

#include "gui/extra/DoubleFilterContainer.h"
#include "gui/extra/DoubleSliderContainer.h"
#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/SimpleCurveContainer.h"
#include "gui/extra/TimeStopXYControlContainer.h"
#include "gui/extra/XYMidiContainer.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Id = PadAndFilterParameterList::Id;

    struct FactoryFixture : ::testing::Test
    {
        PadAndFilterProcessor processor;
        ExtraContainerBuilder builder;

        ParameterBase* d (int id) { return processor.anyDescriptor (id); }

        std::unique_ptr<UIContainer> build (unsigned type, ParameterBase* p, std::vector<ParameterBase*> extras)
        {
            // The unique_ptr takes ownership of the raw pointer the builder returns.
            auto container = std::unique_ptr<UIContainer> (builder.createContainer (p, "label", type, std::move (extras), {}, {}));
            if (container != nullptr)
                container->attach (processor.parameters);
            return container;
        }
    };

    template <typename T>
    T* as (const std::unique_ptr<UIContainer>& container)
    {
        return dynamic_cast<T*> (container.get());
    }
}

TEST_F (FactoryFixture, TheRowsOfThePadsSliderAndCurve)
{
    struct Case
    {
        const char* what;
        unsigned type;
        int parameter;
        std::vector<int> extras;
        std::function<bool (const std::unique_ptr<UIContainer>&)> check;
    };
    // Each row gives a type, a main parameter, extra ids and a check. Rows with too few extras
    // expect null: the double slider needs a second parameter, the time-stop pad needs a hold, and
    // the MIDI pad needs a Y.
    const Case cases[] = {
        { "double slider", ContainerType::DoubleSlider, Id::bandLow, { Id::bandHigh }, [] (const auto& c) { return as<DoubleSliderContainer> (c) != nullptr && as<DoubleSliderContainer> (c)->view.secondAxis.identifier == "BandHigh"; } },
        { "double slider without its second parameter", ContainerType::DoubleSlider, Id::bandLow, {}, [] (const auto& c) { return c == nullptr; } },
        { "plain pad", ContainerType::XYControl, Id::padX, { Id::padY }, [] (const auto& c) { return as<XYControlContainer<XYControlView>> (c) != nullptr; } },
        { "time-stop pad", ContainerType::TimeStopXYControl, Id::padX, { Id::padY, Id::padHold }, [] (const auto& c) { return as<TimeStopXYControlContainer> (c) != nullptr && as<TimeStopXYControlContainer> (c)->view.holdHostParameter != nullptr; } },
        { "time-stop pad without hold", ContainerType::TimeStopXYControl, Id::padX, { Id::padY }, [] (const auto& c) { return c == nullptr; } },
        { "MIDI pad with hold", ContainerType::XYMidi, Id::padX, { Id::padY, Id::padHold, Id::lowOn }, [] (const auto& c) {
             auto* pad = as<XYMidiContainer> (c);
             // The hold container takes the third extra, padHold, and not the lowOn that follows
             // it.
             return pad != nullptr && pad->holdContainer != nullptr && pad->holdContainer->parameter->name == "PadHold";
         } },
        { "MIDI pad without hold", ContainerType::XYMidi, Id::padX, { Id::padY }, [] (const auto& c) { return as<XYMidiContainer> (c) != nullptr && as<XYMidiContainer> (c)->holdContainer == nullptr && c->refreshOnTimer; } },
        { "MIDI pad without Y", ContainerType::XYMidi, Id::padX, {}, [] (const auto& c) { return c == nullptr; } },
        { "simple curve", ContainerType::SimpleCurve, Id::curveShape, {}, [] (const auto& c) { return as<SimpleCurveContainer> (c) != nullptr && as<SimpleCurveContainer> (c)->polaritySelector == nullptr; } },
        { "simple curve with dot and polarity", ContainerType::SimpleCurve, Id::curveShape, { Id::curveLevel, Id::curvePolarity, Id::padX }, [] (const auto& c) {
             auto* curve = as<SimpleCurveContainer> (c);
             // curveLevel becomes the dot and curvePolarity the polarity selector. Without extras,
             // the polarity selector stays absent.
             return curve != nullptr && curve->dotParameter != nullptr && curve->polaritySelector != nullptr;
         } },
    };
    for (const auto& c : cases)
    {
        std::vector<ParameterBase*> extras;
        for (int id : c.extras)
            extras.push_back (d (id));
        EXPECT_TRUE (c.check (build (c.type, d (c.parameter), extras))) << c.what;
    }
}

TEST_F (FactoryFixture, TheDoubleFilterSortsItsDescriptorsIntoBothFilters)
{
    // The main descriptor is highOn, and the extras come in mixed order, including curveLevel. The
    // slots are still filled by kind.
    const auto built = build (ContainerType::DoubleFilter, d (Id::highOn),
                              { d (Id::lowCutoff), d (Id::curveLevel), d (Id::lowResonance), d (Id::highGain), d (Id::highCutoff),
                                d (Id::lowOn), d (Id::highResonance) });
    auto* filter = as<DoubleFilterContainer> (built);
    ASSERT_NE (filter, nullptr);
    using V = DoubleFilterView;
    const auto& slots = filter->view.descriptors;
    // For each kind, the first descriptor found goes to filter 0 and the next to filter 1. The
    // only gain therefore lands in filter 0, leaving filter 1 without one. highOn, given as the
    // main descriptor, counts as the first switch and lowOn as the second.
    EXPECT_EQ (slots[V::slot (0, V::frequency)], processor.descriptor (Id::lowCutoff));
    EXPECT_EQ (slots[V::slot (0, V::resonance)], processor.descriptor (Id::lowResonance));
    EXPECT_EQ (slots[V::slot (0, V::gain)], processor.descriptor (Id::highGain)) << "the first gain goes to filter 1";
    EXPECT_EQ (slots[V::slot (0, V::onSwitch)], processor.descriptor (Id::highOn)) << "the first switch goes to filter 1";
    EXPECT_EQ (slots[V::slot (1, V::frequency)], processor.descriptor (Id::highCutoff));
    EXPECT_EQ (slots[V::slot (1, V::resonance)], processor.descriptor (Id::highResonance));
    EXPECT_EQ (slots[V::slot (1, V::gain)], nullptr);
    EXPECT_EQ (slots[V::slot (1, V::onSwitch)], processor.descriptor (Id::lowOn));
    // The container's own parameter becomes the first frequency, lowCutoff, and not the highOn it
    // was built with.
    EXPECT_EQ (filter->parameter, processor.descriptor (Id::lowCutoff)) << "the container stands for filter 1's frequency";
}
