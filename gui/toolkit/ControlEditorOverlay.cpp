/*
 * Lays out up to two value panels side by side inside a rounded content area in the middle of the
 * overlay, and hides the overlay when a panel reports that editing finished. The constructor
 * creates every panel hidden. showTargets fills and reveals the panels it needs, and resized then
 * sizes them from the target count.
 */
#include "gui/toolkit/ControlEditorOverlay.h"

ControlEditorOverlay::ControlEditorOverlay()
{
    opacity = 0.95f;
    // The panels are added hidden, with this overlay as their delegate.
    for (int i = 0; i < panelCount; ++i)
    {
        auto panel = std::make_unique<ControlEditorParameter>();
        panel->delegate = this;
        addChildComponent (*panel);
        panels.push_back (std::move (panel));
    }
}

void ControlEditorOverlay::showTargets (std::vector<ControlEditorTarget> newTargets)
{
    // Targets beyond the panel count are dropped. An empty list leaves the earlier targets and the
    // visibility as they were.
    if (newTargets.size() > panels.size())
        newTargets.resize (panels.size());
    if (newTargets.empty())
        return;
    targets = std::move (newTargets);
    for (size_t i = targets.size(); i-- > 0;)
        panels[i]->setControl (targets[i]);
    for (size_t i = 0; i < panels.size(); ++i)
        panels[i]->setVisible (i < targets.size());
    resized();
    setVisible (true);
    toFront (false);
    // The first panel's field takes focus, so typing goes straight into it.
    panels.front()->textEditor.grabKeyboardFocus();
}

void ControlEditorOverlay::resized()
{
    // With no values yet, lay out as for one.
    const int n = std::max<int> (1, (int) targets.size());
    const int width = getWidth(), height = getHeight();
    // The side margin shrinks as the count grows. Width 1000 gives dx 400 and one 200 px panel for
    // one target, or dx 200 and two 300 px panels for two.
    const int dx = (int) (0.4f / (float) n * (float) width);
    // The content keeps the middle 30% of the height.
    const int dy = (int) (0.35f * (float) height);
    contentArea = { dx, dy, std::max (0, width - 2 * dx), std::max (0, height - 2 * dy) };
    for (int i = n; i-- > 0;)
        if ((size_t) i < panels.size())
            panels[(size_t) i]->setBounds (contentArea.getX() + i * contentArea.getWidth() / n, contentArea.getY(),
                                           contentArea.getWidth() / n, contentArea.getHeight());
}

void ControlEditorOverlay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff003d52));
    g.fillRoundedRectangle (contentArea.toFloat(), 0.015f * (float) contentArea.getHeight());
}
