#pragma once

#include "gui/toolkit/ButtonLookAndFeel.h"
#include "gui/toolkit/ParameterListenerContainer.h"

// An on/off parameter as one switch. With two texts the first shows when on and the second
// when off; with one, that text in both states; otherwise "ON" and "OFF".
class OnOffContainer : public ParameterListenerContainer
{
public:
    OnOffContainer (Parameter* parameter, std::string name, std::vector<std::string> texts);
    ~OnOffContainer() override;

    void refresh() override;
    void resized() override;
    // A click: one undo step that flips the switch and assigns 1 or 0.
    virtual void toggle();

    bool isOn() const noexcept { return on.load(); }

    // Declared before the button, which draws with it until it is destroyed.
    ButtonLookAndFeel lookAndFeel;
    juce::ToggleButton button;

protected:
    void onValueArrived (float value) override;

    std::atomic<bool> on { false };
};
