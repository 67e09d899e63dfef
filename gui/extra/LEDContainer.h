#pragma once

#include "gui/extra/PublishedValues.h"

#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIView.h"

#include <vector>

// A column of round lamps whose brightness follows values the engine publishes. With decay
// on, a lamp takes each new value it is given (a positive value that differs from the one last
// seen) and falls back by itself; the engine's values are only read, never written.
class LEDView : public UIView
{
public:
    LEDView();

    // Binds the lamps to the descriptor's published values; unbound lamps read 0.
    void bind (juce::AudioProcessorValueTreeState&, const ParameterBase*);
    // Sets the number of lamps (0 or more); the levels start dark.
    void setCount (int);
    int getCount() const noexcept { return count; }

    // One timer tick: follows or decays every level; true when any changed.
    bool update();
    // The level one decay step leaves of a level.
    static float decayed (float level);
    // The lamp's alpha (0..255) for a level: unlit lamps still show faintly.
    static juce::uint8 alphaFor (float level);

    void paint (juce::Graphics&) override;

    bool decay = false;
    std::vector<float> levels;

private:
    PublishedValues values;
    const ParameterBase* boundDescriptor = nullptr;
    juce::AudioProcessorValueTreeState* boundState = nullptr;
    int count = 0;
};

// A lamp display of a display-only parameter, refreshed on the owner's timer; it repaints only
// when a lamp changed.
class LEDContainer : public UIContainer
{
public:
    LEDContainer (ParameterUI* parameter, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void resized() override;
    void setAccentColour (juce::Colour) override;

    LEDView view;
};
