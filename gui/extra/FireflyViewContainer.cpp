#include "gui/extra/FireflyViewContainer.h"

#include "engine/core/NoteConversion.h"
#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Any difference counts, but two NaNs in a row are the same thing seen twice.
    bool differs (float a, float b) noexcept
    {
        return a != b && ! (std::isnan (a) && std::isnan (b));
    }

    // Wing values outside 0 to 1 (or not numbers) would turn the wings inside out.
    float wingValue (float published) noexcept
    {
        return std::isfinite (published) ? std::clamp (published, 0.0f, 1.0f) : 0.0f;
    }
}

juce::String noteNumberToName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Floor division, so the name and the octave agree below note 0 too (wide enough for
    // every int).
    const long long n = note;
    const long long octave = n >= 0 ? n / 12 : -((11 - n) / 12);
    const auto withinOctave = static_cast<std::size_t> (n - 12 * octave);
    return juce::String (names[withinOctave]) + juce::String (static_cast<juce::int64> (octave - 1));
}

juce::String describeFrequency (float hertz)
{
    const float note = frequencyToNote (hertz);
    if (! std::isfinite (note))
        return {};
    const float nearest = std::round (note);
    const float deviation = note - nearest;
    // A deviation shown as zero is written without a sign, never as "-0.00".
    const float shown = std::round (deviation * 100.0f) / 100.0f;
    const juce::String deviationText = (deviation > 0.0f ? "+" : "") + juce::String (shown == 0.0f ? 0.0f : shown, 2);
    return noteNumberToName (static_cast<int> (nearest)) + "\n" + deviationText + "\n" + juce::String (hertz, 1) + "Hz";
}

FireflyViewContainer::FireflyViewContainer (ParameterUI* descriptor, std::string containerName)
    : UIContainer (descriptor, std::move (containerName))
{
    for (auto* text : labels)
        addAndMakeVisible (*text);
    leftLabel.setColour (juce::Label::textColourId, juce::Colour (0xff54bd61));
    rightLabel.setColour (juce::Label::textColourId, juce::Colour (0xff00b8f8));
    leftLabel.setJustificationType (juce::Justification::left);
    rightLabel.setJustificationType (juce::Justification::right);
    for (int i = 0; i < 4; ++i)
    {
        wings.push_back (std::make_unique<FireflyWing> (i));
        addAndMakeVisible (*wings.back());
    }
    font = juce::Font (getEmbeddedTypeface());
    refreshOnTimer = true;
}

void FireflyViewContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    displayValues.bind (state, parameter);
}

void FireflyViewContainer::refresh()
{
    bool wingsMoved = false;
    if (displayValues.isBound())
    {
        updateLabels();
        const float upper = wingValue (displayValues.read (0));
        const float lower = wingValue (displayValues.read (1));
        wingsMoved = upper != upperValue || lower != lowerValue;
        upperValue = upper;
        lowerValue = lower;
    }

    if (highlight != lastHighlight || wingsMoved)
    {
        lastHighlight = highlight;
        repaint();
    }
}

void FireflyViewContainer::updateLabels()
{
    for (std::size_t side = 0; side < 2; ++side)
    {
        const float hertz = displayValues.read (2 + static_cast<int> (side));
        if (! differs (hertz, lastFrequencies[side]))
            continue;
        lastFrequencies[side] = hertz;
        labels[side]->setText (describeFrequency (hertz), juce::dontSendNotification);
    }
}

void FireflyViewContainer::resized()
{
    UIContainer::resized();
    const float h = 0.18f * static_cast<float> (getParentHeight());
    const int quarter = getWidth() / 4;
    const int top = static_cast<int> (static_cast<float> (getHeight()) - h);
    leftLabel.setBounds (0, top, quarter, static_cast<int> (h));
    rightLabel.setBounds (3 * getWidth() / 4, top, quarter, static_cast<int> (h));
    font.setHeight (0.3f * h);
    for (auto* text : labels)
        text->setFont (font);
}

void FireflyViewContainer::placeWings()
{
    const float q = static_cast<float> (getWidth()) * 0.25f;
    const auto place = [&] (FireflyWing& wing, float left, float right, float value) {
        wing.setBounds (juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (left), 0, static_cast<int> (right), getHeight()));
        wing.value = value;
        wing.highlight = highlight;
    };
    // The left wings end on the pixel 2q - 1, so they meet the right wings at the centre line.
    place (*wings[0], q * (1.0f + upperValue), 2.0f * q, upperValue);
    place (*wings[1], 2.0f * q, 2.0f * q + q * (1.0f - upperValue), upperValue);
    place (*wings[2], q * (1.0f + lowerValue), 2.0f * q, lowerValue);
    place (*wings[3], 2.0f * q, 2.0f * q + q * (1.0f - lowerValue), lowerValue);
}

void FireflyViewContainer::paint (juce::Graphics& g)
{
    // Placing children from paint is how the wings follow the values without a layout pass.
    placeWings();
    UIContainer::paint (g);
}
