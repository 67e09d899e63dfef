/*
 * Tests the layout that AlgorithmDiagram gives each FM algorithm, and the image drawn from that
 * layout. The diagram is checked against the placements table for grid positions, colours,
 * feedback flags, links between operators and pixel positions. renderAlgorithmImage is checked by
 * reading pixels of its 200 by 200 ARGB output at the diagram's pixel positions. Each algorithm's
 * image is also written as a snapshot.
 */
#include "gui/editor/algorithms/AlgorithmDiagram.h"
#include "gui/editor/algorithms/AlgorithmImage.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Grid x grows to the right and grid y grows upward from the carrier row at 0. The centre in
    // each row of the table equals the mean of the four operator positions; for algorithm 3, x
    // gives (0 - 0.5 - 0.5 + 0.5) / 4 = -0.125.
    struct Placement
    {
        juce::Point<float> operators[4];
        juce::Point<float> centre;
    };

    // Grid positions of operators 1 to 4 and the diagram's centre, algorithm by algorithm.
    const Placement placements[fmAlgorithmCount] = {
        { { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 } }, { 0, 1.5f } },
        { { { 0, 0 }, { 0, 1 }, { -0.5f, 2 }, { 0.5f, 2 } }, { 0, 1.25f } },
        { { { 0, 0 }, { -0.5f, 1 }, { -0.5f, 2 }, { 0.5f, 1 } }, { -0.125f, 1 } },
        { { { 0, 0 }, { -0.5f, 1 }, { 0.5f, 1 }, { 0, 2 } }, { 0, 1 } },
        { { { 0, 0 }, { 1, 0 }, { 0.5f, 1 }, { 0.5f, 2 } }, { 0.5f, 0.75f } },
        { { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 1, 2 } }, { 0.75f, 0.75f } },
        { { { 0, 0 }, { -1, 1 }, { 0, 1 }, { 1, 1 } }, { 0, 0.75f } },
        { { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } }, { 0.5f, 0.5f } },
        { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 1, 1 } }, { 1, 0.25f } },
        { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 } }, { 1.25f, 0.25f } },
        { { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }, { 1.5f, 0 } },
    };

    // A per-channel tolerance of 40 lets the lighter edge pixels of white strokes still count as
    // white.
    bool isWhite (juce::Colour colour) { return GuiTest::near (colour, juce::Colours::white, 40); }
}

TEST (AlgorithmDiagram, PlacesEveryAlgorithmOfTheEngine)
{
    for (std::size_t a = 0; a < fmAlgorithmCount; ++a)
    {
        const AlgorithmDiagram diagram ((int) a, fmAlgorithms[a]);
        const auto& expected = placements[a];
        for (std::size_t i = 0; i < 4; ++i)
        {
            const auto& node = diagram.nodes[i];
            // Nodes come in operator order, so nodes[i] describes operator i + 1.
            EXPECT_EQ (node.operatorIndex, (std::int64_t) i);
            EXPECT_EQ (juce::Point<float> (node.x, node.y), expected.operators[i]) << "algorithm " << a + 1 << " operator " << i + 1;
            EXPECT_EQ (node.colour, juce::Colour (AlgorithmDiagram::operatorColours[i]));
            // Only the algorithm's feedback operator is flagged; the other three nodes must not
            // be.
            EXPECT_EQ (node.feedback, i == fmAlgorithms[a].feedbackOperator) << "algorithm " << a + 1;
        }
        EXPECT_EQ (juce::Point<float> (diagram.centreX, diagram.centreY), expected.centre) << "algorithm " << a + 1;
    }
}

