/*
 * Checks PhaserAxis's pure mappings: from frequency or note to a share of the width, from a drag
 * to a new note, and from notch data to bar rectangles. The expected numbers are fixed, so any
 * change to the axis ends or its span fails here.
 */
#include "gui/extra/PhaserAxis.h"

#include "engine/core/NoteConversion.h"

#include <gtest/gtest.h>

TEST (PhaserAxis, FrequenciesAcrossTheWidth)
{
    struct Case
    {
        float hertz, proportion;
    };
    // The axis ends are 17.32 Hz at 0 and 23680 Hz at 1, a span of 125 semitones. For example, 100
    // Hz gives 12·log2(100/17.32)/125 ≈ 0.24. Anything outside the ends, including zero and
    // negative hertz, is held at 0 or 1.
    for (const auto& c : { Case { 20.0f, 0.02f }, Case { 100.0f, 0.24f }, Case { 1000.0f, 0.56f }, Case { 10000.0f, 0.88f },
                           Case { 20000.0f, 0.98f }, Case { 17.32f, 0.0f }, Case { 23680.0f, 1.0f }, Case { 5.0f, 0.0f },
                           Case { 40000.0f, 1.0f }, Case { 0.0f, 0.0f }, Case { -10.0f, 0.0f } })
        EXPECT_NEAR (PhaserAxis::proportionOfFrequency (c.hertz), c.proportion, 0.005f) << c.hertz;
}

TEST (PhaserAxis, AFullWidthDragCrossesTheWholeAxis)
{
    // Dragging by the view's width moves the note by exactly the axis span, so the frequency
    // under the mouse stays under the mouse.
    const float start = frequencyToNote (100.0f);
    const float end = PhaserAxis::noteAfterDrag (start, 300.0f, 300.0f);
    EXPECT_NEAR (end - start, 125.0f, 1.0e-4f);
    EXPECT_NEAR (PhaserAxis::proportionOfNote (end) - PhaserAxis::proportionOfNote (start), 1.0f, 1.0e-6f);
    EXPECT_NEAR (noteToFrequency (end) / 100.0f, std::pow (2.0f, 125.0f / 12.0f), 1.0f);
    // Dragging 75 of 300 pixels to the left is a quarter of the span, so the note drops by 31.25.
    EXPECT_NEAR (PhaserAxis::noteAfterDrag (start, -75.0f, 300.0f), start - 125.0f / 4.0f, 1.0e-4f);
    EXPECT_EQ (PhaserAxis::noteAfterDrag (start, 50.0f, 0.0f), start) << "an empty view";
}

TEST (PhaserAxis, BarsAroundEachNotch)
{
    const float W = 1000.0f, H = 100.0f;
    // Notes 75.5 and 50.5 land at 0.5 and 0.3 of the width, which fits an axis that starts at note
    // 13: (75.5 − 13) / 125 = 0.5 and (50.5 − 13) / 125 = 0.3.
    PhaserAxis::Notches notches { { 75.5f, 50.5f }, { 24.0f, 24.0f } };
    const auto single = PhaserAxis::bars (notches, 1, 4.0f, W, H);
    ASSERT_EQ (single.size(), 2u);
    EXPECT_NEAR (single[0].getCentreX(), 0.5f * W, 1.0e-3f);
    // A bar is 0.0022 of the view width per unit of bar width, here 4 × 0.0022 × 1000 = 8.8
    // pixels. The first row fills the top half of the height and the second row the bottom half.
    EXPECT_NEAR (single[0].getWidth(), 4.0f * W * 0.0022f, 1.0e-4f);
    EXPECT_EQ (single[0].getY(), 0.0f);
    EXPECT_EQ (single[0].getBottom(), 50.0f);
    EXPECT_NEAR (single[1].getCentreX(), 0.3f * W, 1.0e-3f);
    EXPECT_EQ (single[1].getY(), 50.0f);
    EXPECT_EQ (single[1].getBottom(), 100.0f);

    // Three bars at the notch and 1.3 atanh(2/3) notes to either side (level 24: a = 1).
    const auto three = PhaserAxis::bars (notches, 3, 4.0f, W, H);
    ASSERT_EQ (three.size(), 6u);
    const float side = 1.3f * std::atanh (2.0f / 3.0f) / PhaserAxis::span * W;
    EXPECT_NEAR (three[0].getCentreX(), 0.5f * W + side, 1.0e-2f);
    EXPECT_NEAR (three[1].getCentreX(), 0.5f * W, 1.0e-2f);
    EXPECT_NEAR (three[2].getCentreX(), 0.5f * W - side, 1.0e-2f);

    // Notes 5 and 200 lie outside the axis, so no rectangle is returned. Asking for zero bars per
    // row also returns none.
    notches.notes = { 5.0f, 200.0f };
    EXPECT_TRUE (PhaserAxis::bars (notches, 1, 4.0f, W, H).empty()) << "notches off the axis draw nothing";
    EXPECT_TRUE (PhaserAxis::bars (notches, 0, 4.0f, W, H).empty());
}
