/*
 * Draws the value lines and step separators over the steps, and turns left-button presses and
 * drags into step edits. A press opens an undo transaction and a drag gesture, and records whether
 * it began in the footer strip and on which step. applyDrag then either sets the value of the step
 * under the pointer or copies the pressed step's kind onto it. mouseUp cycles the kind on a footer
 * click and ends the gesture. Each edit writes the step's atomics, flags it dirty for the
 * container's refresh and assigns the host parameter.
 */
#include "gui/toolkit/CurveSequencerGrid.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/UIScale.h"

#include <cmath>

namespace
{
    std::vector<CurveSequencerGridLabel> defaultLines()
    {
        return { { 1.0f, "1" }, { 0.75f, "3/4" }, { 0.6666667f, "2/3" }, { 0.5f, "1/2" }, { 0.33333334f, "1/3" }, { 0.25f, "1/4" }, { 0.0f, "0" } };
    }

    juce::Colour lineColour (float opacity, bool dimmed)
    {
        // An opacity of 0.4 gives alpha 82 of 255; dimmed lines use one fixed faint alpha whatever
        // their opacity.
        return juce::Colours::white.withAlpha ((juce::uint8) (dimmed ? 0x1a : juce::roundToInt (opacity * 0.8f * 255.0f)));
    }
}

CurveSequencerGrid::CurveSequencerGrid()
    : gridLines (defaultLines()),
      labelFont (getUIFont())
{
    for (const auto& line : gridLines)
    {
        addLineLabel();
        lineLabels.back()->setText (line.text, juce::dontSendNotification);
    }
}

void CurveSequencerGrid::addLineLabel()
{
    auto label = std::make_unique<juce::Label>();
    label->setFont (labelFont);
    label->setJustificationType (juce::Justification::right);
    label->setInterceptsMouseClicks (false, false);
    addChildComponent (*label);
    lineLabels.push_back (std::move (label));
}

void CurveSequencerGrid::setGridLabels (std::vector<CurveSequencerGridLabel> lines)
{
    gridLines = std::move (lines);
    for (auto& label : lineLabels)
    {
        label->setText ({}, juce::dontSendNotification);
        label->setVisible (false);
    }
    // The label pool only grows. Labels beyond the new line count keep empty text and stay hidden,
    // and paint shows the ones whose lines fall inside the curve area.
    while (lineLabels.size() < gridLines.size())
        addLineLabel();
    singlePath = ! gridLines.empty();
    for (const auto& line : gridLines)
        singlePath = singlePath && line.opacity == gridLines.front().opacity;
    for (size_t k = 0; k < gridLines.size(); ++k)
        lineLabels[k]->setText (gridLines[k].text, juce::dontSendNotification);
    repaint();
}

int CurveSequencerGrid::stepIndexAt (float x) const
{
    const int count = juce::jmax (1, stepCount);
    const float width = (float) getWidth();
    if (width <= 0.0f || ! std::isfinite (x))
        return 0;
    // With width 160 and 16 steps, x 25 gives floor(2.5) = 2. Positions outside the grid clamp to
    // the first or last step, and zero width or a non-finite x gives step 0.
    return (int) juce::jlimit (0.0f, (float) (count - 1), std::floor (x / width * (float) count));
}

float CurveSequencerGrid::snappedValue (float value) const
{
    // Starting at distance 1 means that when no line is closer than 1, the result is 1. Each line
    // is spread around snapCentre by snapScale, the same mapping lineY draws with: centre 1 and
    // scale 2 turn a line at 0.5 into 0.75.
    float nearest = 1.0f, distance = 1.0f;
    for (const auto& line : gridLines)
    {
        const float lineValue = (line.position - snapCentre) / juce::jmax (0.01f, snapScale) + snapCentre;
        if (std::abs (lineValue - value) < distance)
        {
            distance = std::abs (lineValue - value);
            nearest = lineValue;
        }
    }
    return nearest;
}

float CurveSequencerGrid::lineY (float position, float height) const
{
    // With centre 1 and scale 1 this is (1 − position) × height, so 1 is the top and 0 is the
    // curve area's bottom. Centre 1 and scale 2 put the 0.5 line at a quarter of the height, where
    // a value of 0.75 is drawn.
    return (snapCentre - position) * height / juce::jmax (0.01f, snapScale) + (1.0f - snapCentre) * height;
}

CurveSequencerStep* CurveSequencerGrid::stepAt (int k) const
{
    return k >= 0 && k < (int) steps.size() ? steps[(size_t) k] : nullptr;
}

