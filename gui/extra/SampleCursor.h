#pragma once

#include "gui/toolkit/UIView.h"

class SampleCursorDelegate
{
public:
    virtual ~SampleCursorDelegate() = default;
    virtual void cursorMoved (int index, float position) = 0;
    virtual void cursorGrabbed (int /*index*/) {}
    virtual void cursorReleased (int /*index*/) {}
};

// A draggable bracket over the sample view. It does not move itself: it reports the position
// and the control view places it.
class SampleCursor : public UIView
{
public:
    enum Kind
    {
        lineOnLeft = 0,
        lineOnRight = 1
    };

    SampleCursor (int index, int kind, juce::Colour, SampleCursorDelegate*);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int kind;
    float position = 0.0f;
    int index;
    SampleCursorDelegate* delegate;
    bool dragging = false;
};
