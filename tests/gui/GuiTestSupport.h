#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Offscreen rendering, pixel checks, snapshots and synthetic mouse events for GUI tests.
namespace GuiTest
{
    // The panel grey the editor paints behind its controls.
    inline const juce::Colour background { 0xff1d1d1d };

    // The component and its children painted into a software image of its size (a component
    // without a size gets the one given).
    juce::Image render (juce::Component&, juce::Colour backdrop = background);

    // Writes the image as <name>.png into the build's snapshot folder, for a person to look at.
    juce::File writeSnapshot (const juce::Image&, const juce::String& name);

    juce::Colour pixel (const juce::Image&, int x, int y);
    juce::Colour pixel (const juce::Image&, juce::Point<float>);
    // Every channel, alpha included, within the tolerance.
    bool near (juce::Colour actual, juce::Colour expected, int tolerance = 24);
    // How many pixels of the area satisfy the predicate.
    int countPixels (const juce::Image&, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>&);
    // Whether two images differ in any pixel.
    bool differ (const juce::Image&, const juce::Image&);

    // Delivers the messages posted so far (asynchronous callbacks such as a text field's
    // Return key), as the message loop would between events.
    void dispatchPendingMessages();

    // A string for failure messages: "ff00b8f8".
    std::string hex (juce::Colour);

    // Mouse gestures delivered through a window of the virtual display, so JUCE's own dispatch
    // runs: the component under the point gets the events, mouse listeners included. The root
    // is put on the desktop for as long as the mouse exists. Points are in the root's
    // coordinates.
    class SyntheticMouse
    {
    public:
        explicit SyntheticMouse (juce::Component& root);
        ~SyntheticMouse();

        void press (juce::Point<float>, juce::ModifierKeys = juce::ModifierKeys::leftButtonModifier);
        void drag (juce::Point<float>);
        void release (juce::Point<float>);
        void click (juce::Point<float> where, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            press (where, mods);
            release (where);
        }
        void rightClick (juce::Point<float> where) { click (where, juce::ModifierKeys::rightButtonModifier); }
        void move (juce::Point<float>);

    private:
        void send (juce::Point<float>, juce::ModifierKeys);

        juce::Component& root;
        bool addedToDesktop = false;
        juce::ModifierKeys buttons;
        juce::int64 time = 0;
    };
}
