#pragma once

#include "gui/extra/SimpleButtonContainer.h"

#include "gui/toolkit/OnOffContainer.h"

#include <memory>
#include <vector>

// A titled grid of switch cells, two columns by default, filled row by row; the last cell of
// an incomplete row spans the rest of it. Binding, refresh, colour and dimming reach every
// cell. The group refreshes on the owner's timer, and so do its cells through it.
class OnOffGroupContainerBase : public UIContainer
{
public:
    OnOffGroupContainerBase (Parameter* parameter, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void setDimmed (bool) override;
    void resized() override;

    // The cells in grid order (left to right, then top to bottom).
    std::vector<std::unique_ptr<OnOffContainer>> cells;
    // Columns wanted; fewer cells than that make fewer columns, and 0 counts as 1.
    size_t columns = 2;

protected:
    // Makes a new cell a label-less, margin-less child and appends it to the grid.
    void addCell (std::unique_ptr<OnOffContainer>);
};

// One switch per parameter; cell i shows texts[i] in both states, a cell without a text "ON"
// and "OFF".
class OnOffGroupContainer : public OnOffGroupContainerBase
{
public:
    OnOffGroupContainer (std::vector<Parameter*> parameters, std::string name, std::vector<std::string> texts);
};

// A switch bound to one bit of an integer-valued parameter.
class BitFlagsContainer : public OnOffContainer
{
public:
    BitFlagsContainer (Parameter* parameter, std::vector<std::string> texts, int mask);

    // One undo step that sets or clears the bit in the parameter's whole-number value.
    void toggle() override;

    // Whether a parameter value shows this bit set. Values are rounded to whole numbers, halves
    // away from zero, here and when a click writes.
    bool isSetIn (float value) const noexcept;

    const int mask;

protected:
    void onValueArrived (float value) override;
};

// A titled grid with one switch per bit of its parameter, bit 0 first: as many bits as the
// parameter's maximum spans (maximum 7: three; 6: two), at most maxBits.
class BitFlagsGroupContainer : public OnOffGroupContainerBase,
                               public SimpleButtonContainerDelegate
{
public:
    static constexpr int maxBits = 24;

    BitFlagsGroupContainer (Parameter* parameter, std::string name, std::vector<std::string> texts);

    // The number of bits a maximum spans: (int) log2 (maximum + 1), 0 below 1, at most maxBits.
    static int bitCount (float maximum);

    void attach (juce::AudioProcessorValueTreeState&) override;
    // All bits on, or all off when they already are.
    void simpleButtonClicked (SimpleButtonContainer*) override;

    juce::RangedAudioParameter* hostParameter = nullptr;

private:
    juce::AudioProcessorValueTreeState* state = nullptr;
};
