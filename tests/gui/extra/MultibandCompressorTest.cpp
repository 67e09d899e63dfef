/*
 * Tests the multiband compressor container. It splits a list of threshold and ratio descriptors
 * into three bands named LOW, MID and HIGH, and gives each band a view that draws a level meter
 * and two threshold lines and turns mouse drags into parameter writes. make builds a container,
 * attaches it to the processor's parameters and sizes it. dragInBand converts decibel levels to y
 * positions in one band's view. The tests cover how lists of different lengths fill the bands,
 * which line a press picks up, meters and hover, absent published values, and refreshes racing
 * automation from another thread.
 */
#include "tests/gui/extra/DynamicsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/MultibandCompressorContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Id = DynamicsParameterList::Id;

    // Band parameters sit in blocks of four after Id::firstBand, ordered as in Role. For example,
    // band 1's upper threshold is firstBand + 4 + 1.
    int bandParameter (int band, int role) { return Id::firstBand + 4 * band + role; }
    // The enumerator values are the offsets inside a band's block, so their order must match the
    // parameter layout.
    enum Role
    {
        lower,
        upper,
        lowerRatio,
        upperRatio
    };

    struct MultibandFixture : ::testing::Test
    {
        // The six thresholds, lower then upper per band.
        std::vector<Parameter*> thresholds()
        {
            std::vector<Parameter*> list;
            // Only threshold descriptors are taken, so the six-entry list gives each band two
            // parameters and no ratios.
            for (int b = 0; b < 3; ++b)
                list.insert (list.end(), { processor.descriptor (bandParameter (b, lower)), processor.descriptor (bandParameter (b, upper)) });
            return list;
        }

        std::unique_ptr<MultibandCompressorContainer> make (std::vector<Parameter*> extras, ParameterUI* display)
        {
            auto container = std::make_unique<MultibandCompressorContainer> (display, std::move (extras), "Dynamics");
            container->attach (processor.parameters);
            container->setBounds (0, 0, 361, 240);
            return container;
        }

        // Drags in a band's view from one level (dB) up by a number of dB.
        void dragInBand (MultibandCompressorContainer& container, int band, float fromLevel, float byDecibels)
        {
            auto& view = container.bands[(size_t) band]->view;
            const auto area = container.getLocalArea (&view, view.getLocalBounds()).toFloat();
            // Maps a level linearly to y, with 0 dB at the top of the view and -60 dB at the
            // bottom. For example, -30 dB lands at mid-height.
            const auto yOf = [&] (float level) { return area.getY() + area.getHeight() * (1.0f - (level + 60.0f) / 60.0f); };
            const float x = area.getCentreX() + 20.0f;
            GuiTest::SyntheticMouse mouse (container);
            // Press, drag and release share one x, so only the vertical movement carries the
            // change.
            mouse.press ({ x, yOf (fromLevel) });
            mouse.drag ({ x, yOf (fromLevel + byDecibels) });
            mouse.release ({ x, yOf (fromLevel + byDecibels) });
        }

        ScopedEditorScale scale { 590.0f };
        DynamicsProcessor processor;
    };
}

