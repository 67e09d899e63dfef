/*
 * Lays out switch cells in a grid and builds two kinds of grid: one switch per parameter, or one
 * switch per bit of a single integer parameter. The base passes attach, refresh, colour and
 * dimming on to each cell. A bit cell reads its state by masking the rounded value, and writes by
 * setting or clearing its bit in the host parameter. The bit grid also looks up the host parameter
 * at attach, so its button can set all bits or none.
 */
#include "gui/extra/OnOffGroupContainer.h"

#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/Rounding.h"

#include "gui/toolkit/UIScale.h"

#include <algorithm>
#include <cmath>

OnOffGroupContainerBase::OnOffGroupContainerBase (Parameter* parameterToUse, std::string containerName)
    : UIContainer (parameterToUse, std::move (containerName))
{
    refreshOnTimer = true;
}

void OnOffGroupContainerBase::addCell (std::unique_ptr<OnOffContainer> cell)
{
    addAndMakeVisible (*cell);
    // Cells draw no label and keep no margins of their own; the grid's margin m separates them,
    // and the resized call applies this at once.
    cell->labelShown = false;
    cell->currentLabelHeight = 0.0f;
    cell->label.setVisible (false);
    cell->marginLeft = cell->marginRight = cell->marginTop = cell->marginBottom = false;
    cell->resized();
    cells.push_back (std::move (cell));
}

void OnOffGroupContainerBase::attach (juce::AudioProcessorValueTreeState& state)
{
    for (auto& cell : cells)
        cell->attach (state);
}

void OnOffGroupContainerBase::refresh()
{
    for (auto& cell : cells)
        cell->refresh();
}

void OnOffGroupContainerBase::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    for (auto& cell : cells)
        cell->setAccentColour (colour);
}

void OnOffGroupContainerBase::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    for (auto& cell : cells)
        cell->setDimmed (shouldBeDimmed);
}

void OnOffGroupContainerBase::resized()
{
    UIContainer::resized();
    const size_t count = cells.size();
    if (count == 0)
        return;

    // Example: five cells with two columns give three rows, and cell 4 sits in column 0 spanning
    // both. A columns value of 0 is raised to 1, and more columns than cells drop to the cell
    // count.
    const size_t cols = std::clamp (columns, (size_t) 1, count);
    const size_t rows = (count + cols - 1) / cols;
    const float m = UIScale::scaledMargin();
    const float left = getLeftMargin(), right = getRightMargin(), top = getTopMargin(), bottom = getBottomMargin();
    // Half a margin of offset, plus a full margin taken off each cell's size, leaves a gap of one
    // margin between neighbours.
    const float x0 = 0.5f * m + left;
    const float y0 = top + currentLabelHeight + 0.5f * m;
    const float cellWidth = ((float) getWidth() - (right + left)) / (float) cols;
    // The title's height comes off the rows, not off the columns.
    const float cellHeight = ((float) getHeight() - (bottom + top) - currentLabelHeight) / (float) rows;

    for (size_t j = 0; j < count; ++j)
    {
        const size_t column = j % cols, row = j / cols;
        // The last cell spans what is left of its row.
        const size_t span = j + 1 == count ? cols - column : 1;
        cells[j]->setBounds ((int) ((float) column * cellWidth + x0), (int) ((float) row * cellHeight + y0),
                             std::max (0, (int) ((float) span * cellWidth - m)), std::max (0, (int) (cellHeight - m)));
        cells[j]->setVisible (true);
    }
}

OnOffGroupContainer::OnOffGroupContainer (std::vector<Parameter*> parameters, std::string containerName,
                                          std::vector<std::string> texts)
    : OnOffGroupContainerBase (parameters.empty() ? nullptr : parameters.front(), std::move (containerName))
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        std::vector<std::string> cellTexts;
        // Texts beyond the parameter count are ignored.
        if (i < texts.size())
            cellTexts.push_back (texts[i]);
        addCell (std::make_unique<OnOffContainer> (parameters[i], std::string(), std::move (cellTexts)));
    }
}

BitFlagsContainer::BitFlagsContainer (Parameter* parameterToUse, std::vector<std::string> texts, int maskToUse)
    : OnOffContainer (parameterToUse, std::string(), std::move (texts)), mask (maskToUse)
{
}

bool BitFlagsContainer::isSetIn (float value) const noexcept
{
    // Example: mask 4 with value 5.6 rounds to 6, and 6 & 4 is nonzero, so the bit shows as set.
    return (roundHalfAwayFromZero (value) & mask) != 0;
}

void BitFlagsContainer::onValueArrived (float value)
{
    // This only stores the state and raises the update flag; the button itself is not touched
    // here.
    on = isSetIn (value);
    pendingUpdate = true;
}

void BitFlagsContainer::toggle()
{
    // The button flips before the host write, so the click shows even without a host parameter.
    const bool nowOn = ! on.load();
    on = nowOn;
    button.setToggleState (nowOn, juce::dontSendNotification);
    if (hostParameter == nullptr)
        return;
    // The whole current value is read so the other bits stay: value 5 with mask 2 gives 7 when
    // turning on and 5 when turning off.
    const int current = roundHalfAwayFromZero (HostParameterAccess::plainValue (hostParameter));
    const int next = nowOn ? (current | mask) : (current & ~mask);
    HostParameterAccess::assign (state, hostParameter, (float) next);
    // The range may not hold the new value (a maximum of 6 has no room for 6 | 1): the cell
    // shows the bit as the parameter now has it.
    on = isSetIn (HostParameterAccess::plainValue (hostParameter));
    button.setToggleState (on.load(), juce::dontSendNotification);
}

int BitFlagsGroupContainer::bitCount (float maximum)
{
    // A maximum of 7 gives log2 8 = 3, and 6 gives log2 7 ≈ 2.81, cut to 2. A maximum below 1, or
    // NaN, fails the test and gives 0.
    const double bits = std::log2 ((double) maximum + 1.0);
    if (! (bits >= 1.0))
        return 0;
    return (int) std::min (bits, (double) maxBits);
}

BitFlagsGroupContainer::BitFlagsGroupContainer (Parameter* parameterToUse, std::string containerName,
                                                std::vector<std::string> texts)
    : OnOffGroupContainerBase (parameterToUse, std::move (containerName))
{
    const int bits = parameterToUse != nullptr ? bitCount (parameterToUse->maximum) : 0;
    for (int i = 0; i < bits; ++i)
    {
        std::vector<std::string> cellTexts;
        if ((size_t) i < texts.size())
            cellTexts.push_back (texts[(size_t) i]);
        // Cell i carries mask 1 << i, and every cell shares the group's parameter, each applying
        // its own mask.
        addCell (std::make_unique<BitFlagsContainer> (parameterToUse, std::move (cellTexts), 1 << i));
    }
}

void BitFlagsGroupContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    OnOffGroupContainerBase::attach (stateToUse);
    // The state and host parameter are taken after the cells attach. Without a host parameter the
    // all-bits button does nothing.
    state = &stateToUse;
    hostParameter = findHostParameter (stateToUse);
}

void BitFlagsGroupContainer::simpleButtonClicked (SimpleButtonContainer*)
{
    if (hostParameter == nullptr)
        return;
    // The value is compared with the host range's end: at the maximum it clears to 0, and from any
    // other value it sets the maximum.
    const float maximum = hostParameter->getNormalisableRange().end;
    const bool allOn = juce::approximatelyEqual (HostParameterAccess::plainValue (hostParameter), maximum);
    HostParameterAccess::assign (state, hostParameter, allOn ? 0.0f : maximum);
}
