/*
 * Tests PerformanceView, the strip holding a pitch wheel, a modulation wheel and a 128-key
 * KeyboardView. It covers key and wheel layout, playing with the mouse, mirrored notes and wheel
 * values, key colours and the wheel's look. Recorder stands in for the editor: it logs key events
 * as text and wheel moves as pairs, so each test checks exactly what would have been sent.
 * Mirrored input only marks keys or wheels as pending or dirty, and refresh applies and clears
 * that state, while mouse input reaches the delegates at once. Strip builds a view at editor size
 * and finds points on given keys.
 */
#include "gui/toolkit/PerformanceView.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    // Records what the keys and wheels report, as the editor would turn it into MIDI.
    struct Recorder : KeyboardKeyDelegate, WheelViewDelegate
    {
        void pianoKeyPressed (int note) override { events.push_back ("press " + std::to_string (note)); }
        void pianoKeyReleased (int note) override { events.push_back ("release " + std::to_string (note)); }
        void wheelMoved (int wheel, float value) override { wheels.emplace_back (wheel, value); }

        std::vector<std::string> events;
        std::vector<std::pair<int, float>> wheels;
    };

    // A strip of 1400 x 81, the size the editor gives it at 1400 x 590: wheels 28 wide, the
    // keyboard from x 58, 1340 wide and 75 high at y 4.
    struct Strip
    {
        Strip() { view.setBounds (0, 0, 1400, 81); }

        juce::Point<float> centreOf (int note) const
        {
            const auto& key = *view.keyboard->keys[(std::size_t) note];
            // Converts the key's centre into view coordinates, so a SyntheticMouse on the view
            // lands on that key.
            return view.getLocalPoint (&key, key.getLocalBounds().getCentre()).toFloat();
        }

        juce::Point<float> whiteKeyBottom (int note) const
        {
            const auto& key = *view.keyboard->keys[(std::size_t) note];
            // Eight pixels above a key's bottom lies below where black keys end, so the point hits
            // the white key rather than an overlapping black one.
            return view.getLocalPoint (&key, juce::Point<int> (key.getWidth() / 2, key.getHeight() - 8)).toFloat();
        }

        Recorder recorder;
        PerformanceView view { &recorder, &recorder };
    };
}

TEST (KeyboardView, LaysOut75WhiteKeysAcrossTheWidthWithBlackKeysOnTheirBoundaries)
{
    KeyboardView keyboard (nullptr);
    keyboard.setBounds (0, 0, 1500, 100);
    keyboard.setVisible (true);
    // Notes 0..127 include 75 white keys, so a width of 1500 gives 20 pixels per white key.
    EXPECT_EQ (keyboard.whiteKeyCount, 75.0f);
    ASSERT_EQ (keyboard.keys.size(), 128u);

    // Width 1500 over 75 white keys: 20 pixels each.
    struct Case { int note; bool black; juce::Rectangle<int> bounds; };
    // Black keys are as wide as white keys but 65 % as high, and they are centred on a white-key
    // boundary. For example, key 61 spans x 710..729 around the 60/62 boundary at 720.
    const Case cases[] = {
        { 0, false, { 0, 0, 20, 100 } },
        { 1, true, { 10, 0, 20, 65 } },
        { 4, false, { 40, 0, 20, 100 } },
        { 5, false, { 60, 0, 20, 100 } },
        { 6, true, { 70, 0, 20, 65 } },
        { 60, false, { 700, 0, 20, 100 } },
        { 61, true, { 710, 0, 20, 65 } },
        { 62, false, { 720, 0, 20, 100 } },
        { 126, true, { 1470, 0, 20, 65 } },
        { 127, false, { 1480, 0, 20, 100 } },
    };
    for (const auto& c : cases)
    {
        const auto& key = *keyboard.keys[(std::size_t) c.note];
        EXPECT_EQ (key.note, c.note);
        EXPECT_EQ (key.isBlack, c.black) << c.note;
        EXPECT_EQ (key.getBounds(), c.bounds) << c.note;
    }

    // Black key 61 is centred on the boundary between 60 and 62 and lies above them.
    EXPECT_EQ (keyboard.keys[61]->getBounds().getCentreX(), keyboard.keys[62]->getX());
    // At y 30 the black key lies on top. At y 80, below its 65-pixel height, the hit goes to white
    // key 60.
    EXPECT_EQ (keyboard.getComponentAt (715, 30), keyboard.keys[61].get());
    EXPECT_EQ (keyboard.getComponentAt (715, 80), keyboard.keys[60].get());
}

