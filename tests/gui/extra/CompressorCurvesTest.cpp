/*
 * Checks the geometry and drag arithmetic behind the compressor views against hand-worked numbers
 * on a 300 x 200 area. Transfer curves are read back as the list of their path points. A wrong
 * number of segments fails the count check before any coordinate is compared. Both axes span
 * -60..0 dB, so one decibel is W/60 across and H/60 up. The ThresholdDrag cases call begin and
 * then valuesAt, both with the same starting thresholds.
 */
#include "gui/extra/CompressorCurves.h"
#include "gui/extra/ThresholdDrag.h"

#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // A wide, non-square area, so mixing up the x and y scales changes the expected points.
    constexpr float W = 300.0f, H = 200.0f;

    // Every start, line and segment end point of a path.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        // Points come in the path's own element order, so the expected lists below are in drawing
        // order.
        for (const auto& element : elementsOf (path))
            points.push_back (element.point);
        return points;
    }

    void expectPoints (const juce::Path& path, const std::vector<juce::Point<float>>& expected, const std::string& what)
    {
        const auto points = pointsOf (path);
        // ASSERT returns from this helper on a count mismatch, so the loop never indexes past the
        // expected vector.
        ASSERT_EQ (points.size(), expected.size()) << what;
        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_NEAR (points[i].x, expected[i].x, 1.0e-3f) << what << " point " << i;
            EXPECT_NEAR (points[i].y, expected[i].y, 1.0e-3f) << what << " point " << i;
        }
    }
}

// Each single curve has four points: the start at -60 dB in, the knee's start and end, and the end
// at 0 dB in. With no knee the two middle points coincide. In the knee case the knee ends at -14
// dB in, 6 x 0.25 = 1.5 dB above the threshold, at -18.5 dB out, which is 40/60 + 0.025 of the
// height up.
TEST (CompressorCurves, SingleCurveWorkedShapes)
{
    using CompressorCurves::SingleCurve;
    // No knee and slope 1 is the plain diagonal; make-up lifts every point by H x G / 60.
    expectPoints (CompressorCurves::singleTransferCurve ({ -30.0f, 1.0f, 0.0f, 0.0f }, W, H),
                  { { 0, H }, { W / 2, H / 2 }, { W / 2, H / 2 }, { W, 0 } }, "diagonal");
    // 6 dB of make-up is 6/60 of the height, so every y drops by H/10 and the end lands above the
    // area at y = -20.
    expectPoints (CompressorCurves::singleTransferCurve ({ -30.0f, 1.0f, 0.0f, 6.0f }, W, H),
                  { { 0, H - H / 10 }, { W / 2, H / 2 - H / 10 }, { W / 2, H / 2 - H / 10 }, { W, -H / 10 } }, "make-up 6 dB");
    // Threshold -20, knee 6, slope 0.25: the knee spans -26..-14 dB and the top ends
    // 20 x 0.25 = 5 dB above the threshold, at -15 dB.
    expectPoints (CompressorCurves::singleTransferCurve ({ -20.0f, 0.25f, 6.0f, 0.0f }, W, H),
                  { { 0, H }, { W * 34 / 60, H * 26 / 60 }, { W * 46 / 60, H * (1 - 40.0f / 60 - 0.025f) }, { W, H * 15 / 60 } },
                  "knee and slope");
}

// The single fill stays empty up to level 40, is a quarter at 60 and is full from 100. The double
// fill is linear in dB over -60..0, so -30 gives half. Both hold at 0 and 1 outside.
TEST (CompressorCurves, FillFractions)
{
    struct Case
    {
        float level, single, doubled;
    };
    for (const auto& c : { Case { -80.0f, 0.0f, 0.0f }, Case { -60.0f, 0.0f, 0.0f }, Case { -30.0f, 0.0f, 0.5f },
                           Case { 0.0f, 0.0f, 1.0f }, Case { 40.0f, 0.0f, 1.0f }, Case { 60.0f, 0.25f, 1.0f },
                           Case { 100.0f, 1.0f, 1.0f }, Case { 140.0f, 1.0f, 1.0f } })
    {
        EXPECT_NEAR (CompressorCurves::singleFillFraction (c.level), c.single, 1.0e-6f) << c.level;
        EXPECT_NEAR (CompressorCurves::doubleFillFraction (c.level), c.doubled, 1.0e-6f) << c.level;
    }
}

