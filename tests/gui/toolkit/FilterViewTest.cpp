/*
 * Tests the filter response plot, the cutoff and resonance readout, and the pad that maps a
 * pointer position to cutoff and resonance. computeResponsePath is called on a fixed 440×240 plot,
 * and the helpers turn path points back into frequency columns and decibel levels. Through these
 * helpers the tests check shapes, stage counts, clamping and the closing edge. The container test
 * drags on the pad and compares the processor's plain values, then publishes a live cutoff and
 * checks the live path and the readout label.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/FilterView.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // 440 pixels over 11 octaves from 12 Hz: 40 pixels an octave.
    FilterView::Plot plotOf (int type, int stages = 1)
    {
        // 40 px per octave and 5 px per dB, with 0 dB at mid-height and the plot spanning ±24 dB.
        FilterView::Plot plot;
        plot.width = 440.0f;
        plot.height = 240.0f;
        plot.filterType = type;
        plot.stageCount = stages;
        return plot;
    }

    // The plotted height at a frequency, and the level it stands for.
    float yAt (const juce::Path& path, float frequency)
    {
        // Column = 40·log2(f / 12); for 1000 Hz this is 40·6.38 ≈ 255. The +1 skips the path's
        // start element.
        const auto column = (size_t) std::lround (40.0f * std::log2 (frequency / 12.0f));
        return elementsOf (path)[column + 1].point.y;
    }

    // y = 120 gives 0 dB, y = 0 gives +24 dB and y = 240 gives −24 dB.
    float decibelsAt (const juce::Path& path, float frequency) { return (240.0f - yAt (path, frequency)) / 5.0f - 24.0f; }
}

TEST (FilterResponse, ShapesPerFilterType)
{
    const auto lowPass = FilterView::computeResponsePath (plotOf (0), 1000.0f, -3.0f);
    EXPECT_NEAR (decibelsAt (lowPass, 100.0f), 0.0f, 0.3f) << "mid-height well below the cutoff";
    EXPECT_LT (decibelsAt (lowPass, 2000.0f), -10.0f) << "far below an octave above";
    const auto twoStages = FilterView::computeResponsePath (plotOf (0, 2), 1000.0f, -3.0f);
    // Doubling the stages doubles the attenuation in dB at the same frequency.
    EXPECT_NEAR (decibelsAt (twoStages, 2000.0f), 2.0f * decibelsAt (lowPass, 2000.0f), 0.3f) << "two stages double the slope";

    const auto highPass = FilterView::computeResponsePath (plotOf (1), 1000.0f, -3.0f);
    EXPECT_LT (decibelsAt (highPass, 250.0f), -20.0f);
    EXPECT_NEAR (decibelsAt (highPass, 10000.0f), 0.0f, 0.5f);

    const auto bandPass = FilterView::computeResponsePath (plotOf (2), 1000.0f, 12.0f);
    EXPECT_GT (decibelsAt (bandPass, 1000.0f), decibelsAt (bandPass, 250.0f) + 12.0f);

    const auto notch = FilterView::computeResponsePath (plotOf (3), 1000.0f, 0.0f);
    for (const auto& element : elementsOf (notch))
        EXPECT_TRUE (std::isfinite (element.point.y)) << "a notch's zero is floored, not minus infinity";
    EXPECT_LT (decibelsAt (notch, 1000.0f), -20.0f);
}

TEST (FilterResponse, ClosingEdgesAndNarrowPlots)
{
    const auto lowPass = elementsOf (FilterView::computeResponsePath (plotOf (0), 1000.0f, 0.0f));
    // One start element, one element per pixel column, then two closing points.
    ASSERT_EQ (lowPass.size(), 1u + 440u + 2u);
    // Element 441 is the first closing point: a low-pass closes along the bottom edge, while other
    // types close at mid-height.
    EXPECT_EQ (lowPass[441].point, juce::Point<float> (440.0f, 240.0f));
    const auto highPass = elementsOf (FilterView::computeResponsePath (plotOf (1), 1000.0f, 0.0f));
    EXPECT_EQ (highPass[441].point, juce::Point<float> (440.0f, 120.0f)) << "other types close through 0 dB";

    for (float width : { 0.0f, 1.0f, 5.0f, 10.0f })
    {
        auto plot = plotOf (0);
        plot.width = width;
        for (const auto& element : elementsOf (FilterView::computeResponsePath (plot, 1000.0f, 0.0f)))
            EXPECT_TRUE (std::isfinite (element.point.x) && std::isfinite (element.point.y)) << width;
    }
    // At width 0 no columns are drawn, leaving only the start element and the two closing points.
    EXPECT_EQ (elementsOf (FilterView::computeResponsePath ([] { auto p = plotOf (0); p.width = 0.0f; return p; }(), 1000.0f, 0.0f)).size(), 3u);

    const auto loud = FilterView::computeResponsePath (plotOf (0), 1000.0f, 40.0f);
    // Resonance of 40 dB is above the +24 dB top of the plot, and the point is held at y ≥ 0.
    EXPECT_GE (yAt (loud, 1000.0f), 0.0f) << "peaks above +24 dB stay on the top edge";
}

TEST (FilterResponse, Readout)
{
    struct Case { float cutoff, resonance; const char* text; };
    // Cutoff is shown as whole Hz and clamped to 12..21940 in these cases; resonance is shown to
    // two decimals and clamped to ±24 dB.
    for (const auto& c : { Case { 6000.0f, -6.0f, "F: 6000Hz / Q: -6.00dB" }, Case { 5.0f, 30.0f, "F: 12Hz / Q: 24.00dB" },
                           Case { 30000.0f, -30.0f, "F: 21940Hz / Q: -24.00dB" }, Case { 632.45f, 0.5f, "F: 632Hz / Q: 0.50dB" } })
        EXPECT_EQ (FilterView::readoutText (c.cutoff, c.resonance, 12.0f), c.text);
}

TEST (FilterContainer, DragMapsCutoffOnANoteScaleAndResonanceLinearlyAndHolds)
{
    using Id = ControlsParameterList::Id;
    ScopedEditorScale scale (590.0f);
    ControlsProcessor processor;
    FilterContainer filter (processor.descriptor (Id::filterCutoff), processor.descriptor (Id::filterResonance), "");
    filter.attach (processor.parameters);
    filter.setBounds (0, 0, 300, 200);
    const auto area = filter.view.getBounds().toFloat();
    // The last pixel inside the pad stands for 1.
    const auto at = [&] (float fx, float fy) { return area.getTopLeft() + juce::Point<float> (fx * (area.getWidth() - 1.0f), fy * (area.getHeight() - 1.0f)); };

    struct Case { float fx, fy; float cutoff, resonance; float tolerance; };
    // Cutoff runs from 20 Hz at the left to 20000 Hz at the right; the centre gives 632.5 Hz,
    // close to √(20·20000) ≈ 632.46, which shows the scale is logarithmic. Resonance runs linearly
    // from −24 dB at the bottom to +24 dB at the top.
    const Case cases[] = {
        { 0.0f, 1.0f, 20.0f, -24.0f, 0.1f },
        { 1.0f, 0.0f, 20000.0f, 24.0f, 500.0f },
        { 0.5f, 0.5f, 632.5f, 0.0f, 15.0f },
    };
    GuiTest::SyntheticMouse mouse (filter);
    for (const auto& c : cases)
    {
        mouse.press (at (c.fx, c.fy));
        mouse.release (at (c.fx, c.fy));
        EXPECT_NEAR (processor.plainValue (Id::filterCutoff), c.cutoff, c.tolerance) << c.fx;
        EXPECT_NEAR (processor.plainValue (Id::filterResonance), c.resonance, 0.5f) << c.fy;
    }
    // After the centre press the view's stored x is 0.5, so pointer and display use the same
    // mapping.
    EXPECT_NEAR (filter.view.x, 0.5f, 0.01f) << "the pad's position uses the same note scale";

    // The published value feeds the live response path rather than the parameter, which is why the
    // readout is still compared with plain values.
    processor.kernel().publish (Id::filterCutoff, 60.0f);
    filter.refresh();
    GuiTest::writeSnapshot (GuiTest::render (filter), "filter-display");
    EXPECT_FALSE (filter.view.liveResponsePath.isEmpty());
    EXPECT_EQ (filter.view.readoutLabel.getText(), FilterView::readoutText (processor.plainValue (Id::filterCutoff), processor.plainValue (Id::filterResonance), 12.0f));
}
