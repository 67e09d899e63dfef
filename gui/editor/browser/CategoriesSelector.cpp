/*
 * Creates one toggle button per category, keeps the list of switched-on categories and places the
 * buttons. A click goes through buttonToggled, which updates selectedCategories and reports the
 * whole list to the delegate; setSelectedCategories sets the states without reporting.
 * layoutButtons computes rows and slots for a width, and resized only turns those slots into
 * bounds, so the layout has to run first.
 */
#include "gui/editor/browser/CategoriesSelector.h"

#include <algorithm>

namespace
{
    // A label's length in the layout: its characters plus one.
    float labelLength (const juce::ToggleButton& button)
    {
        // For "BASS" this is 5.
        return (float) (button.getButtonText().length() + 1);
    }

    void centreRow (std::vector<ButtonSlot>& row, float width, float usedWidth)
    {
        // Rows start at half the unused width: a width of 100 with 80 used puts the first button
        // at 10.
        float x = (width - usedWidth) * 0.5f;
        for (auto& slot : row)
        {
            slot.x = x;
            x += slot.width;
        }
    }
}

CategoriesSelector::CategoriesSelector() = default;

CategoriesSelector::~CategoriesSelector()
{
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

void CategoriesSelector::setCategories (const std::vector<juce::String>& names)
{
    for (const auto& name : names)
    {
        auto button = std::make_unique<juce::ToggleButton> (name.toUpperCase());
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff252525));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00b8f8));
        // This stays transparent until the browser rings the current preset's categories by
        // setting it to white.
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (0x00000000));
        button->setLookAndFeel (&lookAndFeel);
        auto* raw = button.get();
        button->onClick = [this, name, raw] { buttonToggled (name, *raw); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

void CategoriesSelector::buttonToggled (const juce::String& name, juce::ToggleButton& button)
{
    const auto category = name.toLowerCase();
    // Switching on appends, which keeps the switching order; switching off removes every equal
    // entry.
    if (button.getToggleState())
        selectedCategories.push_back (category);
    else
        std::erase (selectedCategories, category);

    if (delegate != nullptr)
        delegate->categoriesChanged (selectedCategories);
}

void CategoriesSelector::setSelectedCategories (std::vector<juce::String> categories)
{
    for (auto& button : buttons)
    {
        const auto on = std::find (categories.begin(), categories.end(), button->getButtonText().toLowerCase()) != categories.end();
        button->setToggleState (on, juce::dontSendNotification);
    }
    selectedCategories = std::move (categories);
}

std::size_t CategoriesSelector::layoutButtons (float width)
{
    if (buttons.empty())
        return 0;

    rows.clear();
    rows.emplace_back();

    if (singleRow)
    {
        float total = 0.0f;
        for (const auto& button : buttons)
            total += labelLength (*button);

        float x = 0.0f;
        for (const auto& button : buttons)
        {
            // Widths are in proportion to label lengths: lengths 5, 4 and 5 over a width of 140
            // give 50, 40 and 50.
            const float w = labelLength (*button) / total * width;
            rows.back().push_back ({ button.get(), x, 0.0f, w });
            x += w;
        }
        return 1;
    }

    int row = 0;
    float used = 0.0f;
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        // Each character is one 8.5th of a third of the width: with a width of 170, "BASS" (length
        // 5) is about 33.3 wide.
        const float w = ((labelLength (*buttons[i]) / 8.5f) * width) / 3.0f;
        // A button that would reach the right edge starts a new row, and the finished row is
        // centred first.
        if (used + w >= width)
        {
            centreRow (rows.back(), width, used);
            rows.emplace_back();
            ++row;
            used = 0.0f;
        }

        rows.back().push_back ({ buttons[i].get(), used, (float) row, w });
        // The last row is centred here, counting its last button.
        if (i + 1 == buttons.size())
            centreRow (rows.back(), width, used + w);
        used += w;
    }
    return rows.size();
}

void CategoriesSelector::resized()
{
    area = getLocalBounds();
    const auto rowCount = (float) rows.size();
    const auto height = (float) getHeight();
    // Row r of n sits at r/n of the height and is 1/n high: with 3 rows in 90 pixels, row 1 is at
    // 30 and is 30 high.
    for (const auto& row : rows)
        for (const auto& slot : row)
            slot.button->setBounds ((int) ((float) area.getX() + slot.x), (int) (slot.row / rowCount * height + (float) area.getY()),
                                    (int) slot.width, (int) ((1.0f / rowCount) * height));
}
