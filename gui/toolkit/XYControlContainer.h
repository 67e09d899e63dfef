#pragma once

#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/XYControlView.h"

#include <memory>

// An XY pad under the name label, bound to the host state: one view of class V (the plain pad
// or a subclass such as the filter display) and the two axes it edits.
template <typename V>
class XYControlContainer : public UIContainer, protected juce::AudioProcessorValueTreeState::Listener
{
public:
    XYControlContainer (Parameter* xParameter, Parameter* yParameter, std::string containerName)
        : UIContainer (xParameter, std::move (containerName)),
          xAxis (axisOf (xParameter)),
          yAxis (axisOf (yParameter))
    {
        addAndMakeVisible (view);
        refreshOnTimer = true;
        view.xParameter = xParameter;
        view.yParameter = yParameter;
        view.xAxis = &xAxis;
        view.yAxis = &yAxis;
        view.colour = accentColour;
    }

    ~XYControlContainer() override { detach(); }

    void attach (juce::AudioProcessorValueTreeState& stateToUse) override
    {
        view.xHostParameter = stateToUse.getParameter (juce::String (xAxis.identifier));
        view.yHostParameter = stateToUse.getParameter (juce::String (yAxis.identifier));
        view.updateFromParameters();
        for (const auto* axis : { &xAxis, &yAxis })
            stateToUse.addParameterListener (juce::String (axis->identifier), this);
        state = &stateToUse;
        view.state = &stateToUse;
        view.xDisplayValue.bind (stateToUse, view.xParameter);
        view.yDisplayValue.bind (stateToUse, view.yParameter);
    }

    void refresh() override { view.refresh(); }

    void setAccentColour (juce::Colour colour) override
    {
        UIContainer::setAccentColour (colour);
        view.colour = colour;
    }

    void setDimmed (bool shouldBeDimmed) override
    {
        UIContainer::setDimmed (shouldBeDimmed);
        view.dimmed = shouldBeDimmed;
    }

    void resized() override
    {
        UIContainer::resized();
        view.setBounds (getContentArea());
    }

    // Stops listening and waits for a listener call in progress on another thread; a derived
    // container calls it first in its destructor.
    void detach()
    {
        if (state != nullptr)
            for (const auto* axis : { &xAxis, &yAxis })
                state->removeParameterListener (juce::String (axis->identifier), this);
        state = nullptr;
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (! event.mods.isRightButtonDown() || delegate == nullptr)
            return;
        delegate->showControlEditor ({ ControlEditorEntry (toSpacedWords (xAxis.identifier), view.xParameter),
                                       ControlEditorEntry (toSpacedWords (yAxis.identifier), view.yParameter) });
    }

    V view;

    // The range and identifier of a descriptor (an empty axis for none).
    static XYAxis axisOf (const Parameter* parameter)
    {
        if (parameter == nullptr)
            return {};
        return { parameter->minimum, parameter->maximum, parameter->name };
    }

protected:
    // Any thread: the view records the position; the owner's timer repaints it.
    void parameterChanged (const juce::String& identifier, float value) override
    {
        view.parameterValueChanged (identifier, value);
        view.dirty = true;
    }

    juce::AudioProcessorValueTreeState* state = nullptr;

private:
    XYAxis xAxis, yAxis;
};
