#pragma once

#include "gui/editor/design/ControlDescription.h"
#include "gui/editor/design/LayoutRules.h"
#include "gui/editor/design/PageDescription.h"
#include "gui/editor/design/SectionLayout.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

// The instrument's layout as plain tables: each call builds them afresh.
namespace IlvexLayout
{
    // A (parameter id, description) pair for every parameter with a control of its own, module by
    // module.
    std::vector<std::pair<int, ControlDescription>> makeControlDescriptions();

    // The 23 sections, page by page and left to right on each page.
    std::vector<SectionDescription> makeSections();

    // The six pages over the sections of `makeSections`.
    std::vector<PageDescription> makePages();

    std::vector<std::unique_ptr<DimRule>> makeDimRules();
    std::vector<std::unique_ptr<SwitchRule>> makeSwitchRules();

    std::vector<juce::String> makePresetCategories();
}
