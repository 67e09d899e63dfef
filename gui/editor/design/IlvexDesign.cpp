#include "IlvexDesign.h"

#include "IlvexLayout.h"

namespace
{
    template <typename Rule>
    std::vector<Rule*> pointersTo (const std::vector<std::unique_ptr<Rule>>& rules)
    {
        std::vector<Rule*> pointers;
        for (const auto& rule : rules)
            pointers.push_back (rule.get());
        return pointers;
    }
}

IlvexDesign::IlvexDesign()
    : PluginDesign (1400, 590, 0.5f, 1.2f),
      sections (IlvexLayout::makeSections()),
      pageDescriptions (IlvexLayout::makePages()),
      dimRules (IlvexLayout::makeDimRules()),
      switchRules (IlvexLayout::makeSwitchRules())
{
}

std::vector<DimRule*> IlvexDesign::getDimRules()
{
    return pointersTo (dimRules);
}

std::vector<SwitchRule*> IlvexDesign::getSwitchRules()
{
    return pointersTo (switchRules);
}

ControlDescriptionMap IlvexDesign::createControlDescriptions() const
{
    return ControlDescriptionMap (IlvexLayout::makeControlDescriptions());
}

std::vector<juce::String> IlvexDesign::getPresetCategories() const
{
    return IlvexLayout::makePresetCategories();
}
