#pragma once

#include "gui/toolkit/ButtonLookAndFeel.h"
#include "gui/toolkit/UIContainer.h"

class SimpleButtonContainer;

// Told of every click of a SimpleButtonContainer.
class SimpleButtonContainerDelegate
{
public:
    virtual ~SimpleButtonContainerDelegate() = default;
    virtual void simpleButtonClicked (SimpleButtonContainer*) = 0;
};

// One text button that fills the container (no name label) and reports each click to its
// delegate; it binds to no parameter, so without a delegate a click changes nothing.
class SimpleButtonContainer : public UIContainer,
                              public juce::Button::Listener
{
public:
    SimpleButtonContainer (Parameter* parameter, std::string name);
    ~SimpleButtonContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override {}
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    SimpleButtonContainerDelegate* delegate = nullptr;

    // Declared before the button, which draws with it until it is destroyed.
    ButtonLookAndFeel lookAndFeel;
    juce::TextButton button;
};
