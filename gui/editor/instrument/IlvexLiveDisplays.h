#pragma once

#include "gui/editor/instrument/IlvexContainerSetUp.h"
#include "gui/editor/instrument/MotionSequencerDisplay.h"
#include "gui/editor/instrument/WatchedParameter.h"

#include "plugin/PluginProcessor.h"

#include <array>
#include <memory>

class FilterView;
class WaveshaperWindow;

// The displays of the instrument's editor that follow parameters and engine values beyond
// what their own containers do: the motion sequencer's length, randomness, grid snap and
// playing step, the waveshaper's algorithm and live settings (and whether its strength
// matters), and the filter pad's type and stage count.
//
// It listens to the parameters it watches for as long as it exists. Their changes arrive on
// any thread and only raise a flag; `update`, on the editor's timer, reads the values from the
// parameter state and applies them. Displays whose container the editor lacks are skipped.
class IlvexLiveDisplays : private juce::AudioProcessorValueTreeState::Listener
{
public:
    IlvexLiveDisplays (PluginProcessor&, const IlvexContainerSetUp::ContainerLookup&);
    // Waits for a change being marked on another thread; none arrives afterwards.
    ~IlvexLiveDisplays() override;

    // Message thread, once per timer tick.
    void update();

    // The waveshaper shapes with its strength only while on with algorithm 2 or 3.
    static bool usesStrength (float state, float algorithm) noexcept;
    // The filter pad's response type for a "FilterType" value (types 1 to 3, else 0).
    static int filterTypeFor (float value) noexcept;
    static int stageCountFor (float doubleFilter) noexcept;

private:
    // Any thread: marks a watched parameter changed.
    void parameterChanged (const juce::String& identifier, float value) override;
    void applyWaveshaperState();
    void refreshWaveshaperView();
    void applyFilter();

    juce::AudioProcessorValueTreeState& state;
    const DSPKernel& kernel;
    WatchedParameter length, randomness, gridSnap, waveshaperState, waveshaperAlgorithm, filterType, doubleFilter;
    const std::array<WatchedParameter*, 7> watched;

    std::unique_ptr<MotionSequencerDisplay> sequencer;
    UIContainer* strengthContainer = nullptr;
    WaveshaperWindow* waveshaperWindow = nullptr;
    FilterView* filterView = nullptr;
};
