/*
 * Shows a choice parameter as one radio toggle per choice and keeps the toggles and the host value
 * in step both ways. Labels come from the caller or, failing that, from the parameter's indexText
 * over its whole-number range. A host value (onValueArrived) only stores an index and raises a
 * flag, and the timer-driven refresh later consumes the flag and switches the toggle on. A click
 * goes the other way: choose maps the pressed index back to a value and assigns it through
 * HostParameterAssignment with the state's undo manager.
 */
#include "gui/toolkit/RadioContainer.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/UIScale.h"

#include <cmath>

RadioContainer::RadioContainer (Parameter* parameterToUse, std::string containerName, std::vector<std::string> labels)
    : ParameterListenerContainer (parameterToUse, std::move (containerName))
{
    followStyle (lookAndFeel);
    // Host values are only applied in refresh, so refresh has to run on every timer tick.
    refreshOnTimer = true;

    std::vector<juce::String> texts;
    if (! labels.empty())
        texts.assign (labels.begin(), labels.end());
    else if (parameterToUse != nullptr && parameterToUse->indexText != nullptr)
        for (int i = (int) parameterToUse->minimum; (float) i <= parameterToUse->maximum; ++i)
            texts.push_back (parameterToUse->indexText (i));

    for (size_t i = 0; i < texts.size(); ++i)
    {
        auto button = std::make_unique<juce::ToggleButton> (texts[i]);
        button->setLookAndFeel (&lookAndFeel);
        // Every toggle shares group 1, so switching one on switches its siblings off.
        button->setRadioGroupId (1);
        // The index is captured by value; the container's this outlives the buttons because it
        // owns them.
        button->onClick = [this, i] { choose ((int) i); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

RadioContainer::~RadioContainer()
{
    detach();
    // Releases each button from the look-and-feel member before that member is destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

int RadioContainer::indexForValue (float value) const
{
    // Returns -1 for a non-finite value, which refresh ignores, so the current selection stays.
    if (! std::isfinite (value))
        return -1;
    const auto count = (float) buttons.size();
    // With 4 buttons on the unit range, 0.4 gives round(1.2) = 1; otherwise 2.7 truncates to 2.
    const float index = mapsToUnitRange ? std::round (value * (count - 1.0f)) : std::trunc (value);
    // count itself is outside the buttons as well, and refresh ignores it just like -1.
    return (int) juce::jlimit (-1.0f, count, index);
}

float RadioContainer::valueForIndex (int index) const
{
    if (! mapsToUnitRange)
        return (float) index;
    // With 4 buttons, index 2 gives 2/3. A single button gives 0, which avoids dividing by zero.
    return buttons.size() > 1 ? (float) index / (float) (buttons.size() - 1) : 0.0f;
}

void RadioContainer::onValueArrived (float value)
{
    selectedIndex = indexForValue (value);
    pendingUpdate = true;
}

void RadioContainer::refresh()
{
    // exchange reads and clears the flag in one step, so a value that arrives during this refresh
    // raises the flag again for the next tick.
    if (! pendingUpdate.exchange (false))
        return;
    const int index = selectedIndex.load();
    if (index >= 0 && index < (int) buttons.size())
        buttons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
}

void RadioContainer::choose (int index)
{
    // The group also reports the buttons it turned off: only the one now on assigns, however
    // it was pressed (pointer, keyboard or accessibility).
    if (! buttons[(size_t) index]->getToggleState() || hostParameter == nullptr)
        return;
    HostParameterAssignment::assign (*hostParameter, valueForIndex (index), state->undoManager);
}



void RadioContainer::resized()
{
    // The base sets currentLabelHeight, and the layout below reads it.
    UIContainer::resized();
    if (buttons.empty())
        return;
    const float gap = 0.5f * getScaledLineThickness();
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    const auto n = (float) buttons.size();
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const float labelHeight = currentLabelHeight;

    if (horizontal)
    {
        // Example: width 200, no margins, 4 buttons, gap 1: (200 - 3) / 4 = 49.25, so each button
        // is 49 wide, and button 2 starts at 2*49 + 2*1 = 100.
        const int bw = (int) ((width - (left + right) - (n - 1.0f) * gap) / n);
        const int bh = (int) (height - labelHeight - (top + bottom));
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds ((int) ((float) i * (float) bw + (float) i * gap + left), (int) (labelHeight + top), bw, bh);
        return;
    }

    float columnWidth = width - (left + right);
    if (limitWidthToHeight)
        columnWidth = std::min (columnWidth, height - labelHeight);
    const int bw = (int) columnWidth;
    const int bh = (int) ((height - labelHeight - (top + bottom) - (n - 1.0f) * gap) / n);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((int) ((width - (float) bw) / 2.0f), (int) (top + labelHeight + (float) i * (float) bh + (float) i * gap), bw, bh);
}
