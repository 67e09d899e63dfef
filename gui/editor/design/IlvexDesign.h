#pragma once

#include "PluginDesign.h"

#include "PageDescription.h"
#include "SectionLayout.h"

#include <memory>
#include <vector>

// The instrument's layout: 149 control descriptions, 23 sections on six pages, 13 dimming
// and 9 switching rules and the ten preset categories. Built once per editor; it owns its
// rules, whose state the editor reads and writes.
class IlvexDesign : public PluginDesign
{
public:
    IlvexDesign();

    std::vector<DimRule*> getDimRules() override;
    std::vector<SwitchRule*> getSwitchRules() override;
    // TODO(#21): the page and section components are made from the descriptions below once
    // the container base exists; until then there are no pages.
    std::vector<Page*> createPages() override { return {}; }
    ControlDescriptionMap createControlDescriptions() const override;
    std::vector<juce::String> getPresetCategories() const override;
    bool showsPackInfo() const override { return true; }

    // The sections, page by page and left to right, and the pages over them.
    const std::vector<SectionDescription>& getSectionDescriptions() const noexcept { return sections; }
    const std::vector<PageDescription>& getPageDescriptions() const noexcept { return pageDescriptions; }

private:
    const std::vector<SectionDescription> sections;
    const std::vector<PageDescription> pageDescriptions;
    const std::vector<std::unique_ptr<DimRule>> dimRules;
    const std::vector<std::unique_ptr<SwitchRule>> switchRules;
};
