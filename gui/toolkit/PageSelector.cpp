/*
 * Shows a row of radio-grouped toggle tabs that share one look-and-feel. setPages rebuilds the
 * tabs, and resized divides the width equally among them. A tab's click reports its index to the
 * delegate only when that tab is the one now on.
 */
#include "gui/toolkit/PageSelector.h"

PageSelector::PageSelector (PageSelectorDelegate* delegateToUse) : delegate (delegateToUse)
{
    // The style for the shared look-and-feel is set once here and is used by every tab.
    lookAndFeel.useCustomColours = true;
    lookAndFeel.onTextColour = juce::Colour (0xff1d1d1d);
    lookAndFeel.offTextColour = juce::Colour (0xffffffff);
    lookAndFeel.onBackgroundColour = juce::Colour (0xffeee2df);
    lookAndFeel.offBackgroundColour = juce::Colour (0xff00b8f8);
    lookAndFeel.squareBox = false;
    lookAndFeel.drawsOutline = false;
    lookAndFeel.offGradient = true;
    lookAndFeel.largeText = true;
}

PageSelector::~PageSelector()
{
    removeTabs();
}

void PageSelector::removeTabs()
{
    // Each tab drops the look-and-feel before it is destroyed.
    for (auto& tab : tabs)
        tab->setLookAndFeel (nullptr);
    tabs.clear();
}

void PageSelector::setPages (const std::vector<std::string>& names, int selectedIndex)
{
    // A second call replaces the tabs rather than appending another set.
    removeTabs();
    for (size_t i = 0; i < names.size(); ++i)
    {
        auto tab = std::make_unique<juce::ToggleButton>();
        tab->setLookAndFeel (&lookAndFeel);
        tab->setButtonText (names[i]);
        // All tabs share group 1, so turning one on turns the others off.
        tab->setRadioGroupId (1);
        // A selectedIndex outside the list of names leaves every tab off.
        if ((int) i == selectedIndex)
            tab->setToggleState (true, juce::dontSendNotification);
        // The group also reports the tab it turned off: only the tab now on is a choice.
        tab->onClick = [this, i] {
            if (delegate != nullptr && tabs[i]->getToggleState())
                delegate->pageSelected ((int) i);
        };
        addAndMakeVisible (*tab);
        tabs.push_back (std::move (tab));
    }
    // Lays out the new tabs at once instead of waiting for a size change.
    resized();
}

void PageSelector::resized()
{
    if (tabs.empty())
        return;
    // A 1-pixel border is kept on every side: 302 px and 3 tabs give 100-wide tabs at x 1, 101 and
    // 201.
    const float w = (float) std::max (0, getWidth() - 2) / (float) tabs.size();
    const int h = std::max (0, getHeight() - 2);
    float x = 0.0f;
    for (auto& tab : tabs)
    {
        tab->setBounds ((int) (1.0f + x), 1, (int) w, h);
        x += w;
    }
}
