/*
 * Draws the rows of the browser's two lists and passes their clicks up. The model keeps a vector
 * of library pointers. refreshComponentForRow reuses or creates a BrowserListBoxItem and binds it
 * with setItem, which makes the row's icon either a click-through directory icon or a preset's
 * favourite toggle. A row selection goes from selectedRowsChanged to the model's delegate. A star
 * click goes from the row to its model, acting as the row's delegate, and then on to that same
 * delegate.
 */
#include "gui/editor/browser/BrowserListBoxModel.h"

#include "gui/toolkit/IconPaths.h"
#include "gui/toolkit/UIScale.h"

#include <algorithm>

namespace
{
    // A star at the left of the box, first point up; the FAVOURITES directory's icon.
    juce::Path favouritesStar (float height)
    {
        juce::Path star;
        // The centre is at half the height, with inner radius 0.15 and outer radius 0.35 of it:
        // for a height of 20 the star sits at (10, 10) with radii 3 and 7.
        star.addStar ({ height * 0.5f, height * 0.5f }, 5, 0.15f * height, 0.35f * height);
        return star;
    }
}

void BrowserItemButton::paint (juce::Graphics& g)
{
    if (item == nullptr)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    auto colour = juce::Colour (0xffffffff);
    juce::Path path;

    if (item->isDirectory == 1)
    {
        const auto* directory = static_cast<const PresetDirectory*> (item);
        switch (directory->packInfo.type)
        {
            case PresetDirectoryType::User:
                // A user directory shows its own image, stretched over the button; the path stays
                // empty, so the stroke below draws nothing.
                if (directory->getImage().isValid())
                    g.drawImage (directory->getImage(), { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
                break;
            case PresetDirectoryType::Favourites:
                path = favouritesStar (h);
                g.setColour (colour);
                g.fillPath (path);
                break;
            case PresetDirectoryType::Pack:
                path = PresetPackPath().createPath (0.0f, 0.0f, w, h);
                break;
            default:
                break;
        }
    }
    else
    {
        if (getState() != juce::Button::buttonNormal)
            colour = juce::Colour (0xffd4d4d4);

        path = StarPath().createPath (0.0f, 0.0f, w, h);
        // Only a favourite's star is filled; the others are only outlined by the stroke below.
        if (static_cast<const Preset*> (item)->isFavourite)
        {
            g.setColour (colour);
            g.fillPath (path);
        }
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (getScaledLineThickness(), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::butt));
}

BrowserListBoxItem::BrowserListBoxItem()
{
    // A click on the name goes to the list, which selects the row; the star takes its own.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (button);
}

void BrowserListBoxItem::setItem (PresetObject* newItem)
{
    item = newItem;
    button.item = newItem;
    if (newItem == nullptr)
        return;

    if (newItem->isDirectory == 1)
    {
        // A directory's icon selects the row like its name does.
        button.setEnabled (false);
        button.setInterceptsMouseClicks (false, false);
    }
    else
    {
        button.setEnabled (true);
        button.setInterceptsMouseClicks (true, true);
        // The star is synced from the preset without notification, since rows are rebound on every
        // list refresh.
        button.setToggleState (static_cast<Preset*> (newItem)->isFavourite, juce::dontSendNotification);
    }
    // The handler is reassigned on each bind and reads the row's item at click time, so a reused
    // row acts on the preset it now shows.
    button.onClick = [this] { starClicked(); };
}

void BrowserListBoxItem::starClicked()
{
    if (item == nullptr || item->isDirectory == 1)
        return;

    auto* preset = static_cast<Preset*> (item);
    // The toggle button has already flipped its state when onClick runs, so its state is the new
    // mark.
    preset->setFavourite (button.getToggleState());
    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}

void BrowserListBoxItem::paint (juce::Graphics& g)
{
    if (item == nullptr)
        return;

    // k is the icon's side, and the icon spans x 1 to k + 1, so the name starts 5 pixels to its
    // right. For a height of 24: k is 22, the text starts at 28, is 18 high and is the width less
    // 28 wide.
    const auto k = (float) getHeight() - 2.0f;
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (getEmbeddedTypeface()).withHeight (0.75f * (float) getHeight()));
    g.drawText (item->name, (int) (k + 6.0f), 1, (int) (((float) getWidth() - 6.0f) - k), getHeight() - 2,
                juce::Justification::left, true);
}

void BrowserListBoxItem::resized()
{
    const auto k = (int) ((float) getHeight() - 2.0f);
    button.setBounds (1, 1, k, k);
}

void BrowserListBoxModel::setItems (std::vector<PresetObject*> newItems)
{
    // This only swaps the pointers; the owner calls updateContent on the list to show them.
    items = std::move (newItems);
}

int BrowserListBoxModel::indexOf (const PresetObject* item) const
{
    const auto found = std::find (items.begin(), items.end(), item);
    return found != items.end() ? (int) std::distance (items.begin(), found) : -1;
}

int BrowserListBoxModel::getNumRows()
{
    return (int) items.size();
}

void BrowserListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (! isListed (row))
        return;

    // Shades alternate by row parity, so row 3 gets the odd colour; the 1-pixel inset leaves a gap
    // between rows.
    const auto colour = rowIsSelected ? selectedRowColour : (row % 2 == 0 ? evenRowColour : oddRowColour);
    g.setColour (juce::Colour (colour));
    g.fillRect (1, 1, width - 2, height - 2);
}

juce::Component* BrowserListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list hands back only components this method created, so the cast holds; the delegate is
    // set once, at creation.
    auto* rowComponent = static_cast<BrowserListBoxItem*> (existing);
    if (rowComponent == nullptr)
    {
        rowComponent = new BrowserListBoxItem();
        rowComponent->delegate = this;
    }

    // Rows past the end get a null item, so they paint nothing and ignore star clicks.
    rowComponent->setItem (isListed (row) ? items[(size_t) row] : nullptr);
    return rowComponent;
}

void BrowserListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // A cleared selection reports -1, which isListed filters out, so deselecting tells the
    // delegate nothing.
    if (delegate != nullptr && isListed (lastRowSelected))
        delegate->itemSelected (this, items[(size_t) lastRowSelected], lastRowSelected);
}

void BrowserListBoxModel::favouriteToggled (Preset* preset)
{
    if (delegate != nullptr)
        delegate->favouriteToggled (preset);
}
