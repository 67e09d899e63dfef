#pragma once

#include "gui/toolkit/DragGesture.h"
#include "gui/toolkit/UIContainer.h"
#include "gui/toolkit/UIView.h"
#include "gui/toolkit/XYControlView.h"

#include <array>
#include <atomic>

// Assigns the frequency at a position of the axis's note scale to the host parameter, whose
// own range limits it, as a step of the drag.
void setFrequencyFromNormalisedPosition (float position, juce::RangedAudioParameter*, const XYAxis&, DragGesture&);

// What a press on a double slider moves, and where a drag puts the thumbs.
struct DoubleSliderThumbs
{
    enum Active
    {
        first = 0,
        second = 1,
        both = 2,
        none = 3
    };

    // A press at x (0..1 of the width): both thumbs when it falls between them and more than
    // 0.05 from each, else the nearer one (a tie picks the second).
    void press (float x);
    // A drag step to x: the active thumb follows x unclamped; both move by the distance from
    // the press, each clamped to 0..1, so the band narrows at an end.
    void dragTo (float x);

    std::array<float, 2> positions {};
    std::array<float, 2> saved {};
    float pressPosition = 0.0f;
    Active active = none;
};

// Two frequencies as two thumbs on one bar laid out on the note scale, with the three
// segments below, between and above them in their own colours and both values as "Hz"
// readouts at the ends.
class DoubleSliderView : public UIView
{
public:
    DoubleSliderView();
    ~DoubleSliderView() override;

    // "632 Hz": the value rounded, halves away from zero.
    static juce::String readoutText (float frequency);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Any thread: the thumb of the parameter the identifier names follows its value.
    void parameterValueChanged (const juce::String& identifier, float value);
    // Message thread: repaints when a value changed.
    void refresh();

    XYAxis firstAxis, secondAxis;
    Parameter* firstParameter = nullptr;
    Parameter* secondParameter = nullptr;
    juce::RangedAudioParameter* firstHostParameter = nullptr;
    juce::RangedAudioParameter* secondHostParameter = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    std::array<std::atomic<float>, 2> positions {};
    std::atomic<bool> dirty { false };
    // Lower, middle and upper segment.
    std::array<juce::Colour, 3> segmentColours { juce::Colour (0xff54bd61), juce::Colour (0xff00b8f8),
                                                 juce::Colour (0xffff6759) };
    juce::Label firstValueLabel, secondValueLabel;

private:
    void dragStep (float x);

    DoubleSliderThumbs thumbs;
    DragGesture drag { *this };
};

// A range over two frequency parameters, built for the double slider type. The description's
// numbers are the segments' ARGB colours (their bit patterns); missing ones keep the defaults.
class DoubleSliderContainer : public UIContainer, private juce::AudioProcessorValueTreeState::Listener
{
public:
    DoubleSliderContainer (Parameter* first, Parameter* second, std::string containerName, std::vector<float> colours);
    ~DoubleSliderContainer() override;

    void attach (juce::AudioProcessorValueTreeState&) override;
    void refresh() override { view.refresh(); }
    void setDimmed (bool) override;
    void resized() override;
    // A right press asks for the first value, then the second.
    void mouseDown (const juce::MouseEvent&) override;

    DoubleSliderView view;

private:
    void parameterChanged (const juce::String& identifier, float value) override { view.parameterValueChanged (identifier, value); }
};
