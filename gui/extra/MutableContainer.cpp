/*
 * Builds eight fixed controls, shows a chosen and weighted subset of them stacked vertically, and
 * turns parameter changes into displayed text. attach binds every control and then the slots,
 * which queue each parameter's value. refresh drains the slots through showChange, which converts
 * a value with the mapping entry for its position, dims a linked item and writes the text on a
 * slider, and then refreshes each shown item. The same weights drive both layoutItems and itemAt,
 * so a right press maps to the item drawn under it and opens value entry with that item's mapping.
 */
#include "gui/extra/MutableContainer.h"

#include "gui/extra/HostParameterAccess.h"

#include <cmath>

const MutableMappingEntry* MutableMappingTable::find (const std::string& key, size_t position) const
{
    const auto found = entries.find (key);
    // Null when the key is absent, the position is past its list, or the stored entry or its
    // mapping is null, so callers can use entry->mapping without further checks.
    if (found == entries.end() || position >= found->second.size())
        return nullptr;
    const auto* entry = found->second[position];
    return entry != nullptr && entry->mapping != nullptr ? entry : nullptr;
}

MutableContainer::MutableContainer (std::vector<Parameter*> parametersToUse, std::string containerName)
    : UIContainer (parametersToUse.empty() ? nullptr : parametersToUse.front(), std::move (containerName)),
      parameters (std::move (parametersToUse))
{
    // A list shorter than three gives null parameters through parameterAt, yet all eight controls
    // are still built.
    slider1 = std::make_unique<SliderContainer> (parameterAt (0), "1", std::vector<std::string>());
    slider2 = std::make_unique<SliderContainer> (parameterAt (1), "2", std::vector<std::string>());
    slider3 = std::make_unique<SliderContainer> (parameterAt (2), "3", std::vector<std::string>());
    knob1 = std::make_unique<KnobContainer> (parameterAt (0), "1", std::vector<std::string>());
    knob2 = std::make_unique<KnobContainer> (parameterAt (1), "2", std::vector<std::string>());
    knob3 = std::make_unique<KnobContainer> (parameterAt (2), "3", std::vector<std::string>());
    // The choice and the switch both bind the second parameter.
    radio = std::make_unique<RadioContainer> (parameterAt (1), std::string(), std::vector<std::string> { "Chrom", "Major", "Minor" });
    radio->mapsToUnitRange = true;
    onOff = std::make_unique<OnOffContainer> (parameterAt (1), std::string(), std::vector<std::string> { "ON", "OFF" });

    // The container hides its own label, and each control is added hidden; only layoutItems makes
    // the chosen ones visible.
    labelShown = false;
    currentLabelHeight = 0.0f;
    label.setVisible (false);
    children = { slider1.get(), slider2.get(), slider3.get(), knob1.get(), knob2.get(), knob3.get(), radio.get(), onOff.get() };
    for (auto* child : children)
    {
        addChildComponent (*child);
        child->setAccentColour (accentColour);
    }
}

MutableContainer::~MutableContainer()
{
    // The listeners go before the controls they would show changes on.
    slots.detach();
}

void MutableContainer::attach (juce::AudioProcessorValueTreeState& state)
{
    for (auto* child : children)
        child->attach (state);
    // Slots attach after the controls, and their attach marks each found parameter's current value
    // as pending, so the first refresh already shows it.
    slots.attach (state, parameters);
}

void MutableContainer::refresh()
{
    // Slot i belongs to the i-th parameter, and showChange treats it as the item at position i.
    for (size_t i = 0; i < slots.size(); ++i)
        if (const auto value = slots.take (i))
            showChange (i, *value);
    // Only the shown items are refreshed; hidden controls are skipped.
    for (auto& item : items)
        item.component->refresh();
}

