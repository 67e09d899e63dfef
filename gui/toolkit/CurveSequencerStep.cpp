/*
 * Draws one sequencer step and keeps it matched to up to two host parameters: its value and,
 * optionally, its curve kind. attach looks both up, reads their current values and listens for
 * changes. parameterChanged and the grid's edits write only the atomic value, curveKind and dirty
 * fields. The container's timer-driven refresh then repaints from those fields and advances the
 * highlight flash. paint draws a curve from the step value to endValue, which the container sets
 * from the following step, shaped by the kind; the footer draws an icon for the same kind.
 */
#include "gui/toolkit/CurveSequencerStep.h"

#include "gui/toolkit/UIScale.h"

#include <cmath>

namespace
{
    // The eased share at t (0..1): a half cosine from 0 to 1.
    float eased (float t) { return std::sin (juce::MathConstants<float>::pi * t - juce::MathConstants<float>::halfPi) * 0.5f + 0.5f; }

    void addHalfCircle (juce::Path& path, float x, float y, float radius, float fromAngle, float toAngle)
    {
        path.addCentredArc (x, y, radius, radius, 0.0f, fromAngle, toAngle, true);
    }
}

juce::Path CurveSequencerStepFooter::createIcon (int kind, float width, float height)
{
    const float pi = juce::MathConstants<float>::pi;
    // b and e are the quarter and three-quarter heights, and h is their middle; the icon is q
    // wide, between l and m. A 40 by 20 footer gives b 5, e 15, q 15, r 3, l 12.5 and m 27.5.
    const float b = height / 4.0f, e = height - b, h = (b + e) / 2.0f;
    const float q = juce::jmin ((e - b) * 1.5f, width / 2.0f), r = q / 5.0f;
    const float l = (width - q) / 2.0f, m = l + q;

    juce::Path icon;
    switch (kind)
    {
        // Kind 0 is a raised flat top, 2 a line rising to the top and 3 a line falling from it.
        // Kinds 1 and 4 have circles at both ends, and 4 follows the eased curve between them.
        // Unknown kinds draw nothing.
        case 0:
            icon.startNewSubPath (l, e);
            icon.lineTo (l, b);
            icon.lineTo (m, b);
            icon.lineTo (m, e);
            break;
        case 1:
            addHalfCircle (icon, l, h, r, 0.0f, -pi);
            addHalfCircle (icon, m, h, r, pi, 0.0f);
            icon.startNewSubPath (m, h);
            icon.lineTo (l, h);
            break;
        case 2:
            icon.startNewSubPath (l, e);
            icon.lineTo (m, b);
            break;
        case 3:
            icon.startNewSubPath (l, b);
            icon.lineTo (m, e);
            break;
        case 4:
            addHalfCircle (icon, l, e, r, 0.0f, -pi);
            addHalfCircle (icon, m, b, r, pi, 0.0f);
            icon.startNewSubPath (l, e);
            for (int i = 0; i <= 10; ++i)
                icon.lineTo (l + (m - l) * (float) i / 10.0f, e + (b - e) * eased ((float) i / 10.0f));
            icon.lineTo (m, b);
            break;
        default:
            break;
    }
    return icon;
}

void CurveSequencerStepFooter::paint (juce::Graphics& g)
{
    g.setColour (dimmed ? colour.withAlpha ((juce::uint8) 0x33) : colour);
    g.fillAll();
    g.setColour (juce::Colour (dimmed ? 0x66ffffffu : 0xffffffffu));
    g.strokePath (createIcon (curveKind.load(), (float) getWidth(), (float) getHeight()),
                  juce::PathStrokeType (getScaledLineThickness()));
}

CurveSequencerStep::Range::Range (const Parameter* descriptor)
{
    if (descriptor == nullptr)
        return;
    minimum = descriptor->minimum;
    maximum = descriptor->maximum;
    identifier = descriptor->name;
}

CurveSequencerStep::CurveSequencerStep (int indexToUse, Parameter* valueDescriptorToUse, Parameter* kindDescriptorToUse)
    : index (indexToUse),
      valueRange (valueDescriptorToUse),
      kindRange (kindDescriptorToUse != nullptr ? std::make_unique<Range> (kindDescriptorToUse) : nullptr),
      valueDescriptor (valueDescriptorToUse),
      kindDescriptor (kindDescriptorToUse),
      valueIdentifier (valueRange.identifier),
      kindIdentifier (kindRange != nullptr ? juce::String (kindRange->identifier) : juce::String())
{
    addAndMakeVisible (footer);
}

CurveSequencerStep::~CurveSequencerStep()
{
    if (state == nullptr)
        return;
    if (valueParameter != nullptr)
        state->removeParameterListener (valueIdentifier, this);
    if (kindParameter != nullptr)
        state->removeParameterListener (kindIdentifier, this);
}

void CurveSequencerStep::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    state = &stateToUse;
    valueParameter = valueIdentifier.isEmpty() ? nullptr : stateToUse.getParameter (valueIdentifier);
    kindParameter = kindIdentifier.isEmpty() ? nullptr : stateToUse.getParameter (kindIdentifier);
    if (valueParameter != nullptr)
    {
        stateToUse.addParameterListener (valueIdentifier, this);
        // The host's normalised value becomes a plain value, and then 0..1 by this step's own
        // descriptor range, not the parameter's range.
        value = stepValueOf (valueParameter->convertFrom0to1 (valueParameter->getValue()));
    }
    if (kindParameter != nullptr)
    {
        stateToUse.addParameterListener (kindIdentifier, this);
        curveKind = footer.curveKind = juce::roundToInt (kindParameter->convertFrom0to1 (kindParameter->getValue()));
    }
    // Marking the step dirty makes the next refresh repaint it and pass its value to the previous
    // step's curve end.
    dirty = true;
}

