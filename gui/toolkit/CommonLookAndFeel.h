#pragma once

#include "engine/parameters/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The base of the parameter controls' looks. The owning container copies its accent colour
// and dimmed state here and names the descriptor whose texts the look shows.
class CommonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 defaultAccent = 0xff00b8f8;
    static constexpr juce::uint8 dimmedAlpha = 0x66;

    juce::Colour accentColour { defaultAccent };
    const Parameter* parameter = nullptr;
    bool dimmed = false;

    // The colour as an inactive control shows it.
    static juce::Colour dim (juce::Colour colour) { return colour.withAlpha (dimmedAlpha); }
    // Every colour channel halved (truncated), alpha kept.
    static juce::Colour darkened (juce::Colour colour) { return colour.darker (1.0f); }
    // White, or dimmed white when the control is inactive.
    juce::Colour textColour() const { return dimmed ? dim (juce::Colours::white) : juce::Colours::white; }
};
