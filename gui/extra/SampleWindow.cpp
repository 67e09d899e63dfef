/*
 * Stacks waveformCount lanes, then the read heads and cursor layer on top, both covering the whole
 * window. resized divides the height evenly among the shown lanes. applyVisibleCount, which the
 * container runs when layoutChanged is set, hides the extra lanes and lays the rest out again.
 */
#include "gui/extra/SampleWindow.h"

SampleWindow::SampleWindow (SampleControlViewDelegate* cursorTarget)
    : controlView (cursorTarget)
{
    // The window itself takes no clicks, but its children can.
    setInterceptsMouseClicks (false, true);
    for (std::size_t i = 0; i < waveformCount; ++i)
    {
        waveforms.push_back (std::make_unique<SampleWaveform>());
        addAndMakeVisible (*waveforms.back());
    }
    // Added after the waveforms, so these layers paint above them.
    addAndMakeVisible (readHeads);
    addAndMakeVisible (controlView);
}

void SampleWindow::resized()
{
    const std::size_t lanes = shownLanes();
    if (lanes > 0)
    {
        // For example, a height of 200 with 2 lanes gives 100 pixels per lane.
        const float laneHeight = static_cast<float> (getHeight()) / static_cast<float> (lanes);
        for (std::size_t i = 0; i < lanes; ++i)
            waveforms[i]->setBounds (0, static_cast<int> (static_cast<float> (i) * laneHeight), getWidth(), static_cast<int> (laneHeight));
    }
    readHeads.setBounds (getLocalBounds());
    controlView.setBounds (getLocalBounds());
}

void SampleWindow::applyVisibleCount()
{
    const std::size_t lanes = shownLanes();
    for (std::size_t i = 0; i < waveforms.size(); ++i)
        waveforms[i]->setVisible (i < lanes);
    // Hidden lanes keep their old bounds; only the shown ones are placed again.
    resized();
    layoutChanged = false;
}
