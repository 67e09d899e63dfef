#pragma once

#include "gui/extra/ParameterSlots.h"

#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/SliderContainer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// How one shown item of a mutable container presents its parameter: the range, unit and
// conversion of the number shown (on sliders and knobs and in value entry), and the item that
// is dimmed while this item's parameter is 0.
struct MutableMapping
{
    float defaultValue = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    juce::String unit;
    // Turns the parameter's value into the number shown, in place; null: the linear map of
    // 0..1 onto minimum..maximum.
    ControlEditorEntry::Conversion conversion = nullptr;
    // Handed on to value entry untouched.
    void* context = nullptr;
    // The position of the item dimmed while this item's parameter is 0; -1 for none.
    int linkedItem = -1;
};

struct MutableMappingEntry
{
    std::string name;
    const MutableMapping* mapping = nullptr;
};

// Entries by key; entry i describes the item at position i. Not owned by the container.
struct MutableMappingTable
{
    std::map<std::string, std::vector<const MutableMappingEntry*>> entries;

    // The entry at a position under a key; null when there is none or it has no mapping.
    const MutableMappingEntry* find (const std::string& key, size_t position) const;
};

// One shown control and its share of the container's height.
struct MutableItem
{
    UIContainer* component = nullptr;
    float weight = 1.0f;
};

// A composite of ready-made controls over its first three parameters (three sliders, three
// knobs, a "Chrom"/"Major"/"Minor" choice and a switch), of which a chosen list is shown,
// stacked top to bottom by weight. Parameter changes, on whichever thread they arrive, wait in
// one slot per parameter until refresh shows them through the mapping table.
class MutableContainer : public UIContainer
{
public:
    MutableContainer (std::vector<Parameter*> parameters, std::string name);
    ~MutableContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void setAccentColour (juce::Colour) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // Message thread: shows these controls (children of this container), top to bottom.
    void setItems (std::vector<MutableItem>);
    const std::vector<MutableItem>& getItems() const noexcept { return items; }
    // The position of the item at a height: the first whose lower edge lies below it, the
    // number of items when it lies below them all.
    size_t itemAt (float y) const;

    const MutableMappingTable* mappingTable = nullptr;
    std::string mappingKey { "Volume" };

    std::unique_ptr<SliderContainer> slider1, slider2, slider3;
    std::unique_ptr<KnobContainer> knob1, knob2, knob3;
    std::unique_ptr<RadioContainer> radio;
    std::unique_ptr<OnOffContainer> onOff;
    // The eight controls above, in that order.
    std::vector<UIContainer*> children;

private:
    Parameter* parameterAt (size_t index) const { return index < parameters.size() ? parameters[index] : nullptr; }
    void showChange (size_t index, float value);
    void layoutItems();
    float totalWeight() const;

    std::vector<MutableItem> items;
    std::vector<Parameter*> parameters;
    ParameterSlots slots;
};
