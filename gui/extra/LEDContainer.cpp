/*
 * LEDView keeps one brightness level per lamp, fed from the descriptor's published values. On each
 * timer tick the container calls update and repaints only if some level moved. setCount resets the
 * levels and, once bound, binds again with the new count, so bind and setCount may come in either
 * order.
 */
#include "gui/extra/LEDContainer.h"

#include "gui/extra/Rounding.h"

#include <algorithm>
#include <cmath>

LEDView::LEDView()
{
    // One lamp until the owner sets another count.
    setCount (1);
}

void LEDView::bind (juce::AudioProcessorValueTreeState& state, const ParameterBase* descriptor)
{
    boundState = &state;
    boundDescriptor = descriptor;
    values.bind (state, descriptor, count);
}

void LEDView::setCount (int newCount)
{
    count = std::max (0, newCount);
    // Resizing discards every earlier level; all lamps start dark.
    levels.assign ((size_t) count, 0.0f);
    if (boundState != nullptr)
        values.bind (*boundState, boundDescriptor, count);
}

float LEDView::decayed (float level)
{
    // High levels fall slowly and low ones fast: 1 drops to 1 - 0.2 × 0.6 = 0.88, while 0.5 would
    // drop by 0.6825 and is held at 0.
    return std::max (level - (1.2f - std::pow (level, 4.0f)) * 0.6f, 0.0f);
}

juce::uint8 LEDView::alphaFor (float level)
{
    // Level 0 still gives 0.4 (alpha 102), and level 1 gives 1.0 (alpha 255).
    const float alpha = juce::jlimit (0.0f, 1.0f, level * 0.6f + 0.4f);
    // A non-finite level draws fully transparent.
    return (juce::uint8) roundHalfAwayFromZero (std::isfinite (alpha) ? alpha * 255.0f : 0.0f);
}

bool LEDView::update()
{
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        auto& level = levels[(size_t) i];
        // values[i] still holds what the previous pull took, because pull runs after this loop;
        // comparing the two detects a fresh value.
        const float now = values.readLive (i);
        if (! decay)
        {
            // Without decay the lamp mirrors the live value and reports a change only when it
            // differs.
            changed = changed || level != now;
            level = now;
        }
        else if (now > 0.0f && now != values[i])
        {
            level = now;
            changed = true;
        }
        else if (level > 0.0f)
        {
            // A repeated or non-positive value lets the lamp keep fading until it reaches 0.
            level = decayed (level);
            changed = true;
        }
    }
    // Taken only after every lamp has compared, so the next tick compares against this tick's
    // values.
    values.pull();
    return changed;
}

void LEDView::paint (juce::Graphics& g)
{
    if (count <= 0)
        return;
    const auto width = (float) getWidth();
    const float pitch = (float) getHeight() / (float) count;
    // The lamps stack at even pitch, their size limited by 60% of the width; height 100, count 4
    // and width 20 give pitch 25 and diameter 12.
    const float diameter = std::min (width * 0.6f, pitch);
    for (int i = 0; i < count; ++i)
    {
        g.setColour (colour.withAlpha (alphaFor (levels[(size_t) i])));
        g.fillEllipse ((width - diameter) * 0.5f, (float) i * pitch + (pitch - diameter) * 0.5f, diameter, diameter);
    }
}

LEDContainer::LEDContainer (ParameterUI* parameterToUse, std::string containerName)
    : UIContainer (parameterToUse, std::move (containerName))
{
    // Asks the owner's timer to call refresh, which is where the lamps advance.
    refreshOnTimer = true;
    addAndMakeVisible (view);
}

void LEDContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    view.bind (state, parameter);
}

void LEDContainer::refresh()
{
    if (view.update())
        view.repaint();
}

void LEDContainer::resized()
{
    UIContainer::resized();
    view.setBounds (getContentArea());
}

void LEDContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    // The lamps take the accent colour directly and repaint at once.
    view.colour = colour;
    view.repaint();
}