TEST (KeyboardView, TheLastKeyEndsAtTheRightEdgeOfAnyWidth)
{
    // 677 and 1340 do not divide by 75, so the last key may end one pixel short of the right edge.
    // The checks allow anywhere from width − 1 to width.
    for (int width : { 1340, 1000, 677, 2000 })
    {
        KeyboardView keyboard (nullptr);
        keyboard.setBounds (0, 0, width, 60);
        const auto& last = *keyboard.keys[127];
        EXPECT_FALSE (last.isBlack);
        EXPECT_LE (last.getRight(), width) << width;
        EXPECT_GE (last.getRight(), width - 1) << width;
    }
}

TEST (PerformanceView, LaysOutTheWheelsLeftOfTheKeyboard)
{
    Strip strip;
    // A 28-pixel slot per wheel leaves the wheel 24 wide, inset 2 pixels on each side. The
    // keyboard takes the rest from x 58, 1400 − 58 − 2 = 1340 wide, and everything is 75 high from
    // y 4.
    EXPECT_EQ (strip.view.wheelWidth, 28);
    EXPECT_EQ (strip.view.pitchWheel->getBounds(), juce::Rectangle<int> (2, 4, 24, 75));
    EXPECT_EQ (strip.view.modWheel->getBounds(), juce::Rectangle<int> (30, 4, 24, 75));
    EXPECT_EQ (strip.view.keyboard->getBounds(), juce::Rectangle<int> (58, 4, 1340, 75));
    // The pitch wheel rests at its centre, 0.5, and the modulation wheel at 0.
    EXPECT_EQ (strip.view.pitchWheel->slider->getValue(), 0.5);
    EXPECT_EQ (strip.view.modWheel->slider->getValue(), 0.0);
}

TEST (PerformanceView, MousePlaysTheKeyItPressesWithEitherButton)
{
    Strip strip;
    GuiTest::SyntheticMouse mouse (strip.view);

    mouse.click (strip.whiteKeyBottom (60));
    // The right button plays a key just as the left button does.
    mouse.click (strip.centreOf (61), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (strip.recorder.events, (std::vector<std::string> { "press 60", "release 60", "press 61", "release 61" }));

    // Sliding onto another key plays nothing new; the release goes to the key pressed.
    strip.recorder.events.clear();
    mouse.press (strip.whiteKeyBottom (64));
    EXPECT_TRUE (strip.view.keyboard->keys[64]->pressed);
    // Dragging across keys plays nothing new; only the pressed key receives the release.
    mouse.drag (strip.whiteKeyBottom (67));
    mouse.release (strip.whiteKeyBottom (67));
    EXPECT_EQ (strip.recorder.events, (std::vector<std::string> { "press 64", "release 64" }));
    EXPECT_FALSE (strip.view.keyboard->keys[64]->pressed);
}

TEST (PerformanceView, AKeyHeldWhileTheViewGoesIsReleased)
{
    Recorder recorder;
    juce::Component window;
    window.setBounds (0, 0, 1400, 81);
    auto view = std::make_unique<PerformanceView> (&recorder, &recorder);
    view->setBounds (window.getLocalBounds());
    window.addAndMakeVisible (*view);

    GuiTest::SyntheticMouse mouse (window);
    const auto& key = *view->keyboard->keys[72];
    mouse.press (view->getLocalPoint (&key, key.getLocalBounds().getCentre()).toFloat());
    // The view is destroyed while key 72 is held, so it must release the key itself. The release
    // below lands on the bare window.
    view.reset();
    mouse.release ({ 700, 40 });
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "press 72", "release 72" }));
}

TEST (PerformanceView, AMirroredNoteOffShowsAMouseHeldKeyReleasedAndTheMouseStillEndsIt)
{
    Strip strip;
    GuiTest::SyntheticMouse mouse (strip.view);
    mouse.press (strip.whiteKeyBottom (48));
    // A mirrored note-off clears the shown press and marks the key for repaint, but the mouse
    // still owns the release.
    strip.view.noteOff (48, false);
    EXPECT_FALSE (strip.view.keyboard->keys[48]->pressed);
    EXPECT_TRUE (strip.view.keyboard->keys[48]->dirty);
    mouse.release (strip.whiteKeyBottom (48));
    EXPECT_EQ (strip.recorder.events, (std::vector<std::string> { "press 48", "release 48" }));
}

