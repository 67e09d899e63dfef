/*
 * Drives a press-and-hold pad with no handle. A left press lets the base pad handle the press and
 * then writes 1 to the hold parameter through HostParameterAccess; the release writes 0 and puts
 * the view's x and y back to 0. Painting draws the base pad, a centred white square that grows
 * while hold is not 0, a time readout in the label, a curve box only while hold is exactly 1, and
 * the spiral icon clipped to a pie slice. The icon path is cached in `iconPath`: resized clears it
 * and paint rebuilds it. The container owns the hold axis, gives the view pointers to it, and
 * listens to the hold parameter only when attach found it.
 */
#include "gui/extra/TimeStopXYControlContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"
#include "gui/toolkit/UIScale.h"

#include <cmath>

namespace
{
    // The spiral is drawn in a 100 x 100 box around this centre.
    const juce::Point<double> spiralCentre { 50.0, 52.0 };

    // A quarter turn from `from` to `to` around the centre, its radius and angle changing
    // evenly, as six cubic segments whose tangents follow the spiral. `clockwise` is on the
    // screen (y down), where it means a growing angle.
    void addQuarterTurn (juce::Path& path, juce::Point<double> from, juce::Point<double> to, bool clockwise)
    {
        // Works in polar form around the centre: radius and angle of both ends, then the signed
        // turn between them.
        const auto a = from - spiralCentre, b = to - spiralCentre;
        const double r0 = std::hypot (a.x, a.y), r1 = std::hypot (b.x, b.y);
        const double angle0 = std::atan2 (a.y, a.x);
        double turn = std::atan2 (b.y, b.x) - angle0;
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        // Forces the turn's sign to match the direction. Example: `from` straight above the centre
        // (atan2 gives -π/2) and `to` straight left (π), anticlockwise: π + π/2 = 3π/2 is
        // positive, so 2π is taken off, leaving -π/2, a quarter turn. Equal angles give a full
        // turn, because the tests include 0.
        while (clockwise && turn <= 0.0)
            turn += twoPi;
        while (! clockwise && turn >= 0.0)
            turn -= twoPi;

        const auto at = [&] (double t) {
            const double r = r0 + (r1 - r0) * t, angle = angle0 + turn * t;
            return spiralCentre + juce::Point<double> (r * std::cos (angle), r * std::sin (angle));
        };
        // The derivative of `at` with respect to t, r' cos θ − r θ' sin θ and r' sin θ + r θ' cos
        // θ. It sets the tangent at each segment end.
        const auto slope = [&] (double t) {
            const double r = r0 + (r1 - r0) * t, angle = angle0 + turn * t;
            const double c = std::cos (angle), s = std::sin (angle);
            return juce::Point<double> ((r1 - r0) * c - r * turn * s, (r1 - r0) * s + r * turn * c);
        };

        constexpr int segments = 6;
        for (int i = 0; i < segments; ++i)
        {
            // Each segment covers a sixth of the turn, 15° for a quarter turn. Control points lie
            // a third of the interval along the tangents, so each cubic matches the spiral's
            // position and direction at both ends.
            const double t0 = (double) i / segments, t1 = (double) (i + 1) / segments, third = (t1 - t0) / 3.0;
            const auto c1 = at (t0) + slope (t0) * third;
            const auto c2 = at (t1) - slope (t1) * third;
            // The last segment ends exactly on `to` rather than on a computed point, so the next
            // quarter starts where this one stops.
            const auto end = i == segments - 1 ? to : at (t1);
            path.cubicTo (c1.toFloat(), c2.toFloat(), end.toFloat());
        }
    }

