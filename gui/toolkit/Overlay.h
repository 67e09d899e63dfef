#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A layer laid over the editor's pages: it covers its whole area, paints only a rounded panel
// (the content area) and catches every click, so the controls below stay visible but out of
// reach. A click outside the panel hides it. Derived overlays set a smaller content area in
// their resized() and lay out their children there.
class Overlay : public juce::Component
{
public:
    static constexpr juce::uint32 panelColour = 0xff1d1d1d;

    juce::Rectangle<int> contentArea;
    float opacity = 1.0f;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The panel's alpha: the opacity clamped to 0..1 and rounded to a byte.
    juce::uint8 panelAlpha() const noexcept;
};
