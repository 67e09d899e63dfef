/*
 * Hosts a DoubleFilterView and keeps it in step with the host. attach wires the view and registers
 * this object as a listener for every parameter slot the view has a descriptor for, and the
 * listener forwards changes into the view. Each timer refresh lets the view repaint if it is
 * flagged, then refreshes the on/off switches. The destructor removes listeners under the same
 * per-slot condition attach used to add them.
 */
#include "gui/extra/DoubleFilterContainer.h"

DoubleFilterContainer::DoubleFilterContainer (const DoubleFilterView::Group& lowPass, const DoubleFilterView::Group& highPass,
                                              std::string containerName)
    : UIContainer (lowPass.cutoff, std::move (containerName)), view (lowPass, highPass)
{
    refreshOnTimer = true;
    addAndMakeVisible (view);
    view.setColours (accentColour);
}

DoubleFilterContainer::~DoubleFilterContainer()
{
    // Nothing was registered if attach never ran.
    if (state == nullptr)
        return;
    for (size_t i = 0; i < view.descriptors.size(); ++i)
        if (view.descriptors[i] != nullptr)
            state->removeParameterListener (juce::String (view.axes[i].identifier), this);
}

void DoubleFilterContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    view.attach (stateToUse);
    for (size_t i = 0; i < view.descriptors.size(); ++i)
        if (view.descriptors[i] != nullptr)
            stateToUse.addParameterListener (juce::String (view.axes[i].identifier), this);
    // Set last; the destructor relies on it to know that listeners were added.
    state = &stateToUse;
}

void DoubleFilterContainer::refresh()
{
    view.updateIfChanged();
    for (auto* button : { view.lowPassButton.get(), view.highPassButton.get() })
        if (button != nullptr)
            button->refresh();
}

void DoubleFilterContainer::setAccentColour (juce::Colour colour)
{
    UIContainer::setAccentColour (colour);
    view.setColours (colour);
}

void DoubleFilterContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    view.dimmed = shouldBeDimmed;
    for (auto* button : { view.lowPassButton.get(), view.highPassButton.get() })
        if (button != nullptr)
            button->setDimmed (shouldBeDimmed);
    // Flags the view so the next refresh tick redraws it with the new dimming.
    view.needsUpdate = true;
}

void DoubleFilterContainer::resized()
{
    UIContainer::resized();
    view.setBounds (getContentArea());
}

void DoubleFilterContainer::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown() || delegate == nullptr)
        return;
    std::vector<ControlEditorEntry> entries;
    // Index 1, the high-pass, comes first. A filter whose frequency descriptor is missing gets no
    // entry, and with no entries no editor is shown.
    for (int filter : { 1, 0 })
    {
        const auto index = (size_t) DoubleFilterView::slot (filter, DoubleFilterView::frequency);
        if (auto* descriptor = view.descriptors[index])
            entries.emplace_back (toSpacedWords (descriptor->name), descriptor);
    }
    if (! entries.empty())
        delegate->showControlEditor (std::move (entries));
}