TEST_F (MultibandFixture, BandsTakeTwoOrFourParametersAndShortListsLeaveThemEmpty)
{
    // Twelve descriptors give every band all four parameters, and the views bind to the host
    // parameters of that band's block.
    const auto full = make (processor.bandDescriptors (12), processor.display (Id::bandLevels));
    ASSERT_EQ (full->bands.size(), 3u);
    const char* const names[] = { "LOW", "MID", "HIGH" };
    for (int b = 0; b < 3; ++b)
    {
        const auto& band = *full->bands[(size_t) b];
        EXPECT_EQ (band.getContainerName(), names[b]);
        EXPECT_TRUE (band.descriptors.fourParameters);
        EXPECT_EQ (band.descriptors.upperRatio, processor.descriptor (bandParameter (b, upperRatio)));
        EXPECT_EQ (band.view.lowerParameter, &processor.host (bandParameter (b, lower)));
        EXPECT_EQ (band.view.upperParameter, &processor.host (bandParameter (b, upper)));
    }

    // Six thresholds give each band a lower and an upper line, but no ratios.
    const auto six = make (thresholds(), processor.display (Id::bandLevels));
    EXPECT_FALSE (six->bands[2]->descriptors.fourParameters);
    EXPECT_EQ (six->bands[2]->view.upperParameter, &processor.host (bandParameter (2, upper)));

    // Three thresholds: the middle band has only its lower one, the last none. Both still
    // refresh, draw and take presses; only what is there is written.
    auto short3 = thresholds();
    short3.resize (3);
    const auto partial = make (short3, processor.display (Id::bandLevels));
    EXPECT_EQ (partial->bands[1]->view.upperParameter, nullptr);
    EXPECT_EQ (partial->bands[2]->view.lowerParameter, nullptr);
    partial->refresh();
    GuiTest::render (*partial);
    // Band 2 has no thresholds here, so this drag writes nothing, and its lower threshold stays at
    // -40 dB, as checked below.
    dragInBand (*partial, 2, -30.0f, 10.0f);
    dragInBand (*partial, 1, -30.0f, 10.0f);
    // The press at -30 dB falls between band 1's lines, but only the lower threshold exists there,
    // so it alone ends at -30 dB. The upper one keeps -10 dB.
    EXPECT_NEAR (processor.plainValue (bandParameter (1, lower)), -30.0f, 1.0e-3f) << "the lower threshold alone moves";
    EXPECT_FLOAT_EQ (processor.plainValue (bandParameter (1, upper)), -10.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (bandParameter (2, lower)), -40.0f);
}

TEST_F (MultibandFixture, PressesChooseTheirThresholdsAndDragsCarryTheOther)
{
    const auto container = make (thresholds(), processor.display (Id::bandLevels));
    const int up = bandParameter (0, upper), low = bandParameter (0, lower);
    struct Case
    {
        const char* what;
        float from, by, upper, lower;
    };
    // Each case starts from upper -10 dB and lower -40 dB. A press within a few dB of one line
    // takes that line, and a press between them takes both: from -25 by +6 moves them to -4 and
    // -34. Lines stop at 0 dB, so a +20 drag clamps upper at 0 while lower reaches -20.
    for (const auto& c : { Case { "2 dB below the upper line drags it alone", -12.0f, 6.0f, -4.0f, -40.0f },
                           Case { "between the lines drags both", -25.0f, 6.0f, -4.0f, -34.0f },
                           Case { "each stops at 0 dB", -25.0f, 20.0f, 0.0f, -20.0f },
                           Case { "near the lower line drags it alone", -38.0f, -10.0f, -10.0f, -50.0f },
                           Case { "the lower line pushed above the upper one carries it", -40.0f, 35.0f, -5.0f, -5.0f },
                           Case { "the upper line pushed below the lower one carries it", -10.0f, -45.0f, -55.0f, -55.0f } })
    {
        // Both thresholds are reset before every case, so the cases do not depend on each other.
        processor.setPlain (up, -10.0f);
        processor.setPlain (low, -40.0f);
        dragInBand (*container, 0, c.from, c.by);
        EXPECT_NEAR (processor.plainValue (up), c.upper, 0.3f) << c.what;
        EXPECT_NEAR (processor.plainValue (low), c.lower, 0.3f) << c.what;
        // In every case upper ends at or above lower.
        EXPECT_GE (processor.plainValue (up), processor.plainValue (low)) << c.what;
    }
    EXPECT_FLOAT_EQ (processor.plainValue (bandParameter (1, upper)), -10.0f) << "other bands are left alone";
}

