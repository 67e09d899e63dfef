/*
 * A panel that takes the editor's containers for its ids and positions and colours them.
 * addContainer routes each container to the title switch, the title LED or the id map;
 * applyColours is run once all are added; resized computes the content area, lays out the title
 * row and then the columns beneath it, in that order because the title height feeds the column
 * placement. Lookups go through the id map, so an item with no container is skipped.
 */
#include "gui/editor/design/Section.h"

#include "gui/editor/design/LayoutArithmetic.h"

#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/UIScale.h"

Section::Section (SectionDescription description_) : description (std::move (description_))
{
    // Runs once, from the description, which is const afterwards; a hidden title never gets the
    // label as a child.
    updateTitleLabel();
}

Section::~Section() = default;

std::vector<int> Section::getParameterIds() const
{
    // switchInTitle must be set before this is called, or the title switch's id is left out of the
    // list.
    return description.getParameterIds (switchInTitle);
}

void Section::addContainer (int id, UIContainer* container)
{
    // A null container is ignored, so the id stays absent and its item is skipped in layout and
    // colouring.
    if (container == nullptr)
        return;
    addAndMakeVisible (container);

    // The title-switch route needs both the flag and an OnOffContainer; a container of another
    // type with that id falls through to the LED test and then to the map.
    if (switchInTitle && id == description.switchParameterId)
        if (auto* onOff = dynamic_cast<OnOffContainer*> (container))
        {
            titleSwitch = onOff;
            onOff->hideLabel();
            // A small square without its on and off texts.
            onOff->lookAndFeel.squareBox = true;
            onOff->lookAndFeel.onText = {};
            onOff->lookAndFeel.offText = {};
            // Returning here keeps the title switch out of the map, so the column layout never
            // moves it.
            return;
        }

    // Like the title switch, the LED is kept out of the map and placed only by layoutTitle.
    if (id == description.ledParameterId)
    {
        titleLed = container;
        container->hideLabel();
        return;
    }
    // A second container for the same id replaces the first in the map.
    containers[id] = container;
}

UIContainer* Section::findContainer (int id) const noexcept
{
    const auto found = containers.find (id);
    return found != containers.end() ? found->second : nullptr;
}

void Section::applyColours()
{
    // The cast gives the braced list one element type; either title container may be null and is
    // skipped.
    for (auto* titleContainer : { static_cast<UIContainer*> (titleSwitch), titleLed })
        if (titleContainer != nullptr)
            titleContainer->setAccentColour (description.colour);

    for (const auto& column : description.columns)
        for (const auto& item : column.items)
        {
            if (auto* container = findContainer (item.parameterId))
                container->setAccentColour (description.colour);
            for (const int alternate : item.alternateIds)
                if (auto* container = findContainer (alternate))
                {
                    // Alternates start hidden while the item's own container stays visible, so
                    // only the main control shows in the shared box at first.
                    container->setVisible (false);
                    container->setAccentColour (description.colour);
                }
        }
}

void Section::updateTitleLabel()
{
    // With a hidden title the label is never added as a child, and layoutTitle leaves the title
    // height at 0.
    if (description.hideTitle)
        return;
    titleLabel.setText (juce::String (description.name).toUpperCase(), juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, description.colour);
    addAndMakeVisible (titleLabel);
}

void Section::resized()
{
    // Recomputed on each resize because the margin depends on the current UI scale.
    contentArea = LayoutArithmetic::sectionContentArea (getWidth(), getHeight(), UIScale::scaledMargin());
    layoutTitle();
    layoutColumns();
}

void Section::layoutTitle()
{
    // Reset on each layout, so with a hidden title the switch and LED get 0 by 0 bounds and the
    // columns start at the top of the content area.
    titleHeight = 0.0f;
    if (! description.hideTitle)
    {
        const auto uiFont = getUIFont();
        // The title text is one and a half times the UI font; the row height is derived from the
        // plain font height.
        titleLabel.setFont (uiFont.withHeight (1.5f * uiFont.getHeight()));
        titleHeight = LayoutArithmetic::titleHeightForFont (uiFont.getHeight());
        titleLabel.setBounds (contentArea.withHeight ((int) titleHeight));
    }

    // The title-row switch and LED are squares at the left and right ends of the title row.
    const int square = (int) titleHeight;
    if (titleSwitch != nullptr)
        titleSwitch->setBounds (0, contentArea.getY(), square, square);
    if (titleLed != nullptr)
        titleLed->setBounds ((int) ((float) getWidth() - titleHeight), contentArea.getY(), square, square);
}

void Section::layoutColumns()
{
    // An item and its alternates share one box.
    for (const auto& box : LayoutArithmetic::placeItems (description.columns, contentArea, titleHeight))
    {
        // box.item points into the description's columns, which are const, so it stays valid for
        // the loop.
        if (auto* container = findContainer (box.item->parameterId))
            container->setBounds (box.bounds);
        for (const int alternate : box.item->alternateIds)
            if (auto* container = findContainer (alternate))
                container->setBounds (box.bounds);
    }
}

void Section::paint (juce::Graphics& g)
{
    if (! description.paintBackground)
        return;
    // A faint tint at the top that fades to almost nothing at the bottom, one pixel inside the edges.
    const float width = (float) std::max (0, getWidth() - 2);
    const float height = (float) std::max (0, getHeight() - 2);
    // The gradient runs from y = 1 down to y = height, so its end stops one pixel above the filled
    // rectangle's bottom edge.
    g.setGradientFill (juce::ColourGradient (description.colour.withAlpha ((juce::uint8) 0x36), 0.0f, 1.0f,
                                             description.colour.withAlpha ((juce::uint8) 0x03), 0.0f, height, false));
    g.fillRect (juce::Rectangle<float> (1.0f, 1.0f, width, height));
}