TEST (PerformanceView, MirroredNotesMarkKeysThatTheRefreshRepaints)
{
    Strip strip;
    auto& keys = strip.view.keyboard->keys;

    // Notes outside 0..127 are ignored, leaving every key untouched.
    for (int outside : { -1, 128, 200 })
    {
        strip.view.noteOn (outside, false);
        strip.view.noteOff (outside, true);
    }
    for (const auto& key : keys)
        EXPECT_FALSE (key->dirty || key->pressed || key->pressedAlternate) << key->note;

    strip.view.noteOn (60, false);
    // The alternate flag sets pressedAlternate instead of pressed.
    strip.view.noteOn (62, true);
    strip.view.noteOn (64, false);
    // A note-on followed by a note-off before any refresh still leaves the key dirty, so the
    // release gets repainted.
    strip.view.noteOff (64, false);
    EXPECT_TRUE (keys[60]->pressed && keys[60]->dirty);
    EXPECT_TRUE (keys[62]->pressedAlternate && ! keys[62]->pressed);
    EXPECT_TRUE (! keys[64]->pressed && keys[64]->dirty);

    // The refresh clears every dirty flag but keeps the pressed state.
    strip.view.refresh();
    for (const auto& key : keys)
        EXPECT_FALSE (key->dirty) << key->note;
    EXPECT_TRUE (keys[60]->pressed);
    EXPECT_TRUE (strip.recorder.events.empty()) << "the mirror plays nothing";
}

TEST (KeyboardKey, ColoursFollowHoverPressedAndAlternate)
{
    struct Case { int note; bool hover, pressed, alternate; juce::uint32 colour; };
    // The cases show pressed taking priority over hover, and alternate taking priority over both.
    const Case cases[] = {
        { 60, false, false, false, 0xffeee2df },
        { 61, false, false, false, 0xff000000 },
        { 60, true, false, false, 0xffaaa19f },
        { 61, true, false, false, 0xff484848 },
        { 60, true, true, false, 0xff00b8f8 },
        { 61, false, true, false, 0xff00b8f8 },
        { 60, true, true, true, 0xffffa600 },
        { 61, false, false, true, 0xffffa600 },
    };
    for (const auto& c : cases)
    {
        KeyboardKey key (nullptr, c.note);
        key.setBounds (0, 0, 20, 100);
        key.hover = c.hover;
        key.pressed = c.pressed;
        key.pressedAlternate = c.alternate;
        const auto image = GuiTest::render (key);
        EXPECT_EQ (GuiTest::pixel (image, 10, 50), juce::Colour (c.colour)) << c.note << " " << GuiTest::hex (GuiTest::pixel (image, 10, 50));
        // The key leaves a gap of 5 % of its width at each side and at the bottom.
        EXPECT_EQ (GuiTest::pixel (image, 0, 50), GuiTest::background);
        // A 100-high key leaves a 5-pixel gap at the bottom, so row 99 is background; a 20-wide
        // key leaves 1 pixel, so column 0 is background.
        EXPECT_EQ (GuiTest::pixel (image, 10, 99), GuiTest::background);
    }
}

TEST (PerformanceView, SnapshotShowsMirroredAndHeldKeys)
{
    Strip strip;
    strip.view.noteOn (60, false);
    strip.view.noteOn (63, false);
    strip.view.noteOn (67, true);
    // Moves the modulation wheel as the mirror would, so the snapshot also shows a wheel off its
    // rest position.
    strip.view.modWheelMoved (0.7f);
    strip.view.refresh();
    const auto image = GuiTest::render (strip.view);
    GuiTest::writeSnapshot (image, "performance-view");

    // White keys are sampled near their bottom and black keys at their centre, so the other
    // colour's overlapping key is not sampled.
    EXPECT_EQ (GuiTest::pixel (image, strip.whiteKeyBottom (60)), juce::Colour (KeyboardKey::pressedColour));
    EXPECT_EQ (GuiTest::pixel (image, strip.centreOf (63)), juce::Colour (KeyboardKey::pressedColour));
    EXPECT_EQ (GuiTest::pixel (image, strip.whiteKeyBottom (67)), juce::Colour (KeyboardKey::pressedAlternateColour));
    EXPECT_EQ (GuiTest::pixel (image, strip.whiteKeyBottom (62)), juce::Colour (KeyboardKey::whiteColour));
    EXPECT_EQ (GuiTest::pixel (image, strip.centreOf (61)), juce::Colour (KeyboardKey::blackColour));
}

