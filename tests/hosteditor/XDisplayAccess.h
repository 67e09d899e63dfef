#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What a test needs of the X server beyond JUCE: the screen's pixels of a window, as a person
// would see them (the plug-in draws its editor into a window of its own, which JUCE's image
// of the host window does not hold), and mouse input through the server (XTest), which the
// server routes to whichever window lies under the pointer, the plug-in's own included.
namespace XDisplayAccess
{
    // The pixels of the window's area on the screen, children included; an invalid image when
    // the window is not fully on the screen.
    juce::Image capture (juce::Component& topLevel);
    juce::Image capture (unsigned long window);

    // The first top-level window of any client whose title is `name`, or 0.
    unsigned long findWindowNamed (const juce::String& name);

    // The whole screen's size.
    juce::Rectangle<int> screenArea();

    // Pointer input at screen positions.
    void moveTo (juce::Point<int> screenPosition);
    void press (juce::Point<int> screenPosition);
    void release (juce::Point<int> screenPosition);
    bool hasTestExtension();
}
