#pragma once

#include "gui/toolkit/KeyboardKey.h"

#include <memory>
#include <vector>

// The 128 keys of the on-screen keyboard, note 0 at the left. White keys share the width
// evenly; a black key is as wide as a white key, centred on the boundary between its two
// neighbours and 65 % as tall, lying above them.
class KeyboardView : public juce::Component
{
public:
    explicit KeyboardView (KeyboardKeyDelegate* delegate);

    // The key of a note, or null outside 0..127.
    KeyboardKey* keyFor (int note) const noexcept;

    void resized() override;

    std::vector<std::unique_ptr<KeyboardKey>> keys;
    float keyCount = 128.0f;
    float whiteKeyCount = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardView)
};