TEST (AlgorithmDiagram, LinksTargetsAndModulatorsBothWays)
{
    // Algorithm 4: operator 1 is modulated by 2 and 3, both of which operator 4 modulates.
    const AlgorithmDiagram diagram (3, fmAlgorithms[3]);
    // Indices are zero-based, so {1, 2} names operators 2 and 3.
    EXPECT_EQ (diagram.nodes[0].modulators, (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_EQ (diagram.nodes[3].targets, (std::vector<std::int64_t> { 1, 2 }));
    EXPECT_TRUE (diagram.nodes[0].targets.empty());
    EXPECT_TRUE (diagram.nodes[3].modulators.empty());
}

TEST (AlgorithmDiagram, PixelPositionsOfAVerticalChainAndARow)
{
    const AlgorithmDiagram chain (0, fmAlgorithms[0]);
    // These follow pixel y = 83.333 - 32 × (grid y - centre y). Operator 1 sits at grid y 0 with
    // centre 1.5, giving 83.333 + 48 = 131.333. Each operator above it is 32 pixels higher.
    const float chainY[] = { 131.333336f, 99.333336f, 67.333336f, 35.333336f };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (chain.pixelPosition (chain.nodes[i]).x, 100.0f);
        EXPECT_FLOAT_EQ (chain.pixelPosition (chain.nodes[i]).y, chainY[i]);
    }

    const AlgorithmDiagram row (10, fmAlgorithms[10]);
    // The same rule for x is 100 + 32 × (grid x - centre x). With centre 1.5, grid x 0 to 3 gives
    // 52, 84, 116 and 148.
    const float rowX[] = { 52, 84, 116, 148 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (row.pixelPosition (row.nodes[i]).x, rowX[i]);
        EXPECT_FLOAT_EQ (row.pixelPosition (row.nodes[i]).y, 83.333336f);
    }
}

TEST (AlgorithmDiagram, AnOperatorThatNeitherSoundsNorModulatesGetsAFreePlaceInTheBottomRow)
{
    // Operators 3 and 4 are connected to nothing; operator indices outside 0..3 are ignored.
    const FmAlgorithm loose { { FmOperatorList { 1, 9 }, FmOperatorList {}, FmOperatorList {} }, { 0, 7 }, 12 };
    const AlgorithmDiagram diagram (0, loose);
    // Operator 2 modulates operator 1, so it sits one row above it. The unconnected operators 3
    // and 4 take the next columns of row 0, at x 1 and 2.
    EXPECT_EQ (juce::Point<float> (diagram.nodes[0].x, diagram.nodes[0].y), juce::Point<float> (0, 0));
    EXPECT_EQ (juce::Point<float> (diagram.nodes[1].x, diagram.nodes[1].y), juce::Point<float> (0, 1));
    EXPECT_EQ (juce::Point<float> (diagram.nodes[2].x, diagram.nodes[2].y), juce::Point<float> (1, 0));
    EXPECT_EQ (juce::Point<float> (diagram.nodes[3].x, diagram.nodes[3].y), juce::Point<float> (2, 0));
    for (const auto& node : diagram.nodes)
        EXPECT_FALSE (node.feedback);
    // The centre must stay a finite number even for this irregular record.
    EXPECT_TRUE (std::isfinite (diagram.centreX) && std::isfinite (diagram.centreY));

    const auto image = renderAlgorithmImage (0, loose);
    // Operator 4's box is drawn at its free place in its own colour.
    EXPECT_EQ (GuiTest::pixel (image, diagram.pixelPosition (diagram.nodes[3])), juce::Colour (AlgorithmDiagram::operatorColours[3]));
}

TEST (AlgorithmImage, DrawsEachBoxInItsOperatorColourOverTransparency)
{
    for (std::size_t a = 0; a < fmAlgorithmCount; ++a)
    {
        const auto image = renderAlgorithmImage ((int) a, fmAlgorithms[a]);
        GuiTest::writeSnapshot (image, "algorithm-" + juce::String ((int) a + 1));
        ASSERT_EQ (image.getWidth(), 200);
        ASSERT_EQ (image.getHeight(), 200);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);

        const AlgorithmDiagram diagram ((int) a, fmAlgorithms[a]);
        for (const auto& node : diagram.nodes)
        {
            const auto centre = diagram.pixelPosition (node);
            EXPECT_EQ (GuiTest::pixel (image, centre), node.colour) << "algorithm " << a + 1 << " operator " << node.operatorIndex + 1;
            // Every carrier has a stem below its box.
            if (node.y == 0.0f)
            {
                // A point 13 pixels below a carrier's centre lies on its stem, below the box.
                EXPECT_TRUE (isWhite (GuiTest::pixel (image, centre.translated (0.0f, 13.0f)))) << "algorithm " << a + 1;
            }
        }
        // The corner at (2, 2) and a point right of the boxes at (197, 140) are both fully
        // transparent, so nothing fills the background.
        EXPECT_EQ (GuiTest::pixel (image, 2, 2).getAlpha(), 0);
        EXPECT_EQ (GuiTest::pixel (image, 197, 140).getAlpha(), 0);

        // The number sits in the bottom band.
        const int numberPixels = GuiTest::countPixels (image, { 0, 150, 200, 50 }, isWhite);
        EXPECT_GT (numberPixels, 50) << "algorithm " << a + 1;
    }
}