TEST (WheelLookAndFeel, ThumbTouchesTheTopAtOneAndTheBottomAtZero)
{
    // The track is blended over the background, while the thumb is drawn opaque.
    const auto track = GuiTest::background.overlaidWith (juce::Colour (WheelLookAndFeel::trackColour));
    const auto thumb = juce::Colour (WheelLookAndFeel::thumbColour);
    struct Case { float value; int thumbY; int trackY; };
    // At value 1 the thumb touches the top and the track shows at the bottom. At 0 the positions
    // swap. At 0.5 the thumb sits in the middle and the top still shows track.
    for (const auto& c : { Case { 1.0f, 5, 95 }, Case { 0.0f, 95, 5 }, Case { 0.5f, 50, 5 } })
    {
        Recorder recorder;
        WheelView wheel (&recorder, WheelView::modulationWheel);
        wheel.setBounds (0, 0, 20, 100);
        wheel.slider->setValue (c.value, juce::dontSendNotification);
        const auto image = GuiTest::render (wheel);
        GuiTest::writeSnapshot (image, "wheel-" + juce::String (c.value));
        EXPECT_EQ (GuiTest::pixel (image, 10, c.thumbY), thumb) << c.value;
        EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 10, c.trackY), track, 2)) << c.value << " " << GuiTest::hex (GuiTest::pixel (image, 10, c.trackY));
    }
}

TEST (WheelView, ThePitchWheelSpringsBackToTheCentreAndReportsItOnce)
{
    Strip strip;
    GuiTest::SyntheticMouse mouse (strip.view);
    const auto wheel = strip.view.pitchWheel->getBounds().toFloat();

    mouse.press (wheel.getCentre());
    // Dragging 2 pixels below the wheel's top nearly reaches its maximum.
    mouse.drag ({ wheel.getCentreX(), wheel.getY() + 2.0f });
    mouse.release ({ wheel.getCentreX(), wheel.getY() + 2.0f });
    GuiTest::dispatchPendingMessages();

    auto& moves = strip.recorder.wheels;
    ASSERT_GE (moves.size(), 2u);
    EXPECT_EQ (moves.front().first, 0);
    // The second-to-last report is the drag's value just before the spring-back.
    EXPECT_GT (moves[moves.size() - 2].second, 0.9f) << "the drag reached the top";
    EXPECT_EQ (moves.back(), std::make_pair (0, 0.5f));
    // The spring-back to 0.5 is reported exactly once, as the last move.
    EXPECT_EQ (std::count (moves.begin(), moves.end(), std::make_pair (0, 0.5f)), 1);
    EXPECT_EQ (strip.view.pitchWheel->slider->getValue(), 0.5);
}

TEST (WheelView, TheModulationWheelStaysWhereItIsLeft)
{
    Strip strip;
    GuiTest::SyntheticMouse mouse (strip.view);
    const auto wheel = strip.view.modWheel->getBounds().toFloat();

    mouse.press (wheel.getCentre());
    // 10 pixels below the top of a 75-high wheel is well above 0.7.
    mouse.drag ({ wheel.getCentreX(), wheel.getY() + 10.0f });
    mouse.release ({ wheel.getCentreX(), wheel.getY() + 10.0f });
    GuiTest::dispatchPendingMessages();

    ASSERT_FALSE (strip.recorder.wheels.empty());
    const auto last = strip.recorder.wheels.back();
    EXPECT_EQ (last.first, 1);
    EXPECT_GT (last.second, 0.7f);
    EXPECT_FLOAT_EQ ((float) strip.view.modWheel->slider->getValue(), last.second);
}

TEST (WheelView, MirroredWheelValuesMoveTheWheelsWithoutBeingSentBack)
{
    Strip strip;
    strip.view.pitchWheelMoved (0.8f);
    strip.view.modWheelMoved (0.25f);
    // Mirrored values stay pending until a refresh applies them.
    EXPECT_EQ (strip.view.pitchWheel->slider->getValue(), 0.5) << "nothing moves before the refresh";

    strip.view.refresh();
    GuiTest::dispatchPendingMessages();
    EXPECT_FLOAT_EQ ((float) strip.view.pitchWheel->slider->getValue(), 0.8f);
    EXPECT_FLOAT_EQ ((float) strip.view.modWheel->slider->getValue(), 0.25f);
    // Applying mirrored values clears their pending flags and reports nothing to the delegate.
    EXPECT_FALSE (strip.view.pitchWheel->pendingDirty || strip.view.modWheel->pendingDirty);
    EXPECT_TRUE (strip.recorder.wheels.empty());

    // A later refresh without news leaves a wheel the player moved alone.
    strip.view.modWheel->slider->setValue (0.6, juce::sendNotificationSync);
    strip.view.refresh();
    EXPECT_FLOAT_EQ ((float) strip.view.modWheel->slider->getValue(), 0.6f);
}
