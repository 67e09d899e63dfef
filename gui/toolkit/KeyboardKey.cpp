/*
 * Models one on-screen key. A mouse press sets the pressed flag and reports the note to the
 * delegate, while hover only changes the shade. Mirrored MIDI writes the public flags that
 * currentColour reads when the key paints. heldByMouse records a press the mouse started, so the
 * destructor can send the matching release.
 */
#include "gui/toolkit/KeyboardKey.h"

KeyboardKey::KeyboardKey (KeyboardKeyDelegate* delegateToUse, int noteNumber)
    : delegate (delegateToUse), note (noteNumber), isBlack (isBlackNote (noteNumber))
{
}

KeyboardKey::~KeyboardKey()
{
    if (heldByMouse && delegate != nullptr)
        delegate->pianoKeyReleased (note);
}

bool KeyboardKey::isBlackNote (int note) noexcept
{
    // Reduces any note, negative ones included, to its pitch class 0..11: note -1 gives ((-1 % 12)
    // + 12) % 12 = 11, a white key.
    switch (((note % 12) + 12) % 12)
    {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

juce::Colour KeyboardKey::currentColour() const noexcept
{
    // The states are checked in priority order: an alternate press beats a plain press, which
    // beats hover.
    if (pressedAlternate)
        return juce::Colour (pressedAlternateColour);
    if (pressed)
        return juce::Colour (pressedColour);
    if (hover)
        return juce::Colour (isBlack ? blackHoverColour : whiteHoverColour);
    return juce::Colour (isBlack ? blackColour : whiteColour);
}

void KeyboardKey::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    g.setColour (currentColour());
    // Each side is inset by 5 % of the width, with a bottom gap of the same size: a 20-wide key
    // fills 18 wide with corner radius 2.
    g.fillRoundedRectangle (0.05f * width, 0.0f, width - 0.1f * width, height - 0.05f * width, 0.1f * width);
}

void KeyboardKey::mouseDown (const juce::MouseEvent&)
{
    pressed = true;
    heldByMouse = true;
    repaint();
    if (delegate != nullptr)
        delegate->pianoKeyPressed (note);
}

void KeyboardKey::mouseUp (const juce::MouseEvent&)
{
    pressed = false;
    heldByMouse = false;
    repaint();
    // The release is reported even when a mirrored note-off has already cleared pressed, so it
    // matches the press this mouse sent.
    if (delegate != nullptr)
        delegate->pianoKeyReleased (note);
}

void KeyboardKey::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void KeyboardKey::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}