void MutableContainer::showChange (size_t index, float value)
{
    // Items at positions without a mapping entry keep their own display.
    if (index >= items.size() || mappingTable == nullptr)
        return;
    const auto* entry = mappingTable->find (mappingKey, index);
    if (entry == nullptr)
        return;
    const auto& mapping = *entry->mapping;
    // The conversion rewrites value in place. Without one the map is linear: minimum 20, maximum
    // 200 and value 0.5 give 110.
    if (mapping.conversion != nullptr)
        mapping.conversion (mapping.minimum, mapping.maximum, &value, true);
    else
        value = mapping.minimum + (mapping.maximum - mapping.minimum) * value;

    // The link tests the raw host value of this item's parameter, not the converted number.
    if (mapping.linkedItem >= 0 && (size_t) mapping.linkedItem < items.size())
    {
        // Without a host parameter there is nothing to read the state from: the link waits.
        if (auto* host = slots.host (index))
            items[(size_t) mapping.linkedItem].component->setDimmed (HostParameterAccess::plainValue (host) == 0.0f);
    }

    // Only sliders take the text. For example, 110 becomes "110.0" followed by the unit.
    if (auto* slider = dynamic_cast<SliderContainer*> (items[index].component))
    {
        slider->lookAndFeel.fixedText = juce::String (value, 1) + mapping.unit;
        slider->repaint();
    }
}

void MutableContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    for (auto* child : children)
        child->setAccentColour (colour);
}

void MutableContainer::setItems (std::vector<MutableItem> newItems)
{
    items.clear();
    // Every control is hidden first, so any left out of the new list disappear.
    for (auto* child : children)
        child->setVisible (false);
    for (auto& item : newItems)
        if (item.component != nullptr && item.component->getParentComponent() == this)
            items.push_back (item);
    layoutItems();
    repaint();
}

float MutableContainer::totalWeight() const
{
    float sum = 0.0f;
    for (const auto& item : items)
        sum += item.weight;
    return sum;
}

void MutableContainer::resized()
{
    layoutItems();
}

void MutableContainer::layoutItems()
{
    const float sum = totalWeight();
    // A zero, negative or non-finite total leaves bounds and visibility untouched, so after
    // setItems nothing shows.
    if (! (sum > 0.0f) || ! std::isfinite (sum))
        return;
    const auto width = getWidth();
    const auto height = (float) getHeight();
    float before = 0.0f;
    for (auto& item : items)
    {
        // Example: weights 1, 2 and 1 in a height of 400 place rows at 0, 100 and 300 with heights
        // 100, 200 and 100.
        item.component->setBounds (0, (int) (height * before / sum), width, std::max (0, (int) (height * item.weight / sum)));
        item.component->setVisible (true);
        before += item.weight;
    }
}

size_t MutableContainer::itemAt (float y) const
{
    const float sum = totalWeight();
    if (! (sum > 0.0f) || ! std::isfinite (sum))
        return items.size();
    const auto height = (float) getHeight();
    float before = 0.0f;
    for (size_t i = 0; i < items.size(); ++i)
    {
        before += items[i].weight;
        // Uses the same proportions as layoutItems: in the example above, y 150 is past 100 but
        // below 300, which gives position 1.
        if (height * before / sum > y)
            return i;
    }
    return items.size();
}

void MutableContainer::mouseDown (const juce::MouseEvent& event)
{
    // Only a right press, with both a delegate and a table set, opens value entry.
    if (! event.mods.isRightButtonDown() || delegate == nullptr || mappingTable == nullptr)
        return;
    // A press below all items yields the item count, which opens an editor only if both the table
    // and the parameter list reach that position.
    const size_t position = itemAt (event.position.y);
    const auto* entry = mappingTable->find (mappingKey, position);
    auto* itemParameter = parameterAt (position);
    if (entry == nullptr || itemParameter == nullptr)
        return;
    const auto& mapping = *entry->mapping;
    delegate->showControlEditor ({ ControlEditorEntry (entry->name, itemParameter, mapping.defaultValue, mapping.unit,
                                                       mapping.minimum, mapping.maximum, nullptr, mapping.conversion,
                                                       mapping.context) });
}
