#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Told when the player presses or releases an on-screen key (message thread).
class KeyboardKeyDelegate
{
public:
    virtual ~KeyboardKeyDelegate() = default;
    virtual void pianoKeyPressed (int note) = 0;
    virtual void pianoKeyReleased (int note) = 0;
};

// One key of the on-screen keyboard. A key lights while the mouse or the MIDI mirror holds it;
// the mirror only marks it dirty, and the owner's timer repaints it.
class KeyboardKey : public juce::Component
{
public:
    static constexpr juce::uint32 whiteColour = 0xffeee2df;
    static constexpr juce::uint32 blackColour = 0xff000000;
    static constexpr juce::uint32 whiteHoverColour = 0xffaaa19f;
    static constexpr juce::uint32 blackHoverColour = 0xff484848;
    static constexpr juce::uint32 pressedColour = 0xff00b8f8;
    static constexpr juce::uint32 pressedAlternateColour = 0xffffa600;

    KeyboardKey (KeyboardKeyDelegate* delegate, int note);
    // A key the mouse still holds is released first, so the note it started does not hang.
    ~KeyboardKey() override;

    static bool isBlackNote (int note) noexcept;

    // The colour the key shows for its current state.
    juce::Colour currentColour() const noexcept;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    KeyboardKeyDelegate* const delegate;
    const int note;
    const bool isBlack;
    bool hover = false;
    bool pressed = false;
    bool pressedAlternate = false;
    bool dirty = false;

private:
    // Whether the mouse pressed this key and has not released it yet; a mirrored note-off
    // clears `pressed` but not this.
    bool heldByMouse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardKey)
};
