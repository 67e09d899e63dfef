#pragma once

#include "gui/toolkit/KeyboardView.h"
#include "gui/toolkit/WheelView.h"

#include "plugin/MidiProcessorDelegate.h"

// The strip along the bottom of an instrument's editor: the pitch wheel, the modulation wheel
// and the 128-key keyboard. It is the processor's MIDI mirror: the mirror calls only mark keys
// and store wheel values; `refresh`, called on the editor's timer, repaints and moves them.
class PerformanceView : public juce::Component,
                        public MidiProcessorDelegate
{
public:
    // The delegates must outlive the view: a key still held when the view goes is released
    // through its delegate.
    PerformanceView (KeyboardKeyDelegate* keyDelegate, WheelViewDelegate* wheelDelegate);
    ~PerformanceView() override;

    void noteOn (int note, bool alternate) override;
    void noteOff (int note, bool alternate) override;
    void pitchWheelMoved (float value) override;
    void modWheelMoved (float value) override;

    // The editor's timer tick: repaints the keys the mirror changed and shows the mirrored
    // wheel values.
    void refresh();

    void resized() override;

    std::unique_ptr<KeyboardView> keyboard;
    std::unique_ptr<WheelView> pitchWheel;
    std::unique_ptr<WheelView> modWheel;
    int margin = 2;
    int wheelWidth = 24;

private:
    void setMirroredState (int note, bool alternate, bool down);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceView)
};
