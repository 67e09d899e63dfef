#pragma once

#include "gui/toolkit/ButtonLookAndFeel.h"

#include <memory>
#include <string>
#include <vector>

// The owner of the page selector (the editor): told which tab was clicked.
class PageSelectorDelegate
{
public:
    virtual ~PageSelectorDelegate() = default;
    virtual void pageSelected (int pageIndex) = 0;
};

// The row of page tabs under the header. A click on a tab reports its index, also when the
// tab was already selected.
class PageSelector : public juce::Component
{
public:
    explicit PageSelector (PageSelectorDelegate*);
    ~PageSelector() override;

    // Replaces the tabs by one per name, the selected one on.
    void setPages (const std::vector<std::string>& names, int selectedIndex);
    void resized() override;

    PageSelectorDelegate* delegate;
    // Declared before the tabs, which draw with it until they are destroyed.
    ButtonLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::ToggleButton>> tabs;

private:
    void removeTabs();
};
