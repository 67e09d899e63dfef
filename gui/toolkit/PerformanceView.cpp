/*
 * Holds the keyboard and both wheels and acts as the delegate of the MIDI mirror. The mirror
 * callbacks only set key flags or store a pending wheel value. refresh, called on the editor's
 * timer, repaints the dirty keys and applies the pending wheel values. Keys report mouse presses
 * to their own delegate directly.
 */
#include "gui/toolkit/PerformanceView.h"

PerformanceView::PerformanceView (KeyboardKeyDelegate* keyDelegate, WheelViewDelegate* wheelDelegate)
    : keyboard (std::make_unique<KeyboardView> (keyDelegate)),
      pitchWheel (std::make_unique<WheelView> (wheelDelegate, WheelView::pitchWheel)),
      modWheel (std::make_unique<WheelView> (wheelDelegate, WheelView::modulationWheel))
{
    addAndMakeVisible (*keyboard);
    addAndMakeVisible (*pitchWheel);
    addAndMakeVisible (*modWheel);
}

PerformanceView::~PerformanceView()
{
    // The keyboard goes last; destroying it releases any mouse-held note through the key delegate.
    modWheel.reset();
    pitchWheel.reset();
    keyboard.reset();
}

void PerformanceView::setMirroredState (int note, bool alternate, bool down)
{
    auto* key = keyboard->keyFor (note);
    // Notes outside 0..127 are ignored.
    if (key == nullptr)
        return;
    (alternate ? key->pressedAlternate : key->pressed) = down;
    key->dirty = true;
}

void PerformanceView::noteOn (int note, bool alternate)
{
    setMirroredState (note, alternate, true);
}

void PerformanceView::noteOff (int note, bool alternate)
{
    setMirroredState (note, alternate, false);
}

void PerformanceView::pitchWheelMoved (float value)
{
    // Only stored with a dirty flag here; refresh hands the value to the wheel.
    pitchWheel->pendingValue = value;
    pitchWheel->pendingDirty = true;
}

void PerformanceView::modWheelMoved (float value)
{
    modWheel->pendingValue = value;
    modWheel->pendingDirty = true;
}

void PerformanceView::refresh()
{
    for (auto& key : keyboard->keys)
    {
        if (key->dirty)
        {
            key->dirty = false;
            key->repaint();
        }
    }
    pitchWheel->applyPendingValue();
    modWheel->applyPendingValue();
}

void PerformanceView::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int m = margin;
    // Each wheel slot is 2 % of the width: at 1000 px the slots are 20 wide, the wheels 16 wide at
    // x 2 and 22, and the keyboard starts at x 42 and is 956 wide.
    wheelWidth = (int) (0.02f * (float) width);
    pitchWheel->setBounds (m, 2 * m, wheelWidth - 2 * m, height - 3 * m);
    modWheel->setBounds (m + wheelWidth, 2 * m, wheelWidth - 2 * m, height - 3 * m);
    keyboard->setBounds (m + 2 * wheelWidth, 2 * m, width - 2 * (m + wheelWidth), height - 3 * m);
}