TEST (AlgorithmImage, TheFeedbackLoopAndTheLinesOfAVerticalChain)
{
    const auto image = renderAlgorithmImage (0, fmAlgorithms[0]);
    // The loop above and right of operator 4's box (centre 100, 35.33) reaches y 19.33.
    EXPECT_TRUE (isWhite (GuiTest::pixel (image, 116, 27)));
    EXPECT_TRUE (isWhite (GuiTest::pixel (image, 113, 19)));
    // The lines between the boxes, and nothing beside them.
    EXPECT_TRUE (isWhite (GuiTest::pixel (image, 100, 115)));
    // A point 10 pixels left of the line is transparent, so the line is narrow and alone.
    EXPECT_EQ (GuiTest::pixel (image, 90, 115).getAlpha(), 0);
    // A single stem under the bottom box only.
    EXPECT_TRUE (isWhite (GuiTest::pixel (image, 100, 145)));
    // y 50 lies between operator 3's centre at 67.33 and operator 4's at 35.33. An opaque pixel
    // there shows the link between them is drawn.
    EXPECT_EQ (GuiTest::pixel (image, 100, 50).getAlpha(), 255) << "operator 3 to 4";
}

TEST (AlgorithmImage, ARowOfCarriersHasStemsButNoConnectingLines)
{
    const auto image = renderAlgorithmImage (10, fmAlgorithms[10]);
    for (float x : { 52.0f, 84.0f, 116.0f, 148.0f })
        EXPECT_TRUE (isWhite (GuiTest::pixel (image, { x, 97.0f })));
    // x 68 lies midway between the first two carriers, at 52 and 84. A transparent pixel there
    // shows no line joins them.
    EXPECT_EQ (GuiTest::pixel (image, 68, 83).getAlpha(), 0);
    // This point is 16 pixels right of the fourth box's centre at x 148, and above its centre at y
    // 83.33.
    EXPECT_TRUE (isWhite (GuiTest::pixel (image, 164, 76))) << "the loop on the fourth box";
}

TEST (AlgorithmImage, TheNumberFollowsTheIndexNotTheRecord)
{
    const auto first = renderAlgorithmImage (0, fmAlgorithms[0]);
    const auto sameRecordNumberedEleven = renderAlgorithmImage (10, fmAlgorithms[0]);
    const auto numberBand = juce::Rectangle<int> (0, 150, 200, 50);
    // Only the index changes between the two images, so only the number band may differ;
    // everything above y 150 must match pixel for pixel.
    EXPECT_TRUE (GuiTest::differ (first.getClippedImage (numberBand), sameRecordNumberedEleven.getClippedImage (numberBand)));
    EXPECT_FALSE (GuiTest::differ (first.getClippedImage ({ 0, 0, 200, 150 }), sameRecordNumberedEleven.getClippedImage ({ 0, 0, 200, 150 })));
}
