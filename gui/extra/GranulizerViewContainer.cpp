/*
 * Stacks the grid and the grains in the same content area, with the grains added last so they
 * paint above the grid.
 */
#include "gui/extra/GranulizerViewContainer.h"

GranulizerViewContainer::GranulizerViewContainer (ParameterUI* descriptor, std::string containerName)
    : UIContainer (descriptor, std::move (containerName))
{
    addAndMakeVisible (background);
    addAndMakeVisible (grainsView);
}

void GranulizerViewContainer::resized()
{
    UIContainer::resized();
    const auto area = getContentArea();
    background.setBounds (area);
    // Identical bounds keep the grains' projection aligned with the grid's.
    grainsView.setBounds (area);
}
