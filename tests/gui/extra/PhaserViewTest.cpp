/*
 * Drives PhaserViewContainer against a DynamicsProcessor. A horizontal drag writes the phaser
 * frequency through the parameter state as one undo step, notch data draws saturated bars over the
 * grid, and a frequency parameter the state does not hold is never used. The fixture attaches the
 * container to the processor's state and then gives it bounds. Its drag helper presses, moves and
 * releases, then calls copyState so the change is recorded at once.
 */
#include "tests/gui/extra/DynamicsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/PhaserViewContainer.h"

#include "engine/core/NoteConversion.h"
#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = DynamicsParameterList::Id;

    struct PhaserFixture : ::testing::Test
    {
        PhaserFixture()
        {
            phaser.attach (processor.parameters);
            phaser.setBounds (0, 0, 500, 160);
        }

        // The expected results depend only on the horizontal distance; the vertical move between
        // press and drag plays no part in them.
        void drag (float fromX, float toX, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
        {
            GuiTest::SyntheticMouse mouse (phaser);
            mouse.press ({ fromX, 80.0f }, buttons);
            mouse.drag ({ toX, 90.0f });
            mouse.release ({ toX, 90.0f });
            processor.parameters.copyState(); // the state's timer would record the drag now
        }

        // Pixels of the bars' colours (saturated, unlike the white and grey grid).
        static int barPixels (const juce::Image& image)
        {
            // Bars are told apart from the grid by colour: a saturation above 0.3 together with a
            // brightness above 0.5.
            return GuiTest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getSaturation() > 0.3f && c.getBrightness() > 0.5f; });
        }

        ScopedEditorScale scale { 590.0f };
        DynamicsProcessor processor;
        PhaserViewContainer phaser { processor.descriptor (Id::phaserMix), processor.descriptor (Id::phaserFrequency), "Phaser" };
    };
}

TEST_F (PhaserFixture, AFullWidthDragMovesTheFrequencyAlongTheWholeAxis)
{
    // Starts from a recorded 50 Hz and an empty history, so the drag below is the only undo step.
    processor.setPlain (Id::phaserFrequency, 50.0f);
    processor.parameters.copyState();
    processor.undo().clearUndoHistory();

    // A drag across the full 500 pixels adds the whole span, 125 semitones, to the note.
    drag (0.0f, 500.0f);
    const float expected = noteToFrequency (frequencyToNote (50.0f) + PhaserAxis::span);
    EXPECT_NEAR (processor.plainValue (Id::phaserFrequency) / expected, 1.0f, 1.0e-3f) << "125 semitones, the axis' span";
    // One undo returns to 50 Hz and leaves nothing more to undo, which proves the drag was a
    // single step.
    processor.undo().undo();
    EXPECT_NEAR (processor.plainValue (Id::phaserFrequency), 50.0f, 0.01f);
    EXPECT_FALSE (processor.undo().canUndo());

    processor.setPlain (Id::phaserFrequency, 10000.0f);
    // Moving 100 of 500 pixels to the left is a fifth of 125, so the note drops 25 semitones from
    // 10 kHz.
    drag (400.0f, 300.0f);
    EXPECT_NEAR (processor.plainValue (Id::phaserFrequency), noteToFrequency (frequencyToNote (10000.0f) - 25.0f), 0.05f) << "a fifth of the width to the left";

    // Moving 3100 pixels to the left would mean 775 semitones down; the value instead stops at the
    // parameter's minimum of 1 Hz.
    drag (100.0f, -3000.0f);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::phaserFrequency), 1.0f) << "held to the parameter's range";

    drag (100.0f, 400.0f, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::phaserFrequency), 1.0f) << "the right button drags nothing";
}

TEST_F (PhaserFixture, NotchBarsOnlyWithNotchData)
{
    auto image = GuiTest::render (phaser);
    EXPECT_EQ (barPixels (image), 0) << "no notch data, no bars";
    const auto middle = GuiTest::pixel (image, 250, 80);
    EXPECT_GT (middle.getBrightness(), GuiTest::background.getBrightness()) << "the centre line and grid still show";

    phaser.barsPerRow = 3;
    // With levels 24 and 30, the notches at 0.5 and 0.3 of the 500-pixel width sit near x 250 and
    // x 150. The clipped areas below catch them in the upper and lower halves of the 160-pixel
    // height.
    phaser.setNotches ({ { 75.5f, 50.5f }, { 24.0f, 30.0f } });
    image = GuiTest::render (phaser);
    EXPECT_GT (barPixels (image), 100);
    EXPECT_GT (barPixels (image.getClippedImage ({ 240, 10, 30, 60 })), 0) << "the upper row's notch in the middle";
    EXPECT_GT (barPixels (image.getClippedImage ({ 140, 90, 30, 40 })), 0) << "the lower row's notch at 0.3 of the width";
    GuiTest::writeSnapshot (image, "phaser-view");

    phaser.clearNotches();
    EXPECT_EQ (barPixels (GuiTest::render (phaser)), 0);
}

TEST (PhaserViewContainer, AMissingFrequencyParameterIsNeverUsed)
{
    DynamicsProcessor processor;
    Parameter stranger (0, "NotInTheState", makeNumericRange (20.0f, 20000.0f, ParameterKind::Hertz), 100.0f, 0);
    // Both passes must leave frequencyHostParameter null: one with a descriptor the state does not
    // hold, one with a null pointer. The drag must then write nothing and rendering must still
    // complete. The final check requires that neither pass left an undo step.
    for (auto* frequency : { &stranger, (Parameter*) nullptr })
    {
        PhaserViewContainer phaser (processor.descriptor (Id::phaserMix), frequency, "");
        phaser.attach (processor.parameters);
        phaser.setBounds (0, 0, 300, 100);
        EXPECT_EQ (phaser.frequencyHostParameter, nullptr);
        GuiTest::SyntheticMouse mouse (phaser);
        mouse.press ({ 10, 50 });
        mouse.drag ({ 200, 50 });
        mouse.release ({ 200, 50 });
        GuiTest::render (phaser);
    }
    EXPECT_FALSE (processor.undo().canUndo());
}
