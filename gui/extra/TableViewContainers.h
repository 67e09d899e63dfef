#pragma once

#include "gui/extra/TableWindow.h"
#include "gui/toolkit/ButtonLookAndFeel.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/SliderContainer.h"

#include <memory>

// What the table waveshaper and the wavetable containers share: the table drawing, a
// vertical position slider at its right, a horizontal offset slider below it and a "3D"/"2D"
// button beside that. No name label.
class TableViewContainer : public UIContainer
{
public:
    ~TableViewContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void resized() override;
    // A right press edits the position and the offset.
    void mouseDown (const juce::MouseEvent&) override;

    // The mode button's click: stores the mode for the table source and redraws.
    void onModeButtonClicked();

    // Where the mode is stored for the table source; nothing while null.
    bool* modeStore = nullptr;

    Parameter* const positionParameter;
    Parameter* const offsetParameter;

    // Declared before the button, which draws with it until it is destroyed.
    ButtonLookAndFeel buttonLook;
    juce::ToggleButton modeButton;
    const std::unique_ptr<TableWindow> window;
    SliderContainer positionSlider;
    SliderContainer offsetSlider;

protected:
    // Shares of the free width: the drawing's width, the position slider's width and the
    // height of the offset strip.
    struct Proportions
    {
        float window, side, strip;
    };

    TableViewContainer (Parameter* position, Parameter* offset, std::string name, std::unique_ptr<TableWindow>, Proportions, bool threeD);

private:
    const Proportions proportions;
};

// A table waveshaper: the curve chosen from a table by the position, drawn over a grid (2D)
// or on a stack of up to five frames (3D), with a switch for a third parameter ("Asym" on,
// "Sym" off) in the top-left corner. Starts in 2D.
class TableWaveshaperViewContainer : public TableViewContainer
{
public:
    TableWaveshaperViewContainer (Parameter* position, Parameter* offset, Parameter* option, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void resized() override;

    OnOffContainer option;
};

// A wavetable: the waveform at the position, alone (2D) or on a stack of up to six frames
// (3D). Starts in 3D; dimming dims the sliders and the button too.
class WavetableViewContainer : public TableViewContainer
{
public:
    WavetableViewContainer (Parameter* position, Parameter* offset, std::string name);

    void setDimmed (bool) override;
};
