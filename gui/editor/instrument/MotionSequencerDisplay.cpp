/*
 * Drives the motion sequencer container directly: grid lines, snap centre and base level at
 * set-up, then length, randomness and grid snap from parameters, and a highlight on the step the
 * engine plays. The last published step is remembered so a step flashes once when it becomes
 * current, not on every tick.
 */
#include "gui/editor/instrument/MotionSequencerDisplay.h"

#include "gui/editor/instrument/WholeNumbers.h"

#include <cmath>

MotionSequencerDisplay::MotionSequencerDisplay (CurveSequencerContainer& sequencer) : container (sequencer) {}

void MotionSequencerDisplay::setUpGrid()
{
    std::vector<CurveSequencerGridLabel> lines;
    for (int k = 0; k < gridLineCount; ++k)
        lines.push_back ({ (float) k / (float) (gridLineCount - 1), {}, false, 0.4f });
    container.grid.setGridLabels (std::move (lines));
    container.grid.snapCentre = 0.5f;
    for (auto& step : container.steps)
        step->baseLevel = 0.5f;
}

void MotionSequencerDisplay::setGridSnap (bool snaps)
{
    container.grid.snapToLines = snaps;
}

void MotionSequencerDisplay::applyLength (float length)
{
    const int existing = (int) container.steps.size();
    if (existing == 0)
        return;
    // With 16 steps: a length of 7.6 rounds to 8, a non-finite length falls back to 16, and 0 or
    // less is held at 1.
    const int n = juce::jlimit (1, existing, WholeNumbers::rounded (length, existing));
    container.stepCount = n;
    container.grid.stepCount = n;
    container.grid.repaint();
    for (int j = 0; j < n; ++j)
        container.stepValueChanged (j, container.steps[(size_t) j]->value.load());
    container.resized();
}

void MotionSequencerDisplay::applyRandomness (float percent)
{
    const float r = percent / 100.0f;
    container.randomness = r;
    for (auto& step : container.steps)
    {
        step->randomness = r;
        step->repaint();
    }
}

void MotionSequencerDisplay::showCurrentStep (float published)
{
    const int s = WholeNumbers::rounded (published, -1);
    if (s >= 0 && s != shownStep && s < (int) container.steps.size())
        container.steps[(size_t) s]->startHighlight (std::max (12.0f / container.stepGrouping, 1.0f));
    // Stored even when -1 or out of range, so a later return to the same step flashes it again.
    shownStep = s;
}
