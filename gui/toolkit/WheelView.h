#pragma once

#include "gui/toolkit/WheelLookAndFeel.h"

#include <memory>

// Told when a wheel moves, by the player or by the spring-back of the pitch wheel (message
// thread). Wheel 0 is pitch, 1 modulation; the value is 0..1.
class WheelViewDelegate
{
public:
    virtual ~WheelViewDelegate() = default;
    virtual void wheelMoved (int wheel, float value) = 0;
};

// A pitch (index 0) or modulation (index 1) wheel: a vertical slider from 0 to 1. The pitch
// wheel rests at 0.5 and springs back there when the player lets go. Values mirrored from
// incoming MIDI wait in `pendingValue` until the owner's timer shows them.
class WheelView : public juce::Component,
                  private juce::Slider::Listener
{
public:
    static constexpr int pitchWheel = 0;
    static constexpr int modulationWheel = 1;

    WheelView (WheelViewDelegate* delegate, int index);
    ~WheelView() override;

    // Shows the pending mirrored value, if any, without telling the delegate: the value came
    // from the engine's own MIDI and must not be sent back to it.
    void applyPendingValue();

    void resized() override;

    WheelViewDelegate* const delegate;
    WheelLookAndFeel lookAndFeel;
    const int index;
    std::unique_ptr<juce::Slider> slider;
    float pendingValue = 0.0f;
    bool pendingDirty = false;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WheelView)
};
