#pragma once

#include "gui/extra/MultiCurvesComponent.h"
#include "gui/toolkit/UIContainer.h"

#include <memory>

// A display of travelling curves without a label; it reads no parameter.
class MultiOscilloscopeContainer : public UIContainer
{
public:
    MultiOscilloscopeContainer (ParameterUI* parameter, std::string name,
                                std::unique_ptr<MultiCurvesComponent> curves = std::make_unique<MultiCurvesComponent>());

    void attach (juce::AudioProcessorValueTreeState&) override {}
    void refresh() override;
    void resized() override;

    std::unique_ptr<MultiCurvesComponent> curves;
    bool repaintRequested = false;
};
