#pragma once

#include "gui/toolkit/DisplayValueReader.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <string>

// One axis of an XY pad: the range copied from the parameter's descriptor and its identifier.
struct XYAxis
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    std::string identifier;
};

// A pad that edits two host parameters with one gesture: x to the right, y upwards, each
// through its axis. A press opens one undo transaction and one change gesture per parameter
// for the whole drag; on release the pad returns to its rest position unless it holds. Subclasses change the mapping (a note scale),
// the painting and the refresh.
class XYControlView : public UIView
{
public:
    virtual void refresh();
    // Assigns the axis value at a position 0..1 to the host parameter.
    virtual void setParameterFromPosition (float position, juce::RangedAudioParameter*, const XYAxis&);
    // The position 0..1 of a plain value on the axis (0 for an axis without width).
    virtual float positionFromValue (float value, const XYAxis&) const;

    // Reads both positions from the host parameters' current values.
    void updateFromParameters();
    // Any thread (the state's listener): the new position of the axis the identifier names.
    void parameterValueChanged (const juce::String& identifier, float value);
    // Message thread. Letting go of hold returns the pad to rest at once and writes X, then Y,
    // into whatever undo transaction is open; taking hold leaves everything where it is.
    void setHold (bool shouldHold);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The handle's centre for a view size, kept inside the pad (centred when the pad is
    // smaller than the handle).
    juce::Point<float> handleCentre (float width, float height, float handleSize) const;

    const XYAxis* xAxis = nullptr;
    const XYAxis* yAxis = nullptr;
    juce::RangedAudioParameter* xHostParameter = nullptr;
    juce::RangedAudioParameter* yHostParameter = nullptr;
    Parameter* xParameter = nullptr;
    Parameter* yParameter = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    DisplayValueReader xDisplayValue, yDisplayValue;
    std::atomic<bool> dirty { false };
    std::atomic<float> x { 0.0f }, y { 0.0f };
    float restX = 0.0f, restY = 0.0f;
    bool dragging = false;
    bool showHandle = true;
    bool showOnlyWhileDragging = true;
    bool positionWash = true;
    bool hold = false;
    bool hover = false;

protected:
    DragGesture drag { *this };

private:
    void setFromMouse (const juce::MouseEvent&);
    void assignPosition();
};
