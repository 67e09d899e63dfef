#pragma once

#include "gui/extra/PublishedValues.h"
#include "gui/extra/TableFrames.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The drawing of a table of curves chosen by a position parameter: the curve at the table
// position, alone (2D, over a grid where the window has one) or on a stack of the table's
// frames (3D). A press or drag sets the position from the height and the offset from the
// width, one undo step and one host change gesture per parameter per drag.
//
// The table comes from a source outside the window, through setTable. Without one the window
// has an empty table: it draws its frame (and grid) and no curve.
//
// The table position is the position parameter's value as a share of its range, held to
// 0..1: the drawing takes it from the value the engine publishes, the mouse writes it.
class TableWindow : public UIView
{
public:
    TableWindow (int maximumFramesShown, bool drawsGrid);

    // Whole frames of TableFrames::pointsPerFrame values; a part frame at the end is dropped.
    // The frames are rebuilt on the next refresh.
    void setTable (std::vector<float> samples);
    // Has every curve rebuilt on the next refresh (the source changed its values).
    void requestRedraw() noexcept { redrawRequested = true; }
    void setThreeD (bool);
    bool isThreeD() const noexcept { return threeD; }

    void bind (juce::AudioProcessorValueTreeState&, Parameter* position, Parameter* offset);
    // Takes the table's and the published values' changes; repaints and returns true when
    // anything changed.
    bool refresh();

    int getFrameCount() const noexcept { return frames; }
    int getFramesShown() const noexcept { return framesShown; }
    float getTablePosition() const noexcept;
    // The curves as the last paint built them; empty until the next paint after a change.
    const juce::Path& getFramesPath() const noexcept { return framesPath; }
    const juce::Path& getCurrentPath() const noexcept { return currentPath; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    const int maximumFramesShown;
    const bool drawsGrid;

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* positionParameter = nullptr;
    juce::RangedAudioParameter* offsetParameter = nullptr;

private:
    void setFromMouse (juce::Point<int>);
    TableFrames::Layout layout() const noexcept;
    void clearCurves();

    std::vector<float> samples;
    int frames = 1;
    int framesShown = 1;
    bool threeD = false;
    bool tableChanged = false;
    bool redrawRequested = false;
    const Parameter* positionDescriptor = nullptr;
    PublishedValues position, offset;
    juce::Path gridPath, framesPath, currentPath;
    DragGesture drag { *this };
};

// The table waveshaper's drawing: up to five frames in the stack, a grid in 2D.
class TableWaveshaperWindow : public TableWindow
{
public:
    TableWaveshaperWindow() : TableWindow (5, true) {}
};

// The wavetable's drawing: up to six frames in the stack, no grid.
class WavetableWindow : public TableWindow
{
public:
    WavetableWindow() : TableWindow (6, false) {}
};