std::pair<float, float> CurveSequencerStep::curveEnds (int kind, float stepValue, float nextValue)
{
    // Kind 3 at 0.4 starts at 1 and ends at 0.4; kinds 1 and 4 end at the next step's value, and
    // any unknown kind stays flat.
    switch (kind)
    {
        case 1:
        case 4: return { stepValue, nextValue };
        case 2: return { stepValue, 1.0f };
        case 3: return { 1.0f, stepValue };
        default: return { stepValue, stepValue };
    }
}

float CurveSequencerStep::plainValueOf (float stepValue) const
{
    // A range of −12 to 12 maps 0.75 to 6; stepValueOf maps 6 back to 18 / 24 = 0.75. An empty
    // range or a non-finite value gives 0 there.
    return valueRange.minimum + (valueRange.maximum - valueRange.minimum) * stepValue;
}

float CurveSequencerStep::stepValueOf (float plainValue) const
{
    const float span = valueRange.maximum - valueRange.minimum;
    if (span == 0.0f || ! std::isfinite (plainValue))
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (plainValue - valueRange.minimum) / span);
}

void CurveSequencerStep::parameterChanged (const juce::String& identifier, float newValue)
{
    // Only the atomic fields and the dirty flag are written here; drawing waits for the
    // container's refresh. Non-finite values and other identifiers change nothing.
    if (! std::isfinite (newValue))
        return;
    if (identifier == valueIdentifier)
        value = stepValueOf (newValue);
    else if (identifier == kindIdentifier)
        curveKind = footer.curveKind = juce::roundToInt (newValue);
    else
        return;
    dirty = true;
}

void CurveSequencerStep::startHighlight (float length)
{
    // A step reached again while it still fades flashes again from the start.
    highlightLength = length;
    highlightCount = 0;
    highlightActive = true;
}

void CurveSequencerStep::advanceHighlight()
{
    // A length that is not a positive number makes no flash at all.
    const bool usable = std::isfinite (highlightLength) && highlightLength > 0.0f;
    const float remaining = highlightLength - (float) highlightCount;
    // The level falls from 0.8 by 0.8 / length per call. Length 4 gives 0.8, 0.6, 0.4, 0.2 and 0
    // on five calls, and the sixth finds remaining below 0 and ends the flash.
    highlightLevel = usable ? juce::jlimit (0.0f, 0.8f, remaining * 0.8f / highlightLength) : 0.0f;
    if (! usable || remaining < 0.0f)
    {
        highlightLevel = 0.0f;
        highlightActive = false;
        highlightCount = 0;
    }
    else
    {
        ++highlightCount;
    }
}

void CurveSequencerStep::resized()
{
    const float height = (float) getHeight();
    // The footer takes the share below curveArea: height 100 and 0.88 put it at 88, 12 tall. A
    // curveArea of 1 leaves it no height.
    footer.setBounds (0, (int) (curveArea * height), getWidth(), (int) ((1.0f - curveArea) * height));
}

void CurveSequencerStep::paint (juce::Graphics& g)
{
    const float width = (float) getWidth(), height = curveArea * (float) getHeight();
    const float stepValue = value.load();
    auto y = [height] (float v) { return (1.0f - v) * height; };
    const auto [start, end] = curveEnds (curveKind.load(), stepValue, endValue);

    juce::Path curve;
    curve.startNewSubPath (0.0f, y (start));
    if (curveKind.load() == 4)
    {
        // Kind 4 follows the eased share between start and end in 21 points; other kinds are a
        // straight line.
        for (int i = 0; i <= 20; ++i)
        {
            const float t = (float) i / 20.0f, s = eased (t);
            curve.lineTo (t * width, ((1.0f - s) * (1.0f - start) + s * (1.0f - end)) * height);
        }
    }
    curve.lineTo (width, y (end));
    g.setColour (dimmed ? colour.withAlpha ((juce::uint8) 0x33) : colour);
    g.strokePath (curve, juce::PathStrokeType (1.5f * getScaledLineThickness()));

    // The stroked curve is then closed down to the baseLevel line, so the area under it can be
    // filled with a gradient from mid-height to the curve area's bottom.
    curve.lineTo (width, y (baseLevel));
    curve.lineTo (0.0f, y (baseLevel));
    curve.closeSubPath();
    const auto top = colour.withAlpha ((juce::uint8) (dimmed ? 0x33 : 0x80));
    const auto bottom = colour.withAlpha ((juce::uint8) (dimmed ? 0x0d : 0x33));
    g.setGradientFill (juce::ColourGradient (top, 0.0f, height / 2.0f, bottom, 0.0f, height, false));
    g.fillPath (curve);

    if (highlightLevel > 0.0f)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (highlightLevel * 255.0f)));

    // Dimmed steps show no bar. The bar, centred on the step value, is randomness × height long:
    // randomness 0.5 in an 88-pixel curve area reaches 22 pixels each way.
    if (dimmed)
        return;
    const float halfBar = height * randomness * 0.5f;
    juce::Path bar;
    bar.startNewSubPath (width / 2.0f, y (stepValue) + halfBar);
    bar.lineTo (width / 2.0f, y (stepValue) - halfBar);
    g.setColour (colour.brighter (0.3f).withAlpha ((juce::uint8) 0xb2));
    g.strokePath (bar, juce::PathStrokeType (8.0f * getScaledLineThickness(), juce::PathStrokeType::curved,
                                             juce::PathStrokeType::rounded));
}
