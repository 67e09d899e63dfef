#pragma once

#include "gui/extra/FireflyWing.h"
#include "gui/toolkit/DisplayValueReader.h"
#include "gui/toolkit/UIContainer.h"

#include <array>
#include <memory>
#include <vector>

// "C4" for 60, "A4" for 69, "B-2" for -1: the name within the octave and the octave number,
// octaves counted downwards below note 0 as well.
juce::String noteNumberToName (int note);

// The three lines a frequency label shows: the nearest note's name, the deviation from it in
// notes with two decimals (a plus sign above it), and the frequency in hertz with one decimal.
// A frequency without a finite note (infinity) shows nothing.
juce::String describeFrequency (float hertz);

// A firefly whose wings spread with two values the engine publishes, with two labels naming
// two published frequencies as notes. Reads four display values of its descriptor: the upper
// and lower wing values (0 spread, 1 closed) and the left and right frequencies.
class FireflyViewContainer : public UIContainer
{
public:
    FireflyViewContainer (ParameterUI* parameter, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    bool highlight = false;
    juce::Label leftLabel, rightLabel;
    std::vector<juce::Label*> labels { &leftLabel, &rightLabel };
    juce::Font font;
    float upperValue = 0.0f, lowerValue = 0.0f;
    std::array<float, 2> lastFrequencies {};
    std::vector<std::unique_ptr<FireflyWing>> wings;
    bool lastHighlight = false;

private:
    // Rewrites a label only when its frequency changed.
    void updateLabels();
    void placeWings();

    DisplayValueReader displayValues;
};
