/*
 * Holds the curve maths, a view that draws and edits one curvature parameter, and the container
 * that binds them. The view paints the curve from the parameter's current plain value, a faint
 * second curve when the engine's published value differs, and dots for published levels. Drags and
 * double clicks write the parameter through HostParameterAccess. The container registers for curve
 * and polarity changes in attach; those callbacks only set atomic flags, and each timer refresh
 * repaints once if a flag was set.
 */
#include "gui/extra/SimpleCurveContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"
#include "gui/toolkit/UIScale.h"

#include <cmath>

namespace SimpleCurve
{
    namespace
    {
        // num / den, or `fallback` where the quotient has no value.
        float quotientOr (float numerator, float denominator, float fallback)
        {
            if (denominator == 0.0f)
                return fallback;
            const float q = numerator / denominator;
            return std::isfinite (q) ? q : fallback;
        }

        // A NaN curve is drawn straight, and values outside -1..1 are held at the ends.
        float limitedCurve (float curve) { return std::isfinite (curve) ? juce::jlimit (-1.0f, 1.0f, curve) : 0.0f; }
    }

    float output (float curve, float h)
    {
        const float x = limitedCurve (curve);
        // For example, x = 0.5 and h = 0.5 give 0.25 / (1 + 0) = 0.25, below the diagonal.
        return quotientOr (h * (1.0f - x), 1.0f + x * (1.0f - 2.0f * std::abs (h)), h);
    }

    float input (float curve, float u)
    {
        const float x = limitedCurve (curve);
        // Checking the example: input(0.5, 0.25) = 0.375 / (0.25 + 0.5) = 0.5, recovering h.
        return quotientOr ((x + 1.0f) * u, 2.0f * std::abs (u) * x + (1.0f - x), u);
    }

    float dragValue (float valueAtPress, float dx, float dy, float width, float height)
    {
        const float halfDiagonal = std::sqrt (width * width + height * height) / 2.0f;
        // Only the sum dx + dy counts, so a drag along the other diagonal cancels out. For
        // example, in a 300×400 view the half-diagonal is 250, and a move of (177, 177) adds about
        // 1.
        return halfDiagonal > 0.0f ? valueAtPress + (dx + dy) * 0.7071f / halfDiagonal : valueAtPress;
    }
}

SimpleCurveView::SimpleCurveView()
{
    colour = juce::Colour (0xff00b8f8);
}

juce::Path SimpleCurveView::curvePath (float curve, float width, float height, bool bipolar)
{
    // Bipolar halves the vertical scale because 1 - s then spans 0..2 instead of 0..1.
    const float k = bipolar ? 0.5f : 1.0f;
    juce::Path path;
    path.startNewSubPath (0.0f, height);
    // The loop covers g from 0 to 0.99; the final lineTo ends the path at the top-right corner.
    for (int i = 0; i < 100; ++i)
    {
        const float g = (float) i / 100.0f;
        const float h = bipolar ? 2.0f * g - 1.0f : g;
        path.lineTo (width * g, height * k * (1.0f - SimpleCurve::output (curve, h)));
    }
    path.lineTo (width, 0.0f);
    return path;
}

juce::Point<float> SimpleCurveView::dotCentre (float curve, float u, float width, float height, bool bipolar)
{
    const float h = SimpleCurve::input (curve, u);
    if (bipolar)
        return { width * (h * 0.5f + 0.5f), height * (1.0f - (u * 0.5f + 0.5f)) };
    return { width * h, height * (1.0f - u) };
}

float SimpleCurveView::currentValue() const
{
    return HostParameterAccess::plainValue (curveParameter);
}

void SimpleCurveView::refresh (bool readsPublishedValues)
{
    // Published values are pulled only when the container has something bound; a change marks the
    // view dirty.
    if (readsPublishedValues && dotValues.isBound() && dotValues.pull())
        dirty = true;

    if (readsPublishedValues && publishedValue.isBound() && curveParameter != nullptr && publishedValue.pull())
    {
        // The engine publishes a proportion of the range, which is turned into a plain value so it
        // can be compared with the parameter.
        publishedPlainValue = HostParameterAccess::valueAtProportion (*curveParameter, publishedValue[0]);
        dirty = true;
    }

    // exchange clears the flag, so changes that pile up between ticks cause one repaint.
    if (dirty.exchange (false))
        repaint();
}

