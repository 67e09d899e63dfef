/*
 * Owns one key per note and places them. The constructor counts the white keys, and resized uses
 * that count to set the width of every key. Each black key is positioned from the number of white
 * keys already laid out to its left.
 */
#include "gui/toolkit/KeyboardView.h"

KeyboardView::KeyboardView (KeyboardKeyDelegate* delegate)
{
    for (int note = 0; note < (int) keyCount; ++note)
    {
        keys.push_back (std::make_unique<KeyboardKey> (delegate, note));
        if (! keys.back()->isBlack)
            whiteKeyCount += 1.0f;
    }

    // White keys first, so that the black ones lie above them.
    for (bool black : { false, true })
        for (auto& key : keys)
            if (key->isBlack == black)
                addAndMakeVisible (*key);
}

KeyboardKey* KeyboardView::keyFor (int note) const noexcept
{
    if (note < 0 || note >= (int) keys.size())
        return nullptr;
    return keys[(std::size_t) note].get();
}

void KeyboardView::resized()
{
    const auto width = (float) getWidth();
    const auto height = getHeight();
    // The width is truncated to whole pixels, so the rightmost white key can end a few pixels
    // short of the view's edge.
    const auto whiteWidth = (int) (width / whiteKeyCount);
    float whitesPlaced = 0.0f;

    for (auto& key : keys)
    {
        if (key->isBlack)
        {
            // Starts half a white slot before the next white key, so it straddles the boundary:
            // with 75 white keys over 750 px, note 1 comes after one white and gets x = 0.5 / 75 ×
            // 750 = 5.
            key->setBounds ((int) ((whitesPlaced - 0.5f) / whiteKeyCount * width), 0, whiteWidth, (int) (0.65f * (float) height));
        }
        else
        {
            key->setBounds ((int) (whitesPlaced / whiteKeyCount * width), 0, whiteWidth, height);
            whitesPlaced += 1.0f;
        }
    }
}
