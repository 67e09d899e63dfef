#pragma once

#include "gui/toolkit/CurveSequencerStep.h"
#include "gui/toolkit/DragGesture.h"

#include <memory>
#include <vector>

// One horizontal line of the grid: its value and an optional label.
struct CurveSequencerGridLabel
{
    float position = 0.0f;
    juce::String text;
    bool labelBelowLine = false;
    float opacity = 0.4f;
};

// The value lines and step separators laid over the steps. It also takes the editing mouse
// input: dragging sets the values of the steps it crosses (snapped to the lines when asked),
// a press on a footer cycles that step's curve kind and dragging from it copies the kind. A
// whole drag is one undo transaction and one host change gesture per parameter it changes.
class CurveSequencerGrid : public juce::Component
{
public:
    CurveSequencerGrid();

    void setGridLabels (std::vector<CurveSequencerGridLabel>);
    const std::vector<CurveSequencerGridLabel>& getGridLabels() const noexcept { return gridLines; }
    // The step under x, among the steps in use.
    int stepIndexAt (float x) const;
    // A step value 0..1 moved onto the nearest line.
    float snappedValue (float value) const;
    // Where a line of the given value lies, with H the curve area's height.
    float lineY (float position, float height) const;
    bool drawsLinesAsOnePath() const noexcept { return singlePath; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::AudioProcessorValueTreeState* state = nullptr;
    float curveArea = 0.88f;
    bool snapToLines = false;
    std::vector<CurveSequencerStep*> steps;
    float snapCentre = 1.0f;
    bool dimmed = false;
    int stepCount = 16;
    float snapScale = 1.0f;

private:
    // The step at k when it exists, else null.
    CurveSequencerStep* stepAt (int k) const;
    void addLineLabel();
    void applyDrag (juce::Point<float>);
    void assign (juce::RangedAudioParameter*, float plainValue);

    DragGesture drag { *this };
    bool pressInFooter = false;
    int pressStep = -1;
    std::vector<CurveSequencerGridLabel> gridLines;
    bool singlePath = false;
    std::vector<std::unique_ptr<juce::Label>> lineLabels;
    juce::Font labelFont;
};
