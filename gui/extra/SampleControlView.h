#pragma once

#include "gui/extra/SampleControlViewDelegate.h"
#include "gui/extra/SampleCursor.h"

#include <memory>
#include <vector>

// The sample view's top layer: three cursors, the loop region between cursor 3 and cursor 2
// and the zoom marker. Clicks outside a cursor fall through to the view beneath.
class SampleControlView : public UIView,
                          public SampleCursorDelegate
{
public:
    explicit SampleControlView (SampleControlViewDelegate* cursorTarget);

    void resized() override;
    void paint (juce::Graphics&) override;
    void cursorMoved (int index, float position) override;
    void cursorGrabbed (int index) override;
    void cursorReleased (int index) override;

    SampleControlViewDelegate* cursorTarget;
    float zoomMarkerPosition = 0.0f;
    bool zoomMarkerShown = false;
    int cursorCount = 3;
    std::vector<std::unique_ptr<SampleCursor>> cursors;
    float cursorWidth = 7.0f;
    bool loopShown = false;
    float slope = 0.0f;
};