TEST (CompressorCurves, DoubleCurveBendsApartOrMeetInTheMiddle)
{
    // Half a knee, 4 dB, as a share of the 60 dB scale.
    const float k = 4.0f / 60.0f;
    // Upper -10, lower -40: two separate bends.
    {
        // Below the lower threshold the curve falls at slope 2, between the knees it follows the
        // diagonal, and above the upper it rises at slope 0.5. The start at -60 dB in therefore
        // lands at -80 dB, below the area. The end at 0 dB in lies 10 x 0.5 = 5 dB above -10, at
        // -5 dB.
        const float u = 50.0f / 60.0f, l = 20.0f / 60.0f;
        expectPoints (CompressorCurves::doubleTransferCurve ({ -10.0f, -40.0f }, W, H),
                      { { 0, H * (1 - l * (1 - 2.0f)) },
                        { W * (l - k), H * (1 - l + 2 * k) },
                        { W * (l + k), H * (1 - l - k) },
                        { W * (u - k), H * (1 - u + k) },
                        { W * (u + k), H * (1 - u - 0.5f * k) },
                        { W, H * (1 - u) * 0.5f } },
                      "separate knees");
    }
    // Upper -20, lower -22: the knees would overlap, so both end at the midpoint.
    {
        // The thresholds are 2 dB apart but the knees need 2k = 8 dB, so the lower knee's end and
        // the upper knee's start are both placed on the diagonal halfway between, at -21 dB.
        const float u = 40.0f / 60.0f, l = 38.0f / 60.0f;
        const juce::Point<float> middle { W * (l + u) / 2, H * (1 - (l + u) / 2) };
        const auto points = pointsOf (CompressorCurves::doubleTransferCurve ({ -20.0f, -22.0f }, W, H));
        ASSERT_EQ (points.size(), 6u);
        EXPECT_NEAR (points[2].x, middle.x, 1.0e-3f);
        EXPECT_NEAR (points[2].y, middle.y, 1.0e-3f);
        EXPECT_NEAR (points[3].x, middle.x, 1.0e-3f);
        EXPECT_NEAR (points[3].y, middle.y, 1.0e-3f);
    }
}

TEST (CompressorCurves, DiagonalDragsMoveOneParameterEach)
{
    const juce::Point<int> press { 100, 100 };
    const float diagonal = std::sqrt (W * W + H * H);
    struct Case
    {
        juce::Point<int> mouse;
        float first, second;
    };
    // A 40 px move along one axis projects to 40 x 0.7071 on the 45-degree direction.
    const float step = 40.0f * 0.7071f;
    // Towards the bottom right or top left only the second value moves, and towards the top right
    // only the first. The projected distance is divided by the diagonal, and the second value
    // takes twice the gain. For example (40, 40) projects to about 56.6 px, which over the 360.6
    // px diagonal adds 2 x 0.157, about 0.314, to the second value.
    for (const auto& c : { Case { { 140, 140 }, 0.5f, 0.3f + 2.0f * 2.0f * step / diagonal }, // bottom right
                           Case { { 140, 60 }, 0.5f + 2.0f * step / diagonal, 0.3f },         // top right
                           Case { { 80, 80 }, 0.5f, 0.3f - 2.0f * step / diagonal },          // top left
                           Case { { 100, 100 }, 0.5f, 0.3f } })
    {
        const auto [first, second] = CompressorCurves::diagonalDrag (press, c.mouse, W, H, 0.5f, 0.3f);
        EXPECT_NEAR (first, c.first, 1.0e-5f) << c.mouse.toString();
        EXPECT_NEAR (second, c.second, 1.0e-5f) << c.mouse.toString();
    }
    // 5000 px right and 5000 px up pushes the first value far past 1, so it is held at 1 while the
    // second stays put.
    const auto [farFirst, farSecond] = CompressorCurves::diagonalDrag (press, { 5100, -4900 }, W, H, 0.5f, 0.3f);
    EXPECT_EQ (farFirst, 1.0f);
    EXPECT_EQ (farSecond, 0.3f);
    // A zero-sized view has no diagonal, and the drag returns the start values unchanged.
    const auto [emptyFirst, emptySecond] = CompressorCurves::diagonalDrag (press, { 0, 0 }, 0.0f, 0.0f, 0.5f, 0.3f);
    EXPECT_EQ (emptyFirst, 0.5f) << "an empty view moves nothing";
    EXPECT_EQ (emptySecond, 0.3f);
}

