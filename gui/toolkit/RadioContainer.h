#pragma once

#include "gui/toolkit/ButtonLookAndFeel.h"
#include "gui/toolkit/ParameterListenerContainer.h"

// A choice parameter as one toggle per choice, in a column or a row. Button i stands for the
// value i, or i / (count - 1) when the choices map onto 0..1.
class RadioContainer : public ParameterListenerContainer
{
public:
    RadioContainer (Parameter* parameter, std::string name, std::vector<std::string> labels);
    ~RadioContainer() override;

    void refresh() override;
    void resized() override;

    // The button a host value selects: rounded on the unit range, else truncated.
    int indexForValue (float value) const;
    // The value button i stands for.
    float valueForIndex (int index) const;

    bool mapsToUnitRange = false;
    bool limitWidthToHeight = false;
    bool horizontal = false;

    // Declared before the buttons, which draw with it until they are destroyed.
    ButtonLookAndFeel lookAndFeel;
    std::vector<std::unique_ptr<juce::ToggleButton>> buttons;

protected:
    void onValueArrived (float value) override;

private:
    void choose (int index);

    std::atomic<int> selectedIndex { 0 };
};
