/*
 * Draws the drive stage's transfer curve by running a ramp of 201 inputs through a private
 * Waveshaper, and turns mouse drags into changes of the offset and depth host parameters. The
 * container's attach looks up those two host parameters by descriptor name and stores the state
 * used for undo transactions. The container also forwards colour and dimming to the window and
 * sizes it inside its margins. In the window, xOf and yOf place -zoom..zoom across the full width
 * and height, and paint caches the grid path until the next resize.
 */
#include "gui/toolkit/WaveshaperViewContainer.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/UIScale.h"

WaveshaperWindow::WaveshaperWindow()
{
    shaper.rippleEnabled = true;
}

std::vector<float> WaveshaperWindow::curveValues (const std::vector<float>& inputs)
{
    std::vector<float> values (inputs);
    shaper.setAlgorithm (algorithm);
    // The transfer is rendered into the copy, so index i of the result belongs to input i and the
    // caller's vector is left as it was.
    shaper.renderTransfer (values.data(), (int) values.size(), strength, depth, period);
    return values;
}

float WaveshaperWindow::xOf (float input) const
{
    // With width 320 and zoom 1.6, input 1 lands at 160 + 320 / 3.2 = 260, so -1..1 fills the
    // middle 1/1.6 of the width.
    return (float) getWidth() / 2.0f + input * (float) getWidth() / (2.0f * zoom);
}

float WaveshaperWindow::yOf (float output) const
{
    // Screen y grows downwards, hence the minus: higher outputs are drawn higher.
    return (float) getHeight() / 2.0f - output * (float) getHeight() / (2.0f * zoom);
}

void WaveshaperWindow::resized()
{
    // Emptying the cached grid makes the next paint rebuild it at the new size.
    gridPath.clear();
}

void WaveshaperWindow::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The axes at 0 and the lines at -1 and 1 are built only when the cache is empty.
    if (gridPath.isEmpty())
    {
        for (float input : { 0.0f, -1.0f, 1.0f })
        {
            gridPath.startNewSubPath (xOf (input), 0.0f);
            gridPath.lineTo (xOf (input), height);
            gridPath.startNewSubPath (0.0f, yOf (input));
            gridPath.lineTo (width, yOf (input));
        }
    }
    g.setColour (juce::Colour (0xff808080));
    g.strokePath (gridPath, juce::PathStrokeType (getScaledHalfLineThickness()));

    // The offset line appears only after attach has found the first host parameter.
    if (firstParameter != nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawLine (0.0f, yOf (offset), width, yOf (offset), getScaledLineThickness());
    }

    std::vector<float> inputs;
    for (int i = -100; i <= 100; ++i)
        inputs.push_back ((float) i / (100.0f / zoom));
    const auto outputs = curveValues (inputs);
    juce::Path curve;
    // The curve is anchored at output -1 on the left edge and at output 1 on the right edge.
    curve.startNewSubPath (0.0f, yOf (-1.0f));
    for (size_t i = 0; i < inputs.size(); ++i)
        curve.lineTo (xOf (inputs[i]), yOf (outputs[i]));
    curve.lineTo (width, yOf (1.0f));
    g.setColour (dimmed ? colour.withAlpha ((juce::uint8) 0x66) : colour);
    g.strokePath (curve, { 1.5f * getScaledLineThickness(), juce::PathStrokeType::curved, juce::PathStrokeType::rounded });

    g.setColour (juce::Colours::white);
    g.drawRect (getLocalBounds().toFloat(), getScaledHalfLineThickness());
}

bool WaveshaperWindow::canDrag() const
{
    return firstParameter != nullptr && secondParameter != nullptr && getWidth() > 0 && getHeight() > 0;
}

void WaveshaperWindow::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // The transaction opens before the canDrag check, so it begins even when the window cannot
    // drag.
    if (state != nullptr && state->undoManager != nullptr)
        state->undoManager->beginNewTransaction();
    if (! canDrag())
        return;
    // The start values are captured once, and mouseDrag applies the total offset from the press
    // rather than per-event steps.
    drag.start();
    pressPosition = event.position;
    firstStartValue = HostParameterAssignment::plainValue (firstParameter);
    secondStartValue = HostParameterAssignment::plainValue (secondParameter);
}

void WaveshaperWindow::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || ! canDrag())
        return;
    const float unitHeight = (float) getHeight() / (2.0f * zoom);
    const float halfWidth = (float) getWidth() / zoom;
    // Every unitHeight pixels upwards adds 100 to the offset; with height 320 and zoom 1.6 that is
    // 100 pixels, so a 50-pixel upward drag adds 50.
    HostParameterAssignment::assignWithinTransaction (*firstParameter, firstStartValue - (event.position.y - pressPosition.y) / unitHeight * 100.0f, drag);
    // Every width / zoom pixels to the right adds 1 to depth; with width 320 and zoom 1.6 that is
    // 200 pixels.
    HostParameterAssignment::assignWithinTransaction (*secondParameter, secondStartValue + (event.position.x - pressPosition.x) / halfWidth, drag);
}

void WaveshaperWindow::mouseUp (const juce::MouseEvent&)
{
    drag.end();
}

WaveshaperViewContainer::WaveshaperViewContainer (ParameterBase* parameterToUse, std::string containerName, Parameter* offset, Parameter* depth)
    : UIContainer (parameterToUse, std::move (containerName))
{
    window.firstDescriptor = offset;
    window.secondDescriptor = depth;
    addAndMakeVisible (window);
}

void WaveshaperViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window.state = &state;
    // The state is stored first so undo transactions still open; without both descriptors the host
    // parameters stay null, so canDrag stays false and no offset line is drawn.
    if (window.firstDescriptor == nullptr || window.secondDescriptor == nullptr)
        return;
    window.firstParameter = state.getParameter (juce::String (window.firstDescriptor->name));
    window.secondParameter = state.getParameter (juce::String (window.secondDescriptor->name));
}

void WaveshaperViewContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    window.colour = colour;
}

void WaveshaperViewContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    window.dimmed = shouldBeDimmed;
}

void WaveshaperViewContainer::resized()
{
    UIContainer::resized();
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    // The window's bounds come from the four margins alone, truncated to whole pixels.
    window.setBounds ((int) left, (int) top, (int) ((float) getWidth() - left - right), (int) ((float) getHeight() - top - bottom));
}
