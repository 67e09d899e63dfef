#pragma once

#include "gui/extra/SampleControlView.h"
#include "gui/extra/SampleReadHeadsView.h"
#include "gui/extra/SampleWaveform.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// The content the sample view zooms and pans: one waveform per lane, the read heads and the
// cursor layer, each spanning the whole sound.
class SampleWindow : public UIView
{
public:
    explicit SampleWindow (SampleControlViewDelegate* cursorTarget);

    void resized() override;
    // Shows the first visible-count waveforms, hides the rest and lays the lanes out again.
    void applyVisibleCount();

    std::size_t waveformCount = 2;
    // Lanes laid out and shown; more than there are waveforms shows them all, 0 shows none.
    std::size_t visibleCount = 2;
    std::vector<std::unique_ptr<SampleWaveform>> waveforms;
    SampleReadHeadsView readHeads;
    SampleControlView controlView;
    bool layoutChanged = false;

private:
    std::size_t shownLanes() const noexcept { return std::min (visibleCount, waveforms.size()); }
};
