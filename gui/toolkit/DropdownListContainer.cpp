/*
 * Keeps a choice parameter and a selector row in step. A value arriving from the parameter only
 * stores an index and sets pendingUpdate; refresh, run on the owner's timer, moves that index into
 * the label or picture and into the combo box. Picks from the menu or the arrows go through
 * select. It writes the host parameter in its own undo transaction, or sets the index directly
 * when there is no host parameter. The menu is rebuilt whenever the items' colours or pictures
 * change.
 */
#include "gui/toolkit/DropdownListContainer.h"

#include "gui/toolkit/HostParameterAssignment.h"
#include "gui/toolkit/UIScale.h"

#include <bit>
#include <cmath>

juce::String DropdownListContainer::spacedItemText (const std::string& text)
{
    juce::String spaced;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A space goes before every ASCII capital except the first character, so "LFO" becomes "L
        // F O".
        if (i > 0 && text[i] >= 'A' && text[i] <= 'Z')
            spaced << ' ';
        // Cast through unsigned char, so bytes from 128 to 255 become those code points rather
        // than negative values.
        spaced << juce::String::charToString ((juce::juce_wchar) (unsigned char) text[i]);
    }
    return spaced;
}

DropdownListContainer::DropdownListContainer (ParameterBase* parameterToUse, std::string nameToUse,
                                              std::vector<std::string> strings, std::vector<float> values)
    : ParameterListenerContainer (parameterToUse, std::move (nameToUse)),
      choiceParameter (dynamic_cast<Parameter*> (parameterToUse)),
      itemColours (std::move (values))
{
    refreshOnTimer = true;
    useValueColours = ! itemColours.empty();

    // With an index-text function, the strings are ignored and there is one item per whole index
    // from minimum to maximum inclusive. For example, 0..3 gives the four texts indexText(0) to
    // indexText(3).
    if (choiceParameter != nullptr && choiceParameter->indexText != nullptr)
        for (int i = (int) choiceParameter->minimum; (float) i <= choiceParameter->maximum; ++i)
            items.add (choiceParameter->indexText (i));
    else
        for (const auto& text : strings)
            items.add (spacedItemText (text));

    rebuildMenu (accentColour);

    imageComponent.setImagePlacement (juce::RectanglePlacement::centred);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setInterceptsMouseClicks (false, false);
    imageComponent.setInterceptsMouseClicks (false, false);
    valueLabel.setColour (juce::Label::textColourId, accentColour);
    comboBox.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (comboBox);
    addAndMakeVisible (valueLabel);
    // Hidden until setItemImages replaces the text with pictures.
    addChildComponent (imageComponent);
    addAndMakeVisible (previousButton);
    // The arrows are added after the combo box, so they lie over it and take their own clicks. The
    // label and the picture let clicks through to the menu.
    addAndMakeVisible (nextButton);

    previousButton.onClick = [this] { selectPrevious(); };
    nextButton.onClick = [this] { selectNext(); };
    comboBox.onChange = [this] { chooseFromMenu(); };
}

DropdownListContainer::~DropdownListContainer()
{
    detach();
    comboBox.setLookAndFeel (nullptr);
}

void DropdownListContainer::rebuildMenu (juce::Colour textColour)
{
    // Cleared without notification, so rebuilding never runs onChange and never selects anything.
    comboBox.clear (juce::dontSendNotification);
    auto* menu = comboBox.getRootMenu();
    for (int i = 0; i < items.size(); ++i)
    {
        juce::PopupMenu::Item item (items[i]);
        // Ids start at 1 because the combo box reserves id 0 for no selection.
        item.itemID = i + 1;
        // A value holds the colour's 32-bit ARGB pattern.
        item.colour = useValueColours && (size_t) i < itemColours.size()
                          ? juce::Colour (std::bit_cast<juce::uint32> (itemColours[(size_t) i]))
                          : textColour;
        menu->addItem (std::move (item));
    }
}

void DropdownListContainer::setItemColours (const std::vector<juce::Colour>& colours)
{
    itemColours.clear();
    for (const auto& colour : colours)
        itemColours.push_back (std::bit_cast<float> (colour.getARGB()));
    useValueColours = true;
    rebuildMenu (accentColour);
}

void DropdownListContainer::setItemImages (juce::Array<juce::Image> images)
{
    // The text items are replaced by pictured ones, labelled only by their index.
    comboBox.clear (juce::dontSendNotification);
    itemImages = std::move (images);
    imageComponent.setVisible (true);
    lookAndFeel.largeMenuFont = true;
    auto* menu = comboBox.getRootMenu();
    for (int i = 0; i < itemImages.size(); ++i)
    {
        juce::PopupMenu::Item item { juce::String (i) };
        item.itemID = i + 1;
        auto drawable = std::make_unique<juce::DrawableImage>();
        drawable->setImage (itemImages[i]);
        item.image = std::move (drawable);
        menu->addItem (std::move (item));
    }
    // Queues a refresh so the picture for the current index appears.
    pendingUpdate = true;
}

