#pragma once

#include "gui/toolkit/ControlEditorParameter.h"
#include "gui/toolkit/Overlay.h"

// The value-entry overlay: one panel per value (two at most) side by side in the middle of
// the page area. It hides itself when a panel applied a value or on a press outside.
class ControlEditorOverlay : public Overlay, private ControlEditorParameterDelegate
{
public:
    static constexpr int panelCount = 2;

    ControlEditorOverlay();

    // Fills the panels from the last target down to the first, shows those panels and hides
    // the others, lays out and shows the overlay. Nothing is shown for no targets.
    void showTargets (std::vector<ControlEditorTarget>);

    void paint (juce::Graphics&) override;
    void resized() override;

    std::vector<std::unique_ptr<ControlEditorParameter>> panels;
    std::vector<ControlEditorTarget> targets;

private:
    void controlEditingFinished() override { setVisible (false); }
};
