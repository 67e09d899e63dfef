/*
 * Checks that the extra container builder turns each dynamics container type into its own class,
 * and that it returns null when given fewer extras than the type needs. It also checks that a
 * right click on each built container sends its delegate exactly one menu, listing the parameters
 * that container edits. Each Row drives both tests. build() looks up the row's descriptor id and
 * the first N extra ids on one shared DynamicsProcessor, then passes them to a fresh
 * ExtraContainerBuilder.
 */
#include "tests/gui/extra/DynamicsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/CompressorViewContainer.h"
#include "gui/extra/DoubleCompressorViewContainer.h"
#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/MultibandCompressorContainer.h"
#include "gui/extra/PhaserViewContainer.h"
#include "gui/extra/TableViewContainers.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using Id = DynamicsParameterList::Id;

    // One container type under test. Extras are listed in the order the builder receives them, and
    // the row's entry names are compared as a whole, in order, against the single delegate call.
    struct Row
    {
        unsigned type;
        int descriptor;
        std::vector<int> extras;
        // Builds with 0 up to needed - 1 extras must give null. The multiband row's 0 means it
        // must build even with no extras.
        size_t needed;
        std::function<bool (UIContainer*)> isExpected;
        std::vector<juce::String> entries;
    };

    template <typename T>
    std::function<bool (UIContainer*)> is()
    {
        // dynamic_cast of a null container gives null, so a build that returned nothing counts as
        // the wrong class rather than faulting.
        return [] (UIContainer* c) { return dynamic_cast<T*> (c) != nullptr; };
    }

    std::vector<Row> rows()
    {
        return {
            { ContainerType::Phaser, Id::phaserMix, { Id::phaserFrequency }, 1, is<PhaserViewContainer>(), { "PHASER MIX", "PHASER FREQUENCY" } },
            { ContainerType::Wavetable, Id::position, { Id::offset }, 1, is<WavetableViewContainer>(), { "TABLE POSITION", "TABLE OFFSET" } },
            { ContainerType::TableWaveshaper, Id::position, { Id::offset, Id::symmetry }, 2, is<TableWaveshaperViewContainer>(), { "TABLE POSITION", "TABLE OFFSET" } },
            { ContainerType::Compressor, Id::compressorView, { Id::attack, Id::release }, 2, is<CompressorViewContainer>(), { "COMPRESSOR ATTACK", "COMPRESSOR RELEASE" } },
            { ContainerType::MultibandCompressor, Id::bandLevels, { Id::firstBand, Id::firstBand + 1, Id::firstBand + 4, Id::firstBand + 5, Id::firstBand + 8, Id::firstBand + 9 }, 0, is<MultibandCompressorContainer>(), { "LOW LOWER THRESHOLD", "LOW UPPER THRESHOLD" } },
            { ContainerType::DoubleCompressor, Id::doubleLevel, { Id::upperThreshold, Id::lowerThreshold }, 2, is<DoubleCompressorViewContainer>(), { "UPPER THRESHOLD", "LOWER THRESHOLD" } },
        };
    }

    // Passes only the first extraCount entries of row.extras, so smaller counts drop the trailing
    // ones. row.extras[i] is unchecked, so extraCount must not exceed its size. The returned
    // container is owned by the unique_ptr.
    std::unique_ptr<UIContainer> build (DynamicsProcessor& processor, const Row& row, size_t extraCount)
    {
        std::vector<ParameterBase*> extras;
        for (size_t i = 0; i < extraCount; ++i)
            extras.push_back (processor.anyDescriptor (row.extras[i]));
        ExtraContainerBuilder builder;
        return std::unique_ptr<UIContainer> (builder.createContainer (processor.anyDescriptor (row.descriptor), "Label", row.type, extras, {}, {}));
    }
}

TEST (DynamicsFactoryRows, EachTypeBuildsItsContainerAndNoneWithoutTheExtrasItNeeds)
{
    DynamicsProcessor processor;
    for (const auto& row : rows())
    {
        const auto container = build (processor, row, row.extras.size());
        EXPECT_TRUE (row.isExpected (container.get())) << "type " << row.type;
        // For example, the compressor row has needed = 2, so it is also built with 0 and then 1
        // extra, and both results must be null.
        for (size_t fewer = 0; fewer < row.needed; ++fewer)
            EXPECT_EQ (build (processor, row, fewer), nullptr) << "type " << row.type << " with " << fewer << " extras";
    }
    // rows()[4] is the multiband row; its needed of 0 is restated here as an explicit build with
    // no thresholds.
    const auto bare = build (processor, rows()[4], 0);
    EXPECT_TRUE (is<MultibandCompressorContainer>() (bare.get())) << "a multiband compressor without thresholds still builds";
}

TEST (DynamicsFactoryRows, ARightPressOffersTheParametersEachContainerEdits)
{
    // Holds the editor scale fixed for this test, so the click point below lands in the same
    // layout on every run.
    ScopedEditorScale scale (590.0f);
    DynamicsProcessor processor;
    for (const auto& row : rows())
    {
        const auto container = build (processor, row, row.extras.size());
        RecordingContainerDelegate delegate;
        container->delegate = &delegate;
        // Binding comes before refresh, since refresh reads the bound parameters.
        container->attach (processor.parameters);
        container->setBounds (0, 0, 360, 240);
        container->refresh();
        // (50, 150) lies inside the 360 by 240 bounds set above.
        GuiTest::SyntheticMouse (*container).rightClick ({ 50.0f, 150.0f });

        // ASSERT ends the test here, so delegate.calls[0] below is never read from an empty list.
        ASSERT_EQ (delegate.calls.size(), 1u) << "type " << row.type;
        std::vector<juce::String> names;
        for (const auto& entry : delegate.calls[0])
        {
            names.push_back (entry.name);
            EXPECT_NE (entry.parameter, nullptr);
        }
        EXPECT_EQ (names, row.entries) << "type " << row.type;
    }
    // Right clicks only open a menu, so even after the state is copied there must be nothing to
    // undo.
    processor.parameters.copyState();
    EXPECT_FALSE (processor.undo().canUndo()) << "right presses change nothing";
}
