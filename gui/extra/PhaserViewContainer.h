#pragma once

#include "gui/extra/PhaserAxis.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIContainer.h"

#include <optional>

// A phaser's notches on a note-scaled frequency axis inside a pinched outline: a frequency
// grid and, when notch data is given, coloured bars around the upper and the lower row's
// notch. A horizontal drag retunes the frequency parameter so that the frequency follows the
// mouse along the axis, as one undo step and one host change gesture.
class PhaserViewContainer : public UIContainer
{
public:
    PhaserViewContainer (Parameter* descriptor, Parameter* frequency, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    // The left button drags the frequency; the right one opens value entry.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The notch data's interface for its source: set, replace or take away the notches.
    void setNotches (const PhaserAxis::Notches&);
    void clearNotches();

    Parameter* const frequencyParameter;
    juce::RangedAudioParameter* frequencyHostParameter = nullptr;

    int barsPerRow = 1;
    float barWidth = 4.0f;
    float opacity = 1.0f;

    static constexpr int majorLines[] = { 100, 1000, 10000 };
    static constexpr int minorLines[] = { 20, 30, 40, 50, 60, 80, 90, 200, 300, 400, 500, 600, 800, 900,
                                          2000, 3000, 4000, 5000, 6000, 8000, 9000, 20000 };

private:
    void paintGrid (juce::Graphics&);
    void paintResponse (juce::Graphics&);

    juce::AudioProcessorValueTreeState* state = nullptr;
    std::optional<PhaserAxis::Notches> notches;
    juce::Path outline;
    DragGesture drag { *this };
    int pressX = 0;
    float startNote = 0.0f;
    bool dragging = false;
};