// valuesAt measures the move from the pressed proportion 0.4, so a quarter of the height is 15 dB
// on the 60 dB scale. Each threshold clamps to -60..0 on its own. The dragged one carries the
// other along, so upper never ends below lower.
TEST (ThresholdDrag, WholeDragsAndCarries)
{
    using T = ThresholdDrag::Target;
    struct Case
    {
        const char* what;
        T target;
        ThresholdDrag::Thresholds start;
        float move; // in proportions of the height, upwards
        ThresholdDrag::Thresholds expected;
    };
    // When both clamp at 0 dB, -10 + 15 would be +5 and is held at 0, while lower still gets the
    // full 15 dB to -25.
    for (const auto& c : { Case { "a quarter up adds 15 dB to both", T::both, { -30.0f, -50.0f }, 0.25f, { -15.0f, -35.0f } },
                           Case { "both clamp at 0 dB", T::both, { -10.0f, -40.0f }, 0.25f, { 0.0f, -25.0f } },
                           Case { "both clamp at -60 dB", T::both, { -10.0f, -40.0f }, -0.5f, { -40.0f, -60.0f } },
                           Case { "upper alone", T::upper, { -10.0f, -40.0f }, -0.25f, { -25.0f, -40.0f } },
                           Case { "upper pushed below lower carries it", T::upper, { -10.0f, -40.0f }, -0.75f, { -55.0f, -55.0f } },
                           Case { "lower pushed above upper carries it", T::lower, { -10.0f, -40.0f }, 0.75f, { -0.0f, 0.0f } },
                           Case { "lower alone", T::lower, { -10.0f, -40.0f }, 0.25f, { -10.0f, -25.0f } } })
    {
        ThresholdDrag drag;
        drag.begin (c.target, 0.4f, c.start);
        const auto values = drag.valuesAt (0.4f + c.move, c.start);
        EXPECT_NEAR (values.upper, c.expected.upper, 1.0e-4f) << c.what;
        EXPECT_NEAR (values.lower, c.expected.lower, 1.0e-4f) << c.what;
        // The ordering rule is checked in every case, including the carried ones.
        EXPECT_GE (values.upper, values.lower) << c.what;
    }
}

TEST (ThresholdDrag, ZonesAndScale)
{
    using T = ThresholdDrag::Target;
    const ThresholdDrag::Thresholds lines { -10.0f, -40.0f };
    struct Case
    {
        float level;
        T target;
    };
    // Near the upper line (-5, -12) the grab picks upper, near or below the lower line it picks
    // lower, and the band between picks both.
    for (const auto& c : { Case { -5.0f, T::upper }, Case { -12.0f, T::upper }, Case { -13.5f, T::both }, Case { -25.0f, T::both },
                           Case { -37.5f, T::lower }, Case { -39.0f, T::lower }, Case { -55.0f, T::lower } })
        EXPECT_EQ (ThresholdDrag::targetAt (c.level, lines), c.target) << c.level;

    // levelAt maps a y in pixels over a height to 0..-60 dB from the top. 30 of 120 px is a
    // quarter down, -15 dB. A y above the top clamps to 0, and a zero height yields -60.
    EXPECT_EQ (ThresholdDrag::levelAt (0.0f, 120.0f), 0.0f);
    EXPECT_EQ (ThresholdDrag::levelAt (120.0f, 120.0f), -60.0f);
    EXPECT_EQ (ThresholdDrag::levelAt (30.0f, 120.0f), -15.0f);
    EXPECT_EQ (ThresholdDrag::levelAt (-30.0f, 120.0f), 0.0f);
    EXPECT_EQ (ThresholdDrag::levelAt (10.0f, 0.0f), -60.0f) << "an empty view";
    // proportionOf holds levels outside -60..0 dB to 0 and 1.
    EXPECT_EQ (ThresholdDrag::proportionOf (-90.0f), 0.0f);
    EXPECT_EQ (ThresholdDrag::proportionOf (10.0f), 1.0f);
}
