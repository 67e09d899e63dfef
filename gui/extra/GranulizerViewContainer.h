#pragma once

#include "gui/extra/GrainsComponent.h"
#include "gui/extra/GranulizerViewBackground.h"
#include "gui/toolkit/UIContainer.h"

// Sound grains over a receding grid. Binds to no parameter: the grains are a list the view
// draws as it finds it.
class GranulizerViewContainer : public UIContainer
{
public:
    GranulizerViewContainer (ParameterUI* parameter, std::string name);

    void attach (juce::AudioProcessorValueTreeState&) override {}
    void resized() override;

    GranulizerViewBackground background;
    GrainsComponent grainsView;
};
