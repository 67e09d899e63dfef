#pragma once

#include "gui/toolkit/CommonLookAndFeel.h"
#include "gui/toolkit/ControlEditorEntry.h"
#include "gui/toolkit/UIContainerDelegate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

// "FilterType" -> "FILTER TYPE": a blank before every capital but the first, all upper case.
std::string toSpacedWords (const std::string& identifier);

// The base of every parameter-bound control: an upper-case name label on top, the descriptor
// it shows, an accent colour, a dimmed state, four scaled margins and two optional separator
// ticks. A right press anywhere on it, children included, asks the delegate for value entry.
class UIContainer : public juce::Component
{
public:
    explicit UIContainer (std::string name);
    UIContainer (ParameterBase* parameter, std::string name);
    ~UIContainer() override;

    virtual void setParameter (ParameterBase*);
    // Binds the container to its host parameters and to the engine's display values.
    virtual void attach (juce::AudioProcessorValueTreeState&) = 0;
    virtual void setAccentColour (juce::Colour);
    virtual void setDimmed (bool);
    // Called by the owner's timer while refreshOnTimer is set.
    virtual void refresh();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Hides the name label for good; its height goes to the content.
    void hideLabel();

    void setContainerName (std::string);
    const std::string& getContainerName() const noexcept { return name; }

    float getLeftMargin() const;
    float getRightMargin() const;
    float getTopMargin() const;
    float getBottomMargin() const;
    float getLabelHeight() const;
    // The area under the label inside the margins, where a single control or view goes.
    juce::Rectangle<int> getContentArea() const;

    UIContainerDelegate* delegate = nullptr;
    std::vector<bool> separators { false, false };
    bool refreshOnTimer = false;
    ParameterBase* parameter = nullptr;
    bool dimmed = false;
    bool showsDisplayValue = true;
    juce::Colour accentColour { 0xff00b8f8 };
    float currentLabelHeight = 24.0f;
    bool labelShown = true;
    juce::Label label;
    bool marginLeft = true, marginRight = true, marginTop = true, marginBottom = true;
    bool styleChanged = false;

protected:
    // The descriptor as a host-visible parameter, or null.
    Parameter* hostDescriptor() const noexcept { return dynamic_cast<Parameter*> (parameter); }
    // The host parameter of the descriptor's identifier in the state, or null.
    juce::RangedAudioParameter* findHostParameter (juce::AudioProcessorValueTreeState&) const;
    // The look that follows the container's accent colour and dimmed state from now on.
    void followStyle (CommonLookAndFeel&);

private:
    // Presses on children reach mouseDown once, as presses on the container itself do.
    struct ChildPressForwarder : juce::MouseListener
    {
        explicit ChildPressForwarder (UIContainer& c) : container (c) {}
        void mouseDown (const juce::MouseEvent&) override;
        UIContainer& container;
    };

    std::string name;
    CommonLookAndFeel* styledLook = nullptr;
    ChildPressForwarder childPresses { *this };
};
