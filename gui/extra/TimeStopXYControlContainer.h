#pragma once

#include "gui/toolkit/XYControlContainer.h"

#include <string>

// A pad without a handle for a "stop time" effect: pressing it sets X and Y from the mouse and
// a hold parameter to 1 until the release, which sets hold back to 0 and leaves X and Y. It
// shows a spiral icon on a white square that grows while held, and while held a readout of
// the time Y stands for and a small curve whose bend follows X.
class TimeStopXYControlView : public XYControlView
{
public:
    TimeStopXYControlView();
    ~TimeStopXYControlView() override;

    // "50ms" at y = 0 up to "2000ms" at y = 1, whole milliseconds towards zero.
    static juce::String timeText (float y);
    // The curve's exponent for x: 5 at 0, 1 at 0.5, 1 / 2.2 at 1.
    static float curveExponent (float x);
    // The closed box of width w and height l at (inset, h - inset) going up, followed by the
    // curve from its top-left to its bottom-right corner.
    static juce::Path curveBoxPath (float viewHeight, float boxWidth, float boxHeight, float inset, float exponent);
    // The spiral band filling the height of a view of this size, centred horizontally.
    static juce::Path createIconPath (float width, float height);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The hold parameter's current value; 0 before attach or without the parameter.
    float holdValue() const;

    Parameter* holdParameter = nullptr;
    const XYAxis* holdAxis = nullptr;
    juce::RangedAudioParameter* holdHostParameter = nullptr;
    float sweep = -1.0f;
    juce::Label timeLabel;
    juce::Path iconPath;
    float captionHeight = 0.0f;
    float curveBoxWidth = 0.0f;
    float inset = 0.0f;

private:
    void assignHold (float value);
};

// The time-stop pad over X, Y and the hold parameter.
class TimeStopXYControlContainer : public XYControlContainer<TimeStopXYControlView>
{
public:
    TimeStopXYControlContainer (Parameter* xParameter, Parameter* yParameter, Parameter* holdParameter, std::string containerName);
    ~TimeStopXYControlContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;

private:
    XYAxis holdAxis;
};
