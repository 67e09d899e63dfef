/*
 * Checks the editor's UI scaling and its embedded font. A table of heights shows the scaled line,
 * margin and font sizes follow the current height, not the height an editor opened at, with floors
 * for lines and margins. Captured Values let one editor's sizes be written back after another
 * overwrote them. The font tests compare typeface pointers, then render text to prove the embedded
 * face draws it.
 */
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct ScaleCase
    {
        const char* name;
        float editorHeight;   // 0: the values as loaded, before any editor wrote them
        float currentHeight;
        float line, halfLine, doubleMargin, fontHeight;
    };

    // Sizes scale with currentHeight: the font at 590 is 590 * (1 - 110/360) * 20/360 = 22.762,
    // and at 295 exactly half. At 295 the line would be 0.8536, and at 200 the margin would be
    // 5.0077 * 200 / 590 ≈ 1.70, so both rise to their floors of 1 and 2.
    const ScaleCase scaleCases[] = {
        { "as loaded", 0.0f, 0.0f, 1.0f, 0.5f, 2.0f, 1.0f },
        { "590 high", 590.0f, 590.0f, 1.7072f, 0.8536f, 5.0077f, 22.762f },
        { "opened at 590, now 295", 590.0f, 295.0f, 1.0f, 0.5f, 2.5039f, 11.381f },
        { "opened at 295, now 590", 295.0f, 590.0f, 1.7072f, 0.8536f, 5.0077f, 22.762f },
        { "shrunk to 200: lines and margins floor at 1", 590.0f, 200.0f, 1.0f, 0.5f, 2.0f, 7.716f },
    };
}

TEST (UIScale, SizesFollowTheCurrentHeightWithFloorsForLinesAndMargins)
{
    for (const auto& c : scaleCases)
    {
        SCOPED_TRACE (c.name);
        // Captured on every pass but written back by hand only in the as-loaded branch, which
        // makes no scoped scale.
        const auto saved = UIScale::Values::capture();
        if (c.editorHeight > 0.0f)
        {
            ScopedEditorScale scale (c.editorHeight, c.currentHeight);
            EXPECT_NEAR (getScaledLineThickness(), c.line, 1.0e-3f);
            EXPECT_NEAR (getScaledHalfLineThickness(), c.halfLine, 1.0e-3f);
            EXPECT_NEAR (getScaledDoubleMargin(), c.doubleMargin, 1.0e-3f);
            EXPECT_NEAR (getUIFont().getHeight(), c.fontHeight, 1.0e-2f);
        }
        else
        {
            // Default-constructed Values give the exact loaded sizes, so EXPECT_EQ can compare
            // them.
            UIScale::Values().apply();
            EXPECT_EQ (getScaledLineThickness(), c.line);
            EXPECT_EQ (getScaledHalfLineThickness(), c.halfLine);
            EXPECT_EQ (getScaledDoubleMargin(), c.doubleMargin);
            EXPECT_NEAR (getUIFont().getHeight(), c.fontHeight, 1.0e-4f);
            saved.apply();
        }
    }
}

TEST (UIScale, ContentFractionOfAFullEditorIsTheSameAtAnyHeight)
{
    for (float height : { 295.0f, 590.0f, 708.0f })
    {
        ScopedEditorScale scale (height);
        EXPECT_NEAR (UIScale::contentFraction, 1.0f - 110.0f / 360.0f, 1.0e-5f) << height;
    }
}

TEST (UIScale, AnEditorRestoresItsOwnValuesAfterAnotherWroteTheirs)
{
    ScopedEditorScale restore (1.0f);
    ScopedEditorScale large (590.0f);
    // Taken while the 590 editor is current; applying it later must bring back its 22.762 font
    // after the small editor and a direct write to currentHeight changed the shared values.
    const auto largeEditor = UIScale::Values::capture();
    {
        ScopedEditorScale small (295.0f, 295.0f);
        UIScale::currentHeight = 150.0f;
        // 150 * 0.69444 * 20/360 ≈ 5.787: the font follows currentHeight at once.
        EXPECT_NEAR (getUIFont().getHeight(), 150.0f * UIScale::contentFraction * (20.0f / 360.0f), 1.0e-3f);
        largeEditor.apply();
        EXPECT_NEAR (getUIFont().getHeight(), 22.762f, 1.0e-2f);
    }
}

TEST (EmbeddedFont, EveryFontUsesTheEmbeddedOswaldLight)
{
    const auto typeface = getEmbeddedTypeface();
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Oswald");
    EXPECT_TRUE (typeface->getStyle().containsIgnoreCase ("Light")) << typeface->getStyle();

    EXPECT_EQ (getUIFont().getTypefacePtr(), typeface);
    EXPECT_EQ (getComboBoxBaseFont().getTypefacePtr(), typeface);
    EXPECT_EQ (getPresetButtonBaseFont().getTypefacePtr(), typeface);
    // Equal addresses show each base-font getter returns the same object on every call.
    EXPECT_EQ (&getComboBoxBaseFont(), &getComboBoxBaseFont());
    EXPECT_EQ (&getPresetButtonBaseFont(), &getPresetButtonBaseFont());
}

TEST (EmbeddedFont, TextIsDrawnWithTheEmbeddedFaceNotAFallback)
{
    // Oswald is a condensed face: a run of capitals drawn with it covers far less width than
    // the same run in the platform's default sans-serif, and exactly the embedded face's own
    // advance widths.
    const juce::String text ("MMMMMMMMMM");
    auto embedded = getUIFont();
    embedded.setHeight (40.0f);
    const juce::Font fallback (40.0f);

    // Draws the text in white on a transparent 800 by 60 image at baseline 45, saves a snapshot
    // and returns the rightmost column with a pixel more than half opaque.
    const auto inkWidth = [&] (const juce::Font& font, const juce::String& snapshotName) {
        juce::Image image (juce::Image::ARGB, 800, 60, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawSingleLineText (text, 0, 45);
        int right = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 128)
                    right = x;
        GuiTest::writeSnapshot (image, snapshotName);
        return right;
    };

    const int embeddedWidth = inkWidth (embedded, "font-embedded");
    EXPECT_NEAR ((float) embeddedWidth, embedded.getStringWidthFloat (text), 6.0f);
    EXPECT_LT ((float) embeddedWidth, 0.8f * (float) inkWidth (fallback, "font-default-sans"));
}