TEST_F (MultibandFixture, MeterAndHoverFollowThePublishedLevelsAndTheMouse)
{
    const auto container = make (thresholds(), processor.display (Id::bandLevels));
    // Levels come in pairs per band, with the marker level first and the bar level second. Band 1
    // has its marker at -30 dB (half height) and its bar at -60 dB (empty). Band 2 has its marker
    // at -45 dB and its bar at -30 dB.
    processor.publish (Id::bandLevels, { 0.0f, 0.0f, -30.0f, -60.0f, -45.0f, -30.0f });
    container->refresh();
    const auto image = GuiTest::render (*container);
    GuiTest::writeSnapshot (image, "multiband-compressor");

    const juce::Colour meter (MultibandCompressorBandView::meterColour), marker (MultibandCompressorBandView::markerColour);
    const auto at = [&] (int band, float share) {
        auto& view = container->bands[(size_t) band]->view;
        const auto area = container->getLocalArea (&view, view.getLocalBounds()).toFloat();
        // share is measured from the top of the band's view, so 0.98 samples near the bottom,
        // where any bar shows.
        return GuiTest::pixel (image, juce::Point<float> (area.getCentreX(), area.getY() + share * area.getHeight()));
    };
    EXPECT_TRUE (GuiTest::near (at (0, 0.98f), meter, 4)) << "a 0 dB bar fills the height " << GuiTest::hex (at (0, 0.98f));
    EXPECT_TRUE (GuiTest::near (at (0, 0.008f), marker, 4)) << "the marker at 0 dB sits at the top edge";
    EXPECT_FALSE (GuiTest::near (at (1, 0.98f), meter, 40)) << "-60 dB shows no bar";
    // -30 dB maps to share 0.5, and sampling just below that finds the marker's top edge.
    EXPECT_TRUE (GuiTest::near (at (1, 0.505f), marker, 4)) << "the marker's top edge at its level " << GuiTest::hex (at (1, 0.505f));
    EXPECT_TRUE (GuiTest::near (at (2, 0.9f), meter, 4));
    // Band 2's bar reaches only -30 dB, which is half height, so a sample at a quarter from the
    // top lies above it.
    EXPECT_FALSE (GuiTest::near (at (2, 0.25f), meter, 40));

    container->setDimmed (true);
    EXPECT_FALSE (GuiTest::near (GuiTest::pixel (GuiTest::render (*container), juce::Point<float> (60.0f, 230.0f)), meter, 40))
        << "a dimmed band shows no meter";

    auto& view = container->bands[0]->view;
    const auto area = container->getLocalArea (&view, view.getLocalBounds()).toFloat();
    GuiTest::SyntheticMouse mouse (*container);
    // Hover follows the same regions as presses: near the top only the upper line, between the
    // lines both, and near the bottom only the lower line.
    mouse.move ({ area.getCentreX(), area.getY() + 0.1f * area.getHeight() });
    EXPECT_TRUE (view.upperHovered);
    EXPECT_FALSE (view.lowerHovered);
    mouse.move ({ area.getCentreX(), area.getY() + 0.4f * area.getHeight() });
    EXPECT_TRUE (view.upperHovered && view.lowerHovered) << "between the lines both are hovered";
    mouse.move ({ area.getCentreX(), area.getY() + 0.95f * area.getHeight() });
    EXPECT_TRUE (view.lowerHovered);
    EXPECT_FALSE (view.upperHovered);
}

TEST_F (MultibandFixture, WithoutPublishedValuesTheBandsReadNothing)
{
    // A display that publishes nothing and no display at all must both leave levels null and bars
    // at 0, and the render must still succeed.
    for (auto* display : { processor.display (Id::silent), (ParameterUI*) nullptr })
    {
        const auto container = make (thresholds(), display);
        container->refresh();
        for (const auto& band : container->bands)
        {
            EXPECT_EQ (band->levels, nullptr);
            EXPECT_EQ (band->view.barLevel, 0.0f);
        }
        GuiTest::render (*container);
    }
}

TEST (ConcurrentParameterChange, MultibandThresholdsAutomatedWhileTheBandsRefresh)
{
    DynamicsProcessor processor;
    MultibandCompressorContainer container (processor.display (Id::bandLevels), processor.bandDescriptors (12), "Dynamics");
    container.attach (processor.parameters);
    container.setBounds (0, 0, 360, 240);
    auto& threshold = processor.host (bandParameter (1, upper));
    std::atomic<bool> done { false };
    std::thread automation ([&] {
        // The last write uses i = 1999, which is 99 / 100 = 0.99 normalized, and the final check
        // expects that value.
        for (int i = 0; i < 2000; ++i)
            threshold.setValueNotifyingHost ((float) (i % 100) / 100.0f);
        done = true;
    });
    // Refreshes run while the thread is still writing, so the views read changes as they happen.
    // done is atomic so that this loop sees the end.
    while (! done)
        container.refresh();
    automation.join();
    // One refresh after join picks up the final value the thread wrote.
    container.refresh();
    GuiTest::render (container);
    EXPECT_NEAR (container.bands[1]->view.currentThresholds().upper, threshold.convertFrom0to1 (0.99f), 1.0e-3f);
}
