#pragma once

#include "gui/extra/PublishedValues.h"
#include "gui/toolkit/ContainerBuilder.h"
#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/UIView.h"
#include "gui/toolkit/XYControlView.h"

#include <array>
#include <atomic>
#include <memory>

// The response of a low-pass (filter 1) and a high-pass (filter 2) in series, on fixed axes:
// 12 Hz and eleven octaves up across the width, -24 dB to +24 dB from bottom to top. A darker
// curve shows what the engine plays now. Each enabled filter has a handle at its frequency and
// resonance; dragging it writes both through the same axes, so it stays under the mouse, as
// one undo step and one host change gesture per parameter. Each filter's optional on/off
// parameter gets an "LP" or "HP" switch.
class DoubleFilterView : public UIView
{
public:
    using Group = DoubleFilterDescriptors::Filter;

    // Slots of the eight descriptors: filter 1's four, then filter 2's.
    enum Member
    {
        frequency = 0,
        resonance = 1,
        gain = 2,
        onSwitch = 3
    };
    static constexpr int slot (int filter, Member member) { return 4 * filter + member; }

    struct Settings
    {
        float frequency = 1000.0f;
        float resonance = 0.0f;
        float gain = 0.0f;
        bool enabled = false;
    };

    static constexpr float lowestFrequency = 12.0f;
    static constexpr float octaveCount = 11.0f;
    static constexpr float decibelRange = 24.0f;
    // The highest frequency drawn, just under half of 44.1 kHz.
    static constexpr float highestDrawnFrequency = 21940.299f;

    // The axes: position 0..1 across (frequency) and up (decibels), and back.
    static float frequencyAt (float position);
    static float positionOfFrequency (float frequency);
    static float decibelsAt (float position);
    static float positionOfDecibels (float decibels);

    // The closed response shape for a view size; a disabled filter does not act.
    static juce::Path computeResponsePath (float width, float height, const std::array<Settings, 2>&);
    // "1000 Hz\n0.7 dB".
    static juce::String readoutText (float frequency, float resonance);
    // The handle a press takes (0 or 1), or -1 with neither filter enabled. With both
    // enabled the nearer one; an exact tie goes to handle 2.
    static int chooseHandle (const std::array<bool, 2>& enabled, juce::Point<float> mouse,
                             const std::array<juce::Point<float>, 2>& handles);

    DoubleFilterView (const Group& lowPass, const Group& highPass);
    ~DoubleFilterView() override;

    // Binds the present members to their host parameters, switches and live values.
    void attach (juce::AudioProcessorValueTreeState&);
    // Any thread (the state's listener): follow on/off changes and ask for an update.
    void setParameterValue (const juce::String& identifier, float value);
    // Message thread, every editor tick: follow the live values; repaint when anything changed.
    void updateIfChanged();
    // The colour and its two handle shades.
    void setColours (juce::Colour);

    bool isEnabled (int filter) const { return filterEnabled[(size_t) filter].load(); }
    // A handle's centre from its host parameters' current values, unclamped.
    juce::Point<float> handleCentre (int filter) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::array<Parameter*, 8> descriptors {};
    std::array<XYAxis, 8> axes;
    std::array<juce::RangedAudioParameter*, 8> parameters {};
    juce::AudioProcessorValueTreeState* state = nullptr;
    std::unique_ptr<OnOffContainer> lowPassButton, highPassButton;
    juce::Label lowPassReadout, highPassReadout;
    std::array<juce::Path, 2> handlePaths;
    juce::Path responsePath, liveResponsePath;
    juce::Colour lighterColour, darkerColour;
    bool dragging = false;
    int activeHandle = 0;
    bool hovered = false;
    juce::Point<float> mousePosition;
    bool nearerHandleIsFirst = true;
    std::atomic<bool> needsUpdate { false };

private:
    float plainValue (int slot) const;
    Settings settingsFor (int filter) const;
    void dragStep (const juce::MouseEvent&);
    void recompute();
    void updateReadouts (const std::array<Settings, 2>&);

    DragGesture drag { *this };
    std::array<std::atomic<bool>, 2> filterEnabled {};
    // Frequency, resonance and gain of each filter as the engine last published them.
    std::array<PublishedValues, 6> liveValues;
};