void CurveSequencerGrid::paint (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = curveArea * (float) getHeight();
    const float fontHeight = labelFont.getHeight();
    juce::Path shared;
    for (size_t k = 0; k < gridLines.size(); ++k)
    {
        const auto& line = gridLines[k];
        auto& label = *lineLabels[k];
        const float y = lineY (line.position, height);
        // Lines pushed below the curve area by the scaling are neither drawn nor labelled.
        if (y > height)
        {
            label.setVisible (false);
            continue;
        }
        juce::Path segment;
        segment.startNewSubPath (0.0f, y);
        segment.lineTo (width, y);
        if (singlePath)
            shared.addPath (segment);
        else
        {
            g.setColour (lineColour (line.opacity, dimmed));
            g.strokePath (segment, juce::PathStrokeType (0.5f));
        }
        label.setBounds (0, (int) (line.labelBelowLine ? y : y - 1.5f * fontHeight), getWidth(), (int) (2.0f * fontHeight));
        label.setVisible (true);
    }
    if (singlePath)
    {
        g.setColour (lineColour (gridLines.front().opacity, dimmed));
        g.strokePath (shared, juce::PathStrokeType (0.5f));
    }

    juce::Path separators;
    const int count = juce::jmax (1, stepCount);
    // Separators run the full height, footer included, at each step's left edge. The frame drawn
    // below covers the right edge, and one horizontal line marks the curve area's bottom.
    for (int i = 0; i < count; ++i)
    {
        const float x = (float) i * width / (float) count;
        separators.startNewSubPath (x, 0.0f);
        separators.lineTo (x, (float) getHeight());
    }
    separators.startNewSubPath (0.0f, height);
    separators.lineTo (width, height);
    const float thickness = getScaledHalfLineThickness();
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (dimmed ? 0x66 : 0xff)));
    g.strokePath (separators, juce::PathStrokeType (thickness));
    g.drawRect (getLocalBounds().toFloat(), thickness);
}

void CurveSequencerGrid::resized()
{
    labelFont.setHeight (0.06f * (float) getHeight());
    for (auto& label : lineLabels)
    {
        if (label->getFont() != labelFont)
        {
            label->setFont (labelFont);
            label->repaint();
        }
    }
}

void CurveSequencerGrid::assign (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter != nullptr)
        HostParameterAssignment::assignWithinTransaction (*parameter, plainValue, drag);
}

void CurveSequencerGrid::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;
    // One transaction per press groups every parameter a drag changes into a single undo step.
    if (state != nullptr && state->undoManager != nullptr)
        state->undoManager->beginNewTransaction();
    drag.start();
    // Where the press began decides, for the whole drag, whether it edits values or kinds.
    pressInFooter = event.position.y > curveArea * (float) getHeight();
    pressStep = stepIndexAt (event.position.x);
    applyDrag (event.position);
}

void CurveSequencerGrid::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        applyDrag (event.position);
}

void CurveSequencerGrid::applyDrag (juce::Point<float> position)
{
    const int k = stepIndexAt (position.x);
    auto* step = stepAt (k);
    if (step == nullptr)
        return;

    if (pressInFooter)
    {
        auto* pressed = stepAt (pressStep);
        // The kind is copied only onto other steps that have a kind; the pressed step itself
        // changes on release.
        if (k == pressStep || pressed == nullptr || step->kindRange == nullptr)
            return;
        const int kind = pressed->curveKind.load();
        step->curveKind = step->footer.curveKind = kind;
        step->dirty = true;
        assign (step->kindParameter, (float) kind);
        return;
    }

    const float height = curveArea * (float) getHeight();
    if (height <= 0.0f)
        return;
    // This is the pointer's height within the curve area, 0 at its bottom and 1 at its top: height
    // 100 and y 25 give 0.75. Scaled lines may lie outside 0..1, hence the second clamp after
    // snapping.
    float v = juce::jlimit (0.0f, 1.0f, (height - position.y) / height);
    if (snapToLines)
        v = juce::jlimit (0.0f, 1.0f, snappedValue (v));
    step->value = v;
    step->dirty = true;
    assign (step->valueParameter, step->plainValueOf (v));
}

void CurveSequencerGrid::mouseUp (const juce::MouseEvent& event)
{
    // Even a release reported as the right button's (pressed during a left drag) ends the
    // gestures the left press began.
    const juce::ScopeGuard endDrag { [this] { drag.end(); } };
    if (event.mods.isRightButtonDown())
        return;
    auto* pressed = stepAt (pressStep);
    if (pressInFooter && pressed != nullptr && pressed->kindRange != nullptr && stepIndexAt (event.position.x) == pressStep)
    {
        // A click is a release over the pressed footer's own step. Kinds cycle from 0 to 4 and
        // back to 0, and any value outside that range restarts at 0. Releasing over another step
        // leaves the pressed step's kind as it was.
        const int next = pressed->curveKind.load() + 1;
        const int kind = next > 4 || next < 0 ? 0 : next;
        pressed->curveKind = pressed->footer.curveKind = kind;
        pressed->dirty = true;
        assign (pressed->kindParameter, (float) kind);
    }
    pressInFooter = false;
}
