/*
 * Tests the sample display layers without a processor: SampleWaveform's per-point peaks and the
 * limits on what it reads, SampleWindow's lane layout, and SampleReadHeadsView's alpha conversion
 * and drawing with zero lanes. Ramp makes each sample equal its own index, so the peaks show
 * exactly which samples a point read. The guard value one past the end shows up as soon as any
 * read goes beyond the sound.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/SampleReadHeadsView.h"
#include "gui/extra/SampleWaveform.h"
#include "gui/extra/SampleWindow.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    // A ramp whose value is its own index, followed by a guard value that no read inside the
    // sound can return: a maximum of 1e9 means a read past the last sample.
    struct Ramp
    {
        static constexpr std::size_t length = 4000;
        static constexpr float guard = 1.0e9f;

        Ramp()
        {
            for (std::size_t i = 0; i < length; ++i)
                samples[i] = static_cast<float> (i);
            samples[length] = guard;
        }

        // The vector is one element longer than length, so the guard sits right after the samples.
        // setSamples is only given length, which keeps the guard outside the sound.
        std::vector<float> samples = std::vector<float> (length + 1);
    };

    struct WaveformCase
    {
        float visibleStart, visibleEnd;
        bool reversed;
        const char* name;
    };

    // Maxima must stay within 0..3999, the ramp's range. Minima are checked against 0 only when
    // the points hold peaks rather than an interpolated line.
    void expectInsideTheSound (const SampleWaveform& waveform, const char* name)
    {
        for (std::size_t i = 0; i < SampleWaveform::pointCount; ++i)
        {
            EXPECT_LE (waveform.maxima[i], Ramp::length - 1.0f) << name << " point " << i;
            EXPECT_GE (waveform.maxima[i], 0.0f) << name << " point " << i;
            if (! waveform.interpolated)
            {
                EXPECT_GE (waveform.minima[i], 0.0f) << name << " point " << i;
            }
        }
    }
}

TEST (SampleWaveform, PeaksPerPointCoverTheirSamples)
{
    Ramp ramp;
    SampleWaveform waveform;
    waveform.setSamples (ramp.samples.data(), Ramp::length);
    waveform.buildPath();

    // 4000 samples over 800 points: 5 per point, the peaks of each five.
    ASSERT_FALSE (waveform.interpolated);
    // Point i covers samples 5i to 5i + 4, so on the ramp its position and minimum are 5i and its
    // maximum is 5i + 4. Point 799, for example, spans 3995 to 3999.
    for (std::size_t i : { 0u, 1u, 400u, 799u })
    {
        EXPECT_FLOAT_EQ (waveform.positions[i], 5.0f * (float) i);
        EXPECT_FLOAT_EQ (waveform.minima[i], 5.0f * (float) i);
        EXPECT_FLOAT_EQ (waveform.maxima[i], 5.0f * (float) i + 4.0f);
    }
}

TEST (SampleWaveform, NoRangeOrDirectionReadsOutsideTheSound)
{
    // The cases push the clamping at both ends: ranges past 0 and 1, in both directions, an end
    // that comes before the start, and an end of 40 that asks for forty times the sound across the
    // width.
    const WaveformCase cases[] = {
        { 0.0f, 1.0f, false, "whole sound" },
        { 0.0f, 1.0f, true, "whole sound reversed" },
        { 0.37f, 0.9973f, false, "window reaching the right end" },
        { 0.0013f, 0.63f, true, "reversed, first points at the right end" },
        { 0.9f, 1.0f, false, "zoomed into the end, interpolated" },
        { 0.0f, 0.1f, true, "zoomed into the end reversed" },
        { -0.5f, 1.7f, false, "range beyond both ends" },
        { 0.6f, 0.2f, false, "range backwards" },
        { 0.0f, 40.0f, false, "more samples per point than the sound holds" },
    };
    Ramp ramp;
    for (const auto& c : cases)
    {
        SampleWaveform waveform;
        waveform.setSamples (ramp.samples.data(), Ramp::length);
        waveform.visibleStart = c.visibleStart;
        waveform.visibleEnd = c.visibleEnd;
        waveform.reversed = c.reversed;
        waveform.buildPath();
        expectInsideTheSound (waveform, c.name);
    }
}

TEST (SampleWaveform, ReversedShowsTheSoundFromItsLastSample)
{
    Ramp ramp;
    SampleWaveform waveform;
    waveform.setSamples (ramp.samples.data(), Ramp::length);
    waveform.reversed = true;
    waveform.visibleEnd = 0.1f;
    waveform.buildPath();

    // The last tenth, backwards, at half a sample per point: one interpolated line.
    EXPECT_TRUE (waveform.interpolated);
    EXPECT_FLOAT_EQ (waveform.maxima[0], Ramp::length - 1.0f);
    EXPECT_FLOAT_EQ (waveform.maxima[799], 4000.0f - 0.5f * 799.0f);
    EXPECT_GT (waveform.maxima[0], waveform.maxima[799]);

    // Reversed whole sound: the first point scans the last samples.
    waveform.visibleEnd = 1.0f;
    waveform.buildPath();
    // Across the whole sound each point covers five samples again. The first point's peaks are the
    // last five samples, 3995 to 3999.
    EXPECT_FALSE (waveform.interpolated);
    EXPECT_FLOAT_EQ (waveform.maxima[0], Ramp::length - 1.0f);
    EXPECT_FLOAT_EQ (waveform.minima[0], Ramp::length - 5.0f);
    EXPECT_FLOAT_EQ (waveform.minima[799], 5.0f);
}

TEST (SampleWaveform, NothingToReadLeavesTheFlatLine)
{
    SampleWaveform waveform;
    // Three inputs must each leave every maximum at 0: a NaN start with no samples, a zero-length
    // sound, and a one-sample sound. So the value 1.0 never appears.
    waveform.visibleStart = std::numeric_limits<float>::quiet_NaN();
    waveform.buildPath();
    float value = 1.0f;
    waveform.setSamples (&value, 0);
    waveform.buildPath();
    waveform.setSamples (&value, 1);
    waveform.buildPath();
    for (std::size_t i = 0; i < SampleWaveform::pointCount; ++i)
        EXPECT_FLOAT_EQ (waveform.maxima[i], 0.0f);
}

TEST (SampleWaveform, WithoutSamplesAFlatLineLightOnlyBetweenTheCursors)
{
    ScopedEditorScale scale (590.0f);
    SampleWaveform waveform;
    waveform.setBounds (0, 0, 200, 100);
    // On the 200-pixel width the region covers x 50 to 150. Column 100 lies inside it, and columns
    // 20 and 180 lie outside.
    waveform.regionStart = 0.25f;
    waveform.regionEnd = 0.75f;
    const auto image = GuiTest::render (waveform);
    GuiTest::writeSnapshot (image, "sample-waveform-empty");

    // Returns the perceptually brightest pixel of a column. It starts from the background colour,
    // so a column with nothing drawn returns the background.
    const auto brightestInColumn = [&] (int x) {
        juce::Colour brightest = GuiTest::background;
        for (int y = 0; y < 100; ++y)
            if (GuiTest::pixel (image, x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = GuiTest::pixel (image, x, y);
        return brightest;
    };
    EXPECT_TRUE (GuiTest::near (brightestInColumn (20), juce::Colour (0xff555555), 40)) << GuiTest::hex (brightestInColumn (20));
    EXPECT_TRUE (GuiTest::near (brightestInColumn (100), juce::Colour (0xffeee2df), 40)) << GuiTest::hex (brightestInColumn (100));
    EXPECT_TRUE (GuiTest::near (brightestInColumn (180), juce::Colour (0xff555555), 40));
    // Nothing away from the centre line.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 100, 20), GuiTest::background, 4));
}

TEST (SampleWindow, LanesFollowTheVisibleCount)
{
    SampleWindow window (nullptr);
    window.setBounds (0, 0, 300, 200);
    // By default the two lanes split the 200-pixel height into two halves.
    EXPECT_EQ (window.waveforms[0]->getBounds(), juce::Rectangle<int> (0, 0, 300, 100));
    EXPECT_EQ (window.waveforms[1]->getBounds(), juce::Rectangle<int> (0, 100, 300, 100));

    struct Case
    {
        std::size_t count;
        bool firstShown, secondShown;
    };
    // A count of one makes the first lane fill the whole height, zero hides both lanes, and any
    // count above two shows both. Every call to applyVisibleCount must clear layoutChanged.
    for (const auto& c : { Case { 1, true, false }, Case { 0, false, false }, Case { 7, true, true } })
    {
        window.visibleCount = c.count;
        window.layoutChanged = true;
        window.applyVisibleCount();
        EXPECT_FALSE (window.layoutChanged);
        EXPECT_EQ (window.waveforms[0]->isVisible(), c.firstShown) << c.count;
        EXPECT_EQ (window.waveforms[1]->isVisible(), c.secondShown) << c.count;
        if (c.count == 1)
        {
            EXPECT_EQ (window.waveforms[0]->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
        }
    }
    // The control view covers the whole window, whatever the count.
    EXPECT_EQ (window.controlView.getBounds(), window.getLocalBounds());
}

TEST (SampleReadHeads, AlphaAndLanesStayDefined)
{
    struct Case
    {
        float alpha;
        int expected;
    };
    // Alpha is held to 0..255. A value of 0.5 gives 128 (127.5 rounded up), and NaN gives 0.
    for (const auto& c : { Case { -1.0f, 0 }, Case { 0.0f, 0 }, Case { 0.5f, 128 }, Case { 1.0f, 255 }, Case { 3.0f, 255 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
        EXPECT_EQ (SampleReadHeadsView::alphaByte (c.alpha), c.expected) << c.alpha;

    ScopedEditorScale scale (590.0f);
    SampleReadHeadsView heads;
    heads.setBounds (0, 0, 200, 100);
    heads.laneCount = 0; // drawn as one lane, not divided by zero
    heads.heads.push_back ({ 0, 0.5f, 0.0f, 1.0f });
    heads.positionLines.push_back ({ 0.25f, 1.0f });
    const auto image = GuiTest::render (heads);
    // The head at 0.5 draws at x 100 across the single lane. The position line at 0.25 draws at x
    // 50 and is checked near the top, away from the head.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 100, 50), juce::Colours::white, 8));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 50, 10), juce::Colours::white, 40));
}
