/*
 * Builds the instrument's layout once from the IlvexLayout tables and keeps it alive for the
 * editor. The constructor turns each section description into a Section component. It then hands
 * every page description those sections in build order, so the page's slots can refer to them by
 * index. The getters return non-owning pointers that stay valid only as long as this design does.
 */
#include "gui/editor/design/IlvexDesign.h"

#include "gui/editor/design/IlvexLayout.h"

namespace
{
    template <typename T>
    std::vector<T*> pointersTo (const std::vector<std::unique_ptr<T>>& owned)
    {
        std::vector<T*> pointers;
        for (const auto& object : owned)
            pointers.push_back (object.get());
        return pointers;
    }
}

IlvexDesign::IlvexDesign()
    : PluginDesign (1400, 590, 0.5f, 1.2f),
      sectionDescriptions (IlvexLayout::makeSections()),
      pageDescriptions (IlvexLayout::makePages()),
      dimRules (IlvexLayout::makeDimRules()),
      switchRules (IlvexLayout::makeSwitchRules())
{
    // Index i here is the i-th section of makeSections, which is the numbering makePages counts
    // through.
    std::vector<Section*> sectionsByIndex;
    for (const auto& description : sectionDescriptions)
    {
        sectionComponents.push_back (std::make_unique<Section> (description));
        sectionsByIndex.push_back (sectionComponents.back().get());
    }
    for (const auto& page : pageDescriptions)
        pageComponents.push_back (std::make_unique<Page> (page.makeSlots (sectionsByIndex), page.name));
}

std::vector<Page*> IlvexDesign::createPages()
{
    return pointersTo (pageComponents);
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
