#pragma once

#include "gui/toolkit/DisplayValueReader.h"
#include "gui/toolkit/SliderLookAndFeel.h"
#include "gui/toolkit/UIContainer.h"

// The slider inside slider and knob containers. A right press is left to the container's
// value entry and never moves the slider.
class CustomSlider : public juce::Slider
{
public:
    void mouseDown (const juce::MouseEvent&) override;
};

// One continuous host parameter as a vertical slider under the name label, bound to the host
// with an attachment (one undo step per drag), drawing the engine's modulated value.
class SliderContainer : public UIContainer
{
public:
    SliderContainer (Parameter* parameter, std::string name, std::vector<std::string> strings);
    ~SliderContainer() override;

    void setParameter (ParameterBase*) override;
    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void resized() override;

    // Narrows the slider (the operator levels).
    bool compactWidth = false;

    // Declared before the slider, which draws with it until it is destroyed.
    SliderLookAndFeel lookAndFeel;
    CustomSlider slider;

protected:
    // Pulls the engine's modulated value into the look; true when it changed.
    bool refreshDisplayValue();

    DisplayValueReader display;
    float lastDisplayValue = 0.0f;

private:
    // Declared after the slider: destroyed before it.
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

// The dot of a knob that lights up when the engine publishes a trigger and fades over the
// following timer ticks. A trigger is a positive value that differs from the one last seen.
struct KnobPulse
{
    float pulse = 0.0f;
    float lastSeen = 0.0f;

    // One timer tick with the value published now; true when the dot must be drawn again.
    bool step (float published);
};

// The rotary form, with an optional pulse dot driven by a display-only value of the engine.
class KnobContainer : public SliderContainer
{
public:
    KnobContainer (Parameter* parameter, std::string name, std::vector<std::string> strings);

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override;
    void paint (juce::Graphics&) override;

    ParameterUI* secondParameter = nullptr;
    KnobPulse pulse;

private:
    DisplayValueReader secondDisplay;
};

// A knob that draws a named shape (its first string) in place of its value text.
class WaveformKnobContainer : public KnobContainer
{
public:
    WaveformKnobContainer (Parameter* parameter, std::string name, std::vector<std::string> strings);
};
