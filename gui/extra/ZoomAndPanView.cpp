/*
 * Runs a one-button zoom-and-pan gesture over a child component, in units of the view's size.
 * mouseDown reads the content's bounds into `visibleArea`. Each drag step passes the previous area
 * and the pointer movement to updateZoom, sets the content's bounds from the result, and reports
 * the visible range. The pointer is hidden between press and release, and on release it is put
 * back at the release x and the press height.
 */
#include "gui/extra/ZoomAndPanView.h"

#include <algorithm>
#include <cmath>

ZoomStep updateZoom (float offset, float zoom, juce::Point<float> press, juce::Point<float> current,
                     float maximumZoom, float sensitivity) noexcept
{
    // A lost state starts over at the whole content; a pointer position that is no number
    // (a view without a size) moves nothing.
    const bool stateKnown = std::isfinite (offset) && std::isfinite (zoom) && zoom >= 1.0f;
    // b is the zoom change from the vertical movement: an upward drag is positive, scaled by the
    // current zoom and the sensitivity. f is b clamped so that the new zoom z = e − f stays
    // between 1 and the maximum zoom.
    const bool pointerKnown = press.isFinite() && current.isFinite() && std::isfinite (sensitivity);
    const float a = stateKnown ? offset : 0.0f;
    const float e = stateKnown ? zoom : 1.0f;
    const float b = pointerKnown ? (press.y - current.y) * e * sensitivity : 0.0f;
    const float f = std::min (e - 1.0f, std::max (e - maximumZoom, b));
    const float z = e - f;
    // r is the fraction of the whole content under the press point. Adding r × f to the horizontal
    // movement keeps that point fixed while zooming. t is a + l clamped to 1 − z ... 0.
    const float r = pointerKnown ? (press.x - a) / e : 0.0f;
    const float l = pointerKnown ? (current.x - press.x) + r * f : 0.0f;
    const float t = std::max (1.0f - z - a, std::min (-a, l)) + a;
    // Example: a = -0.5, e = 2, press.x = 0.5 and b = 0.6 give r = 0.5, f = 0.6, z = 1.4, l = 0.3
    // and t = -0.2. The visible range is then about 0.143 to 0.857, and the press point stays at x
    // = -0.2 + 0.5 × 1.4 = 0.5.
    return { t, z, r, -t / z, (1.0f - t) / z };
}

ZoomAndPanView::ZoomAndPanView()
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

juce::Point<float> ZoomAndPanView::relativePosition (const juce::MouseEvent& e) const
{
    const auto p = e.getPosition().toFloat();
    return { p.x / static_cast<float> (getWidth()), p.y / static_cast<float> (getHeight()) };
}

void ZoomAndPanView::runZoom()
{
    const auto step = updateZoom (visibleArea.getX(), visibleArea.getWidth(), pressPosition, currentPosition, maximumZoom, zoomSensitivity);
    visibleArea = { step.offset, 0.0f, step.zoom, 1.0f };
    // Each step uses only the movement since the previous step.
    pressPosition = currentPosition;
    if (content != nullptr)
    {
        const float width = static_cast<float> (getWidth());
        content->setBounds (static_cast<int> (width * step.offset), 0, static_cast<int> (width * step.zoom), getHeight());
    }
    visibleRangeChanged (step.visibleStart, step.visibleEnd, step.anchor);
}

void ZoomAndPanView::mouseDown (const juce::MouseEvent& e)
{
    // A zero-sized view would divide by zero in relativePosition.
    if (! e.mods.isLeftButtonDown() || getWidth() <= 0 || getHeight() <= 0)
        return;
    gestureUnderWay = true;
    zoomGestureStarted();
    setMouseCursor (juce::MouseCursor::NoCursor);

    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // Screen position in unscaled units, kept to restore the pointer's height on release.
    pressScreenPosition = e.getScreenPosition().toFloat() / (scale != 1.0f ? scale : 1.0f);
    pressPosition = currentPosition = relativePosition (e);
    if (content != nullptr)
    {
        const float width = static_cast<float> (getWidth());
        // Re-reads the area from the content's bounds, so placement made elsewhere is picked up.
        visibleArea = { static_cast<float> (content->getX()) / width, 0.0f, static_cast<float> (content->getWidth()) / width, 1.0f };
    }
    // Press equals current here, so this step only clamps, applies and reports the area.
    runZoom();
}

void ZoomAndPanView::mouseDrag (const juce::MouseEvent& e)
{
    if (! gestureUnderWay)
        return;
    currentPosition = relativePosition (e);
    runZoom();
}

void ZoomAndPanView::mouseUp (const juce::MouseEvent& e)
{
    if (! gestureUnderWay)
        return;
    gestureUnderWay = false;
    zoomGestureEnded();
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    const float x = e.getScreenPosition().toFloat().x / (scale != 1.0f ? scale : 1.0f);
    // The pointer goes back to the release x and the press height.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition ({ x, pressScreenPosition.y });
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}
