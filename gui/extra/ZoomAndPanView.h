#pragma once

#include "gui/toolkit/UIView.h"

// One step of the zoom-and-pan gesture, in units of the view's size: a vertical drag zooms
// around the point first pressed, a horizontal drag pans.
struct ZoomStep
{
    float offset = 0.0f; // the content's x offset, between 1 - zoom and 0
    float zoom = 1.0f;   // the content's width, between 1 and the maximum zoom
    float anchor = 0.0f; // the position in the whole content (0 to 1) under the press point
    float visibleStart = 0.0f, visibleEnd = 1.0f;
};

// From the offset and zoom before the step, the press and the current pointer position.
// Inputs that are not finite (a view without a size) leave offset and zoom as they were.
ZoomStep updateZoom (float offset, float zoom, juce::Point<float> press, juce::Point<float> current,
                     float maximumZoom, float sensitivity) noexcept;

// Zooms and pans one content component horizontally inside itself with the left button. The
// pointer is hidden during the gesture and put back at its press height afterwards, so the
// vertical zoom movement leaves no trace.
class ZoomAndPanView : public UIView
{
public:
    ZoomAndPanView();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override { runZoom(); }

    // Applies the step from the press to the current position to the content's bounds.
    void runZoom();

    float maximumZoom = 10.0f;
    float zoomSensitivity = 3.0f;
    juce::Component* content = nullptr;
    juce::Point<float> pressPosition, currentPosition;
    juce::Rectangle<float> visibleArea { 0.0f, 0.0f, 1.0f, 1.0f };
    juce::Point<float> pressScreenPosition;

protected:
    virtual void zoomGestureStarted() = 0;
    virtual void zoomGestureEnded() = 0;
    virtual void visibleRangeChanged (float start, float end, float anchor) = 0;

private:
    juce::Point<float> relativePosition (const juce::MouseEvent&) const;
    bool gestureUnderWay = false;
};
