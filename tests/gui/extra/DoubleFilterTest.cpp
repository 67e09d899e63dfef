/*
 * These tests cover DoubleFilterView's static helpers and the DoubleFilterContainer built around
 * it. The helpers are the log frequency axis, the linear decibel axis, the readout text, handle
 * picking and the response path. The fixture builds a low-pass group and a high-pass group, each
 * ordered cutoff, resonance, gain and switch, on a PadAndFilterProcessor. Its make() attaches,
 * sizes and refreshes a container, so every later test starts from bound values. The container
 * tests drive synthetic mouse gestures and processor writes and then read parameter values, view
 * state or rendered paths. They cover dragging and its undo, the enable switches, groups with
 * missing members, the right-click request and the live curve from published engine values.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/DoubleFilterContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include "engine/core/NoteConversion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Id = PadAndFilterParameterList::Id;
    using View = DoubleFilterView;

    struct DoubleFilterFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        PadAndFilterProcessor processor;

        // The low-pass group has no gain, so its third slot is null.
        View::Group lowPass() { return { processor.descriptor (Id::lowCutoff), processor.descriptor (Id::lowResonance), nullptr, processor.descriptor (Id::lowOn) }; }
        View::Group highPass() { return { processor.descriptor (Id::highCutoff), processor.descriptor (Id::highResonance), processor.descriptor (Id::highGain), processor.descriptor (Id::highOn) }; }

        // The container is attached before it is sized and refreshed, so the first refresh already
        // reads the processor's values.
        std::unique_ptr<DoubleFilterContainer> make (View::Group first, View::Group second)
        {
            auto filter = std::make_unique<DoubleFilterContainer> (first, second, "filters");
            filter->attach (processor.parameters);
            filter->setBounds (0, 0, 460, 260);
            filter->refresh();
            return filter;
        }

        // Handle centres are in the view's coordinates, but the mouse is driven on the container,
        // so the view's offset is added.
        static juce::Point<float> inView (const DoubleFilterContainer& filter, juce::Point<float> p)
        {
            return filter.view.getPosition().toFloat() + p;
        }
    };

    // Element 0 of the path is its start, so column n is element n + 1. The y value becomes a
    // position measured up from the bottom and then a decibel value: y = h / 2 gives 0.5, which is
    // 0 dB.
    float levelAt (const juce::Path& path, int column, float height)
    {
        return View::decibelsAt (1.0f - elementsOf (path)[(size_t) column + 1].point.y / height);
    }
}

TEST (DoubleFilterView, AxesAndReadout)
{
    // The frequency axis spans 12 Hz to 12 * 2^11 = 24576 Hz, which is 11 octaves, so 0.5 lies 5.5
    // octaves above 12 Hz.
    EXPECT_FLOAT_EQ (View::frequencyAt (0.0f), 12.0f);
    EXPECT_FLOAT_EQ (View::frequencyAt (1.0f), 24576.0f);
    EXPECT_FLOAT_EQ (View::frequencyAt (0.5f), 12.0f * std::exp2 (5.5f));
    EXPECT_FLOAT_EQ (View::positionOfFrequency (View::frequencyAt (0.3f)), 0.3f);
    // The decibel axis is linear from -24 to +24 dB. Position 0.25 is a quarter of the 48 dB span
    // above -24, which is -12 dB.
    EXPECT_FLOAT_EQ (View::decibelsAt (1.0f), 24.0f);
    EXPECT_FLOAT_EQ (View::decibelsAt (0.25f), -12.0f);
    EXPECT_FLOAT_EQ (View::positionOfDecibels (0.0f), 0.5f);

    // The frequency is rounded to whole hertz and the gain is shown with one decimal, so 21940.299
    // becomes "21940" and -24 becomes "-24.0".
    EXPECT_EQ (View::readoutText (1000.0f, 0.7f), "1000 Hz\n0.7 dB");
    EXPECT_EQ (View::readoutText (21940.299f, -24.0f), "21940 Hz\n-24.0 dB");
}

// Both handles share a y of 50 and the press is at y 80, so only x decides. A disabled handle is
// skipped even when it is nearer, and -1 means no handle is enabled.
TEST (DoubleFilterView, ThePressPicksTheNearerEnabledHandleAndATieHandleTwo)
{
    const std::array<juce::Point<float>, 2> handles { juce::Point<float> (100.0f, 50.0f), juce::Point<float> (200.0f, 50.0f) };
    struct Case
    {
        bool first, second;
        float x;
        int handle;
    };
    const Case cases[] = {
        { true, true, 150.0f, 1 }, // exactly midway
        { true, true, 149.0f, 0 },
        { true, true, 151.0f, 1 },
        { true, false, 190.0f, 0 }, // only filter 1 is enabled
        { false, true, 110.0f, 1 },
        { false, false, 150.0f, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (View::chooseHandle ({ c.first, c.second }, { c.x, 80.0f }, handles), c.handle)
            << c.first << c.second << " at " << c.x;
}

TEST (DoubleFilterView, ResponseOfTheEnabledFilters)
{
    // Q = 1 / sqrt 2 (-3 dB): flat pass bands.
    View::Settings low { 1000.0f, -3.0103f, 0.0f, true }, high { 100.0f, -3.0103f, 0.0f, true };
    const float w = 440.0f, h = 240.0f; // 40 columns an octave from 12 Hz
    // For example, 316 Hz: log2(316 / 12) is about 4.719, times 40 is 188.75, which rounds to
    // column 189.
    const auto column = [] (float f) { return (int) std::lround (40.0f * std::log2 (f / 12.0f)); };

    // The pass band runs from 100 Hz up to 1 kHz, and 316 Hz is close to the geometric mean of the
    // two corners.
    const auto both = View::computeResponsePath (w, h, { low, high });
    EXPECT_NEAR (levelAt (both, column (316.0f), h), 0.0f, 0.5f) << "pass band between the corners";
    EXPECT_LT (levelAt (both, column (4000.0f), h), -20.0f) << "the low-pass acts above 1 kHz";
    EXPECT_LT (levelAt (both, column (25.0f), h), -20.0f) << "the high-pass acts below 100 Hz";

    high.enabled = false;
    const auto lowOnly = View::computeResponsePath (w, h, { low, high });
    // With the high-pass off, 25 Hz falls in the low-pass band, so it is flat within 0.1 dB.
    EXPECT_NEAR (levelAt (lowOnly, column (25.0f), h), 0.0f, 0.1f);

    low.enabled = false;
    for (const auto& element : elementsOf (View::computeResponsePath (w, h, { low, high })))
    {
        if (element.kind == PathElement::line && element.point.x < w)
        {
            EXPECT_FLOAT_EQ (element.point.y, h / 2.0f) << "neither enabled: flat at 0 dB";
        }
    }

    // Out-of-range settings are drawn at the axes' ends; nothing is NaN.
    const auto wild = View::computeResponsePath (w, h, { View::Settings { 1.0e9f, 90.0f, 0.0f, true }, View::Settings { -5.0f, -90.0f, 0.0f, true } });
    for (const auto& element : elementsOf (wild))
        EXPECT_TRUE (std::isfinite (element.point.y) && element.point.y >= 0.0f && element.point.y <= h);
}

// Dragging past the pad's edges writes 20 to 20000 Hz and ±24 dB. These are the parameters'
// ranges, not the axis ends of 12 Hz and 24576 Hz. The whole press, drag and release gesture must
// leave exactly one undo step.
TEST_F (DoubleFilterFixture, DraggingAHandleKeepsItUnderTheMouseAndTheEdgesWriteTheRangeEnds)
{
    auto filter = make (lowPass(), highPass());
    const auto size = filter->view.getLocalBounds().toFloat();
    GuiTest::SyntheticMouse mouse (*filter);

    // Handle 1 sits at 8 kHz, +3 dB: pick it up and move it inside the pad.
    mouse.press (inView (*filter, filter->view.handleCentre (0)));
    const juce::Point<float> target (0.55f * size.getWidth(), 0.3f * size.getHeight());
    mouse.drag (inView (*filter, target));
    const auto handle = filter->view.handleCentre (0);
    EXPECT_NEAR (handle.x, target.x, 1.0f) << "the handle follows the mouse across";
    EXPECT_NEAR (handle.y, target.y, 1.0f) << "and up";

    mouse.drag (inView (*filter, { size.getWidth() + 30.0f, -30.0f }));
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowCutoff), 20000.0f) << "the right edge writes the maximum";
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowResonance), 24.0f) << "the top writes the maximum";
    mouse.drag (inView (*filter, { -30.0f, size.getHeight() + 30.0f }));
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowCutoff), 20.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowResonance), -24.0f);
    mouse.release (inView (*filter, { -30.0f, size.getHeight() + 30.0f }));
    EXPECT_FLOAT_EQ (processor.plainValue (Id::highCutoff), 100.0f) << "filter 2 untouched";

    processor.parameters.copyState();
    processor.undo().undo();
    // A single undo restores the cutoff to 8000 Hz from before the press, so every drag inside the
    // gesture was recorded as one transaction.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowCutoff), 8000.0f) << "one drag, one undo step";
}

// Both handles are at 0 dB, and 400 Hz and 1600 Hz are two octaves apart. On the log axis their
// midpoint is 800 Hz. The tie goes to handle 2, which moves from 1600 Hz to about 800 Hz, while
// filter 1 stays at 400 Hz.
TEST_F (DoubleFilterFixture, APressExactlyMidwayTakesHandleTwo)
{
    processor.setPlain (Id::lowCutoff, 400.0f);
    processor.setPlain (Id::highCutoff, 1600.0f);
    processor.setPlain (Id::lowResonance, 0.0f);
    processor.setPlain (Id::highResonance, 0.0f);
    auto filter = make (lowPass(), highPass());
    const auto midway = (filter->view.handleCentre (0) + filter->view.handleCentre (1)) / 2.0f;
    GuiTest::SyntheticMouse mouse (*filter);
    mouse.press (inView (*filter, midway));
    mouse.release (inView (*filter, midway));
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowCutoff), 400.0f);
    EXPECT_NEAR (processor.plainValue (Id::highCutoff), 800.0f, 8.0f) << "handle 2 moved to the mouse";
}

// The same enable rule must apply whether a switch is off when the container is attached or
// changes later. A filter that is switched off loses its handle path.
TEST_F (DoubleFilterFixture, TheSwitchesEnableTheFiltersWithOneRuleAtAttachAndOnChange)
{
    processor.setPlain (Id::highOn, 0.0f);
    auto filter = make (lowPass(), highPass());
    EXPECT_TRUE (filter->view.isEnabled (0));
    EXPECT_FALSE (filter->view.isEnabled (1)) << "off at attach";
    GuiTest::render (*filter);
    EXPECT_FALSE (filter->view.handlePaths[0].isEmpty());
    EXPECT_TRUE (filter->view.handlePaths[1].isEmpty()) << "a filter switched off has no handle";

    ASSERT_NE (filter->view.lowPassButton, nullptr);
    // The button's screen centre, minus the container's screen position, gives the click point in
    // the coordinates the synthetic mouse uses.
    GuiTest::SyntheticMouse (*filter).click (filter->view.lowPassButton->getScreenBounds().toFloat().getCentre()
                                             - filter->getScreenPosition().toFloat());
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowOn), 0.0f) << "the LP switch";
    EXPECT_FALSE (filter->view.isEnabled (0));
    filter->refresh();
    const auto image = GuiTest::render (*filter);
    EXPECT_TRUE (filter->view.handlePaths[0].isEmpty());
    for (const auto& element : elementsOf (filter->view.responsePath))
    {
        if (element.kind == PathElement::line && element.point.x < (float) filter->view.getWidth())
        {
            ASSERT_FLOAT_EQ (element.point.y, (float) filter->view.getHeight() / 2.0f) << "both off: flat";
        }
    }

    // isEnabled turns true without a refresh, so the switch change reaches the view as soon as the
    // value is written.
    processor.setPlain (Id::highOn, 1.0f);
    EXPECT_TRUE (filter->view.isEnabled (1)) << "on after a change";
    filter->refresh();
    GuiTest::writeSnapshot (GuiTest::render (*filter), "double-filter");
}

TEST_F (DoubleFilterFixture, MissingMembersAreSkippedEverywhere)
{
    const View::Group onlyCutoff { processor.descriptor (Id::lowCutoff), nullptr, nullptr, nullptr };
    const View::Group withSwitch { nullptr, nullptr, processor.descriptor (Id::highGain), processor.descriptor (Id::highOn) };
    // The groups cover both empty, each partial group in either slot, and a full group next to a
    // partial one.
    const std::pair<View::Group, View::Group> groups[] = {
        { {}, {} },
        { onlyCutoff, withSwitch },
        { withSwitch, onlyCutoff },
        { lowPass(), withSwitch },
    };
    // This loop has no expectations. Each group must get through painting before attach and
    // through press, drag, release, right-click, a switch toggle, dimming and refresh without
    // failing.
    for (const auto& [first, second] : groups)
    {
        DoubleFilterContainer unattached (first, second, "filters");
        unattached.setBounds (0, 0, 300, 200);
        GuiTest::render (unattached); // paint before attach

        auto filter = make (first, second);
        RecordingContainerDelegate delegate;
        filter->delegate = &delegate;
        GuiTest::SyntheticMouse mouse (*filter);
        mouse.press ({ 150.0f, 120.0f });
        mouse.drag ({ 200.0f, 100.0f });
        mouse.release ({ 200.0f, 100.0f });
        mouse.rightClick ({ 150.0f, 120.0f });
        processor.setPlain (Id::highOn, 0.0f);
        processor.setPlain (Id::highOn, 1.0f);
        filter->setDimmed (true);
        filter->refresh();
        GuiTest::render (*filter);
    }
}

// The request lists filter 2's cutoff before filter 1's, and the right-click leaves the values as
// they were.
TEST_F (DoubleFilterFixture, RightClickAsksForFilterTwoThenFilterOne)
{
    auto filter = make (lowPass(), highPass());
    RecordingContainerDelegate delegate;
    filter->delegate = &delegate;
    GuiTest::SyntheticMouse (*filter).rightClick ({ 200.0f, 150.0f });
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 2u);
    EXPECT_EQ (delegate.calls[0][0].name, "HIGH CUTOFF");
    EXPECT_EQ (delegate.calls[0][1].name, "LOW CUTOFF");
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lowCutoff), 8000.0f);
}

TEST_F (DoubleFilterFixture, TheLiveCurveFollowsThePublishedValues)
{
    auto filter = make (lowPass(), highPass());
    GuiTest::render (*filter);
    // The engine publishes the cutoff as a note number, so 500 Hz is converted with
    // frequencyToNote.
    processor.kernel().publish (Id::lowCutoff, frequencyToNote (500.0f));
    filter->refresh();
    // The refresh only clears the live path. The next render builds it again from the published
    // value.
    EXPECT_TRUE (filter->view.liveResponsePath.isEmpty()) << "a changed live value asks for a new curve";
    const auto image = GuiTest::render (*filter);
    ASSERT_FALSE (filter->view.liveResponsePath.isEmpty());
    const float w = (float) filter->view.getWidth(), h = (float) filter->view.getHeight();
    // The column at 2 kHz is found from the same axis mapping the view uses.
    const int at2k = (int) (w * View::positionOfFrequency (2000.0f));
    EXPECT_LT (levelAt (filter->view.liveResponsePath, at2k, h), levelAt (filter->view.responsePath, at2k, h) - 6.0f)
        << "the engine's 500 Hz cuts more at 2 kHz than the set 8 kHz";

    filter->setDimmed (true);
    filter->refresh();
    GuiTest::writeSnapshot (GuiTest::render (*filter), "double-filter-dimmed");
}
