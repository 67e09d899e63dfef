#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of the drawn views a container holds; the container writes both fields directly.
class UIView : public juce::Component
{
public:
    bool dimmed = false;
    juce::Colour colour { 0xff00b8f8 };
};