void SimpleCurveView::paintCurve (juce::Graphics& g, float curve, float alpha, bool emphasised)
{
    const float t = getScaledLineThickness();
    // Dimmed curves use a fixed faint alpha; otherwise alpha 0.5 gives 128.
    const auto shade = dimmed ? (juce::uint8) 26 : (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
    g.setColour (colour.withAlpha (shade));
    g.strokePath (curvePath (curve, (float) getWidth(), (float) getHeight(), bipolar),
                  { t * (emphasised && hovered ? 2.2f : 1.8f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

void SimpleCurveView::paint (juce::Graphics& g)
{
    const float value = currentValue();
    paintCurve (g, value, 0.5f, true);
    // The faint engine curve is drawn only where it differs from the edited value.
    if (publishedValue.isBound() && publishedPlainValue != value)
        paintCurve (g, publishedPlainValue, 0.2f, false);

    const float t = getScaledLineThickness();
    const auto w = (float) getWidth(), h = (float) getHeight();
    if (dotValues.isBound())
    {
        const float size = 5.0f * t;
        g.setColour (dimmed ? colour.withAlpha ((juce::uint8) 102) : colour);
        for (int i = 0; i < dotValues.size(); ++i)
        {
            const float u = dotValues[i];
            bool drawnAlready = false;
            for (int j = 0; j < i; ++j)
                drawnAlready = drawnAlready || dotValues[j] == u;
            // A level outside -1..1 or equal to an earlier one draws no dot, so dots are never
            // drawn twice.
            if (u < -1.0f || u > 1.0f || drawnAlready)
                continue;
            // Dots sit on the edited curve, not on the published one.
            g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (dotCentre (value, u, w, h, bipolar)));
        }
    }

    g.setColour (dimmed ? juce::Colours::white.withAlpha ((juce::uint8) 102) : juce::Colours::white);
    g.drawRect (getLocalBounds().toFloat(), 0.5f * t);
}

void SimpleCurveView::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    dirty = true;
}

void SimpleCurveView::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    dirty = true;
}

void SimpleCurveView::mouseDown (const juce::MouseEvent& event)
{
    // A right click opens no action or drag.
    if (event.mods.isRightButtonDown())
        return;
    HostParameterAccess::beginAction (state);
    drag.start();
    pressPosition = event.getPosition();
    // The drag is measured from the press, so values do not build up between drag events.
    valueAtPress = currentValue();
}

void SimpleCurveView::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    const auto moved = event.getPosition() - pressPosition;
    HostParameterAccess::assignWithinAction (
        curveParameter, SimpleCurve::dragValue (valueAtPress, (float) moved.x, (float) moved.y, (float) getWidth(), (float) getHeight()), drag);
}

void SimpleCurveView::mouseUp (const juce::MouseEvent&)
{
    drag.end();
}

void SimpleCurveView::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The reset is an undo step of its own; it comes after the second click's release, so
    // outside any drag.
    if (! event.mods.isRightButtonDown())
        HostParameterAccess::assign (state, curveParameter, defaultValue);
}

SimpleCurveContainer::SimpleCurveContainer (Parameter* curve, std::string containerName, ParameterUI* dot, Parameter* polarity)
    : UIContainer (curve, containerName), dotParameter (dot)
{
    refreshOnTimer = true;
    addAndMakeVisible (view);
    if (curve != nullptr)
        curveIdentifier = juce::String (curve->name);
    if (polarity == nullptr)
        return;
    polarityIdentifier = juce::String (polarity->name);
    polaritySelector = std::make_unique<RadioContainer> (polarity, std::move (containerName), std::vector<std::string>());
    polaritySelector->labelShown = false;
    polaritySelector->currentLabelHeight = 0.0f;
    polaritySelector->label.setVisible (false);
    addAndMakeVisible (*polaritySelector);
}

SimpleCurveContainer::~SimpleCurveContainer()
{
    // A null state means attach never ran, so no listener was added.
    if (state == nullptr)
        return;
    state->removeParameterListener (curveIdentifier, this);
    if (polaritySelector != nullptr)
        state->removeParameterListener (polarityIdentifier, this);
}

bool SimpleCurveContainer::isBipolar (float value)
{
    // For example, 0.4 rounds to 0 (unipolar) and 0.5 rounds to 1 (bipolar).
    return roundHalfAwayFromZero (value) != 0;
}

void SimpleCurveContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    state = &stateToUse;
    view.state = &stateToUse;
    stateToUse.addParameterListener (curveIdentifier, this);
    view.curveParameter = HostParameterAccess::find (&stateToUse, curveIdentifier);
    if (view.curveParameter != nullptr)
        view.defaultValue = HostParameterAccess::valueAtProportion (*view.curveParameter, view.curveParameter->getDefaultValue());
    view.publishedValue.bind (stateToUse, parameter);
    view.dotValues.bind (stateToUse, dotParameter, SimpleCurveView::dotCount);
    // Without anything bound, refresh skips pulling.
    showsDisplayValue = view.publishedValue.isBound() || view.dotValues.isBound();

    if (polaritySelector != nullptr)
    {
        polaritySelector->attach (stateToUse);
        stateToUse.addParameterListener (polarityIdentifier, this);
        if (const auto* polarity = HostParameterAccess::find (&stateToUse, polarityIdentifier))
            view.bipolar = isBipolar (HostParameterAccess::plainValue (polarity));
    }
    view.dirty = true;
}

void SimpleCurveContainer::parameterChanged (const juce::String& identifier, float value)
{
    // This callback can run on whichever thread sets the parameter, so it writes only the atomic
    // flags.
    if (polaritySelector != nullptr && identifier == polarityIdentifier)
        view.bipolar = isBipolar (value);
    else if (identifier != curveIdentifier)
        return;
    view.dirty = true;
}

void SimpleCurveContainer::refresh()
{
    view.refresh (showsDisplayValue);
    if (polaritySelector != nullptr)
        polaritySelector->refresh();
}

void SimpleCurveContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    view.colour = colour;
    view.dirty = true;
    if (polaritySelector != nullptr)
        polaritySelector->setAccentColour (colour);
}

void SimpleCurveContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view.dimmed = shouldBeDimmed;
    view.dirty = true;
    if (polaritySelector != nullptr)
        polaritySelector->setDimmed (shouldBeDimmed);
}

void SimpleCurveContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin(), top = getTopMargin() + currentLabelHeight;
    const float width = (float) getWidth() - left - getRightMargin();
    const float height = (float) getHeight() - currentLabelHeight - getTopMargin() - getBottomMargin();
    view.setBounds ((int) left, (int) top, (int) width, (int) height);
    if (polaritySelector == nullptr)
        return;
    // Each button takes a quarter of the view's height. For example, two buttons fill the bottom
    // half of the right fifth.
    const float selectorHeight = (float) polaritySelector->buttons.size() * 0.25f * height;
    polaritySelector->setBounds ((int) (left + 0.8f * width), (int) (top + height - selectorHeight), (int) (0.2f * width),
                                 (int) selectorHeight);
}
