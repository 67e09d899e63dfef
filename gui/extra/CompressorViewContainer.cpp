/*
 * Draws a compressor's transfer curve from values the engine publishes and lets a left drag edit
 * two host parameters. The container binds the window to the state in attach. On each timer
 * refresh it pulls the published values and reads both parameters, and it repaints only when
 * something differs from the last drawing. A press records the starting proportions and opens one
 * action and drag gesture; each drag step recomputes both values from the press; the release ends
 * the gesture.
 */
#include "gui/extra/CompressorViewContainer.h"

#include "gui/extra/CompressorCurves.h"
#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/ValueEntries.h"
#include "gui/toolkit/UIScale.h"

void CompressorWindow::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    // makeUp is read past level in the published order; level drives only the fill.
    const CompressorCurves::SingleCurve curve { published[threshold], published[slope], published[knee], published[makeUp] };
    const CompressorCurves::Look look { colour, juce::Colours::white, colour.withAlpha ((juce::uint8) 51), getScaledLineThickness() };
    CompressorCurves::paintTransferView (g, CompressorCurves::singleTransferCurve (curve, width, height),
                                         CompressorCurves::singleFillFraction (published[level]), look, width, height);
}

void CompressorWindow::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // The action is begun before the gesture starts, so the writes of the whole drag follow it.
    HostParameterAccess::beginAction (state);
    drag.start();
    pressPosition = event.getPosition();
    // A missing parameter keeps the start from the previous press, which is 0 and 1 before any
    // press.
    if (firstParameter != nullptr)
        firstStart = HostParameterAccess::proportionOf (*firstParameter, HostParameterAccess::plainValue (firstParameter));
    if (secondParameter != nullptr)
        secondStart = HostParameterAccess::proportionOf (*secondParameter, HostParameterAccess::plainValue (secondParameter));
}

void CompressorWindow::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // Values are derived from the press point and the start proportions, never from the previous
    // step. Dragging back to the press point therefore restores the start values.
    const auto [first, second] = CompressorCurves::diagonalDrag (pressPosition, event.getPosition(), (float) getWidth(),
                                                                 (float) getHeight(), firstStart, secondStart);
    if (firstParameter != nullptr)
        HostParameterAccess::assignWithinAction (firstParameter, HostParameterAccess::valueAtProportion (*firstParameter, first), drag);
    if (secondParameter != nullptr)
        HostParameterAccess::assignWithinAction (secondParameter, HostParameterAccess::valueAtProportion (*secondParameter, second), drag);
}

void CompressorWindow::mouseUp (const juce::MouseEvent&)
{
    drag.end();
}

CompressorViewContainer::CompressorViewContainer (ParameterUI* descriptor, std::string containerName, Parameter* first, Parameter* second)
    : UIContainer (descriptor, std::move (containerName)), firstParameter (first), secondParameter (second)
{
    // Asks for the periodic refresh calls that keep the curve following the engine.
    refreshOnTimer = true;
    addAndMakeVisible (window);
}

void CompressorViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    window.state = &state;
    window.published.bind (state, parameter, CompressorWindow::publishedCount);
    window.firstParameter = HostParameterAccess::find (&state, firstParameter);
    window.secondParameter = HostParameterAccess::find (&state, secondParameter);
}

void CompressorViewContainer::refresh()
{
    // The pull runs on every tick, before the comparison. drawnParameters starts with NaN, which
    // equals nothing, so the first refresh always repaints.
    const bool publishedChanged = window.published.pull();
    const std::pair parameters { HostParameterAccess::plainValue (window.firstParameter),
                                 HostParameterAccess::plainValue (window.secondParameter) };
    if (publishedChanged || parameters != drawnParameters)
    {
        drawnParameters = parameters;
        window.repaint();
    }
}

void CompressorViewContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    window.colour = colour;
    window.repaint();
}

void CompressorViewContainer::resized()
{
    UIContainer::resized();
    window.setBounds (getContentArea());
}

void CompressorViewContainer::mouseDown (const juce::MouseEvent& event)
{
    ValueEntries::showOnRightPress (*this, event, { firstParameter, secondParameter });
}
