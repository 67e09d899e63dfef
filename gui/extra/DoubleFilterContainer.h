#pragma once

#include "gui/extra/DoubleFilterView.h"
#include "gui/toolkit/UIContainer.h"

// A low-pass and a high-pass in series shown as one response with two handles.
class DoubleFilterContainer : public UIContainer, private juce::AudioProcessorValueTreeState::Listener
{
public:
    DoubleFilterContainer (const DoubleFilterView::Group& lowPass, const DoubleFilterView::Group& highPass, std::string containerName);
    ~DoubleFilterContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;
    // A right press asks for filter 2's frequency, then filter 1's.
    void mouseDown (const juce::MouseEvent&) override;

    DoubleFilterView view;

private:
    void parameterChanged (const juce::String& identifier, float value) override { view.setParameterValue (identifier, value); }

    juce::AudioProcessorValueTreeState* state = nullptr;
};
