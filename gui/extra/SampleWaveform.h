#pragma once

#include "gui/toolkit/UIView.h"

#include <cstddef>
#include <vector>

// One channel lane of a sampled sound: the peaks of the visible part as a filled outline, bright
// between cursor 1 and cursor 2 and grey elsewhere. It does not own the samples.
class SampleWaveform : public UIView
{
public:
    static constexpr std::size_t pointCount = 800;

    SampleWaveform();

    // The channel's sound; null or empty draws a flat line.
    void setSamples (const float* samples, std::size_t count) noexcept;

    // Refills the point arrays for the visible range. Reads only inside the sound, whatever the
    // range and direction.
    void buildPath() noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    const float* samples = nullptr;
    std::size_t sampleCount = 0;
    float gain = 1.0f;
    bool reversed = false;
    // The sample position each point starts at, and the peaks of the samples it covers.
    std::vector<float> positions, maxima, minima;
    // Fewer than 2 samples per point: the maxima hold one interpolated value each.
    bool interpolated = false;
    float visibleStart = 0.0f, visibleEnd = 1.0f;
    float regionStart = 0.0f, regionEnd = 1.0f;
    juce::Path path;
    bool repaintPending = false;
    bool pathDirty = true;

private:
    void rebuildOutline (float centre);
    void drawOutline (juce::Graphics&);
};