    juce::Path designSpiral()
    {
        using P = juce::Point<double>;
        // Four anticlockwise quarters trace the inner edge, then four clockwise quarters trace the
        // outer edge from where the inner one ended. The closing line joins them into one filled
        // band.
        const P start { 49.8, 20.27 };
        const P inner[] = { start, { 16.87, 50.24 }, { 49.80, 84.28 }, { 86.94, 50.23 }, { 49.81, 12.08 } };
        const P outer[] = { inner[4], { 91.14, 50.23 }, { 49.79, 92.46 }, { 4.22, 50.23 }, { 49.76, 3.90 } };

        juce::Path path;
        path.startNewSubPath (start.toFloat());
        for (int i = 0; i < 4; ++i)
            addQuarterTurn (path, inner[i], inner[i + 1], false);
        for (int i = 0; i < 4; ++i)
            addQuarterTurn (path, outer[i], outer[i + 1], true);
        path.lineTo (start.toFloat());
        path.closeSubPath();
        return path;
    }
}

juce::String TimeStopXYControlView::timeText (float yPosition)
{
    // Maps y linearly onto 50 to 2000 ms. Example: y = 0.5 gives 0.5 × 1950 + 50 = 1025, shown as
    // "1025ms".
    return juce::String (truncateToInt (yPosition * 1950.0f + 50.0f)) + "ms";
}

float TimeStopXYControlView::curveExponent (float xPosition)
{
    // k runs from -4 at x = 0 to 4 at x = 1. The negative side gives exponents 1 to 5 and the
    // positive side gives 1 down to 1/2.2. Example: x = 0.75 gives k = 2 and 1 / 1.6 = 0.625.
    const float k = (2.0f * xPosition - 1.0f) * 4.0f;
    return k > 0.0f ? 1.0f / (0.3f * k + 1.0f) : 1.0f - k;
}

juce::Path TimeStopXYControlView::curveBoxPath (float viewHeight, float boxWidth, float boxHeight, float boxInset, float exponent)
{
    const float left = boxInset, bottom = viewHeight - boxInset, top = bottom - boxHeight;
    juce::Path path;
    path.startNewSubPath (left, bottom);
    path.lineTo (left + boxWidth, bottom);
    path.lineTo (left + boxWidth, top);
    path.lineTo (left, top);
    path.lineTo (left, bottom);
    // After the box closes at its bottom-left corner, 41 points trace y = top + height ×
    // t^exponent from the top-left to the bottom-right. An exponent above 1 keeps the curve near
    // the top longer before it drops.
    for (int i = 0; i <= 40; ++i)
    {
        const float t = (float) i / 40.0f;
        path.lineTo (left + t * boxWidth, top + boxHeight * std::pow (t, exponent));
    }
    return path;
}

juce::Path TimeStopXYControlView::createIconPath (float width, float height)
{
    // Built once, on the first call, and shared by every view. Each call copies it before scaling.
    static const juce::Path design = designSpiral();
    juce::Path path (design);
    // Scales the 100-unit design box to the view's height, then shifts it by half the spare width.
    // Example: 200 × 100 gives scale 1 and a shift of 50.
    path.applyTransform (juce::AffineTransform::scale (height / 100.0f).translated ((width - height) / 2.0f, 0.0f));
    return path;
}

TimeStopXYControlView::TimeStopXYControlView()
{
    // The label ignores the mouse so that presses over the readout still reach the pad.
    showHandle = false;
    timeLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (timeLabel);
}

TimeStopXYControlView::~TimeStopXYControlView() = default;

float TimeStopXYControlView::holdValue() const
{
    return HostParameterAccess::plainValue (holdHostParameter);
}

void TimeStopXYControlView::assignHold (float value)
{
    HostParameterAccess::assignWithinAction (holdHostParameter, value, drag);
}

void TimeStopXYControlView::mouseDown (const juce::MouseEvent& event)
{
    // Right presses are left alone: no pad movement and no hold.
    if (event.mods.isRightButtonDown())
        return;
    // The base handles the press first; the hold is written after it.
    XYControlView::mouseDown (event);
    assignHold (1.0f);
}

void TimeStopXYControlView::mouseUp (const juce::MouseEvent& event)
{
    // A right-button release skips the reset, but the drag state below is cleared for every
    // release.
    if (! event.mods.isRightButtonDown())
    {
        assignHold (0.0f);
        x = 0.0f;
        y = 0.0f;
        repaint();
    }
    dragging = false;
    drag.end();
}

