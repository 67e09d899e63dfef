#pragma once

#include "gui/editor/design/PluginDesign.h"

#include "gui/editor/design/Page.h"
#include "gui/editor/design/PageDescription.h"
#include "gui/editor/design/Section.h"

#include <memory>
#include <vector>

// The instrument's layout: the description of every control it shows, 23 sections on six
// pages, 13 dimming and 9 switching rules and the ten preset categories. Built once per
// editor; it owns its pages, sections and rules (the editor reads and writes the rules' state).
class IlvexDesign : public PluginDesign
{
public:
    IlvexDesign();

    std::vector<DimRule*> getDimRules() override;
    std::vector<SwitchRule*> getSwitchRules() override;
    // The same six pages on every call.
    std::vector<Page*> createPages() override;
    ControlDescriptionMap createControlDescriptions() const override;
    std::vector<juce::String> getPresetCategories() const override;
    bool showsPackInfo() const override { return true; }

    // The sections, page by page and left to right, and the pages over them.
    const std::vector<SectionDescription>& getSectionDescriptions() const noexcept { return sectionDescriptions; }
    const std::vector<PageDescription>& getPageDescriptions() const noexcept { return pageDescriptions; }

private:
    const std::vector<SectionDescription> sectionDescriptions;
    const std::vector<PageDescription> pageDescriptions;
    // Pages are declared after the sections they hold, so they go first.
    std::vector<std::unique_ptr<Section>> sectionComponents;
    std::vector<std::unique_ptr<Page>> pageComponents;
    const std::vector<std::unique_ptr<DimRule>> dimRules;
    const std::vector<std::unique_ptr<SwitchRule>> switchRules;
};