void DropdownListContainer::attach (juce::AudioProcessorValueTreeState& stateToUse)
{
    // Without a Parameter descriptor the base attach is skipped. Only a refresh is queued, which
    // shows the item at the stored index.
    if (choiceParameter != nullptr)
        ParameterListenerContainer::attach (stateToUse);
    else
        pendingUpdate = true;
}

void DropdownListContainer::onValueArrived (float value)
{
    // Rounds to the nearest item, so 2.6 selects item 3; a value that is not finite selects item
    // 0. Only atomics are written here, and the widgets change later in refresh.
    selectedIndex = std::isfinite (value) ? (int) std::lround (value) : 0;
    pendingUpdate = true;
}

void DropdownListContainer::refresh()
{
    // The exchange clears the flag, so each batch of arrivals causes one update.
    if (! pendingUpdate.exchange (false))
        return;
    const int index = selectedIndex.load();
    // An index outside the items shows empty text, or no picture.
    if (itemImages.isEmpty())
        valueLabel.setText (juce::isPositiveAndBelow (index, items.size()) ? items[index] : juce::String(), juce::dontSendNotification);
    else
        imageComponent.setImage (juce::isPositiveAndBelow (index, itemImages.size()) ? itemImages[index] : juce::Image());
    comboBox.setSelectedId (index + 1, juce::dontSendNotification);
}

void DropdownListContainer::select (int index)
{
    // With no host parameter the selection stays local: it is stored and shown on the next
    // refresh.
    if (hostParameter == nullptr)
    {
        selectedIndex = index;
        pendingUpdate = true;
        return;
    }
    // The shown index does not change here; it changes only when the new value comes back through
    // onValueArrived.
    HostParameterAssignment::assign (*hostParameter, (float) index, state->undoManager);
}

void DropdownListContainer::chooseFromMenu()
{
    // An id of 0 gives -1, which is ignored.
    const int chosen = comboBox.getSelectedId() - 1;
    if (chosen >= 0)
        select (chosen);
}

void DropdownListContainer::selectNext()
{
    const int count = comboBox.getNumItems();
    // Wraps from the last item back to the first.
    if (count > 0)
        select ((selectedIndex.load() + 1) % count);
}

void DropdownListContainer::selectPrevious()
{
    const int count = comboBox.getNumItems();
    // Adding count keeps the dividend non-negative. For example, with 5 items, index 0 steps back
    // to 4.
    if (count > 0)
        select ((selectedIndex.load() - 1 + count) % count);
}

void DropdownListContainer::setAccentColour (juce::Colour colour)
{
    // Only plain-text items in the accent colour are rebuilt, and only when the colour actually
    // changes.
    if (! useValueColours && itemImages.isEmpty() && colour != accentColour)
        rebuildMenu (colour);
    UIContainer::setAccentColour (colour);
    // A dimmed control draws its text, arrows and menu at alpha 0x66.
    const auto shown = dimmed ? colour.withAlpha ((juce::uint8) 0x66) : colour;
    lookAndFeel.menuColour = shown;
    valueLabel.setColour (juce::Label::textColourId, shown);
    for (auto* arrow : { &previousButton, &nextButton })
    {
        arrow->arrowColour = shown;
        arrow->repaint();
    }
}

void DropdownListContainer::setDimmed (bool shouldBeDimmed)
{
    UIContainer::setDimmed (shouldBeDimmed);
    // Applies the accent colour again so the dimmed alpha takes effect.
    setAccentColour (accentColour);
}

void DropdownListContainer::resized()
{
    UIContainer::resized();
    const float line = getScaledLineThickness();
    const float t = 2.0f * line;
    const float labelHeight = currentLabelHeight;
    const auto width = (float) getWidth();
    const float free = (float) getHeight() - labelHeight;
    const float a = showArrows ? std::min ({ 18.0f * line, 0.8f * free, width / 4.0f }) : 0.0f;

    previousButton.setVisible (showArrows);
    nextButton.setVisible (showArrows);
    previousButton.setBounds ((int) t, (int) labelHeight, (int) a, (int) free);
    nextButton.setBounds ((int) (width - a), (int) labelHeight, (int) a, (int) free);
    // The value sits between the arrows with a gap of two line thicknesses on each side, and is
    // trimmed by that much at the bottom.
    const juce::Rectangle<int> middle ((int) (a + t), (int) labelHeight, (int) (width - 2.0f * a - 2.0f * t), (int) (free - t));
    valueLabel.setBounds (middle);
    imageComponent.setBounds (middle);
    // The combo box covers the whole row below the label, so a click anywhere but an arrow opens
    // the menu.
    comboBox.setBounds (0, (int) labelHeight, getWidth(), (int) free);
    valueLabel.setFont (getUIFont());
}