void TimeStopXYControlView::resized()
{
    // Dropping the cached icon makes the next paint rebuild it at the new size.
    iconPath.clear();
    const auto height = (float) getHeight(), width = (float) getWidth();
    captionHeight = 0.1f * height;
    curveBoxWidth = 0.16f * width;
    inset = 0.015f * width;
    // The label sits directly above the curve box: the box's top is height − inset − caption, and
    // the label's bottom edge is at the same place. It is as wide as two boxes.
    timeLabel.setBounds (0, (int) (height - 2.0f * captionHeight - inset), (int) (2.0f * curveBoxWidth), (int) captionHeight);
    timeLabel.setFont (getUIFont().withHeight (0.7f * captionHeight));
}

void TimeStopXYControlView::paint (juce::Graphics& g)
{
    XYControlView::paint (g);

    const auto w = (float) getWidth(), h = (float) getHeight();
    const float holdLevel = holdValue();
    // Any non-zero hold counts as held for the square and the readout. The curve box below needs
    // hold to be exactly 1.
    const bool held = holdLevel != 0.0f;

    // Example: with h = 360 the square is 100 px wide while held and about 106 px when not held.
    const float side = h / (held ? 3.4f : 3.6f);
    g.setColour (dimmed ? juce::Colours::white.withAlpha ((juce::uint8) 0x66) : juce::Colours::white);
    g.fillRoundedRectangle ((w - side) / 2.0f, (h - side) / 2.0f, side, side, 0.1f * side);

    // An empty string clears the readout when hold is 0.
    timeLabel.setText (held ? timeText (y) : juce::String(), juce::dontSendNotification);

    if (holdLevel == 1.0f)
    {
        g.setColour (juce::Colours::white);
        g.strokePath (curveBoxPath (h, curveBoxWidth, captionHeight, inset, curveExponent (x)),
                      { 1.5f * getScaledLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }

    // The saved state undoes the pie clip when paint returns.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path pie;
    // The pie starts at angle 0 and covers `sweep` full turns of the ellipse inscribed in the
    // view. A sweep of ±1 is a whole ellipse, so the default of -1 fills the full icon, trimmed
    // only where it reaches past the ellipse.
    pie.addPieSegment (0.0f, 0.0f, w, h, 0.0f, sweep * juce::MathConstants<float>::twoPi, 0.0f);
    g.reduceClipRegion (pie);
    if (iconPath.isEmpty())
        iconPath = createIconPath (w, h);
    g.setColour (dimmed ? colour.withAlpha ((juce::uint8) 0x66) : colour);
    g.fillPath (iconPath);
}

TimeStopXYControlContainer::TimeStopXYControlContainer (Parameter* xParameter, Parameter* yParameter,
                                                        Parameter* holdParameter, std::string containerName)
    : XYControlContainer<TimeStopXYControlView> (xParameter, yParameter, std::move (containerName)),
      holdAxis (axisOf (holdParameter))
{
    view.holdParameter = holdParameter;
    // The view keeps a pointer into this container's own axis, so the pointer is valid only while
    // the container lives.
    view.holdAxis = &holdAxis;
}

TimeStopXYControlContainer::~TimeStopXYControlContainer()
{
    // This uses the same test as attach's registration, so only a listener that was actually added
    // is removed.
    if (state != nullptr && view.holdHostParameter != nullptr)
        state->removeParameterListener (juce::String (holdAxis.identifier), this);
}

void TimeStopXYControlContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    XYControlContainer<TimeStopXYControlView>::attach (stateToUse);
    // The lookup runs after the base attach, and the listener is added only when the host
    // parameter was found.
    view.holdHostParameter = HostParameterAccess::find (&stateToUse, juce::String (holdAxis.identifier));
    if (view.holdHostParameter != nullptr)
        stateToUse.addParameterListener (juce::String (holdAxis.identifier), this);
}
