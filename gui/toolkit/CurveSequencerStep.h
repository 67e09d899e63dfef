#pragma once

#include "engine/parameters/Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

// Told when a step's value has reached the screen, so the previous step's curve can end there.
class CurveSequencerStepDelegate
{
public:
    virtual ~CurveSequencerStepDelegate() = default;
    virtual void stepValueChanged (int stepIndex, float value) = 0;
};

// The strip under a step with an icon of its curve kind.
class CurveSequencerStepFooter : public juce::Component
{
public:
    // The icon of a curve kind (0 to 4) in a footer of the given size; empty for other kinds.
    static juce::Path createIcon (int kind, float width, float height);

    void paint (juce::Graphics&) override;

    // Written by the step's listener on any thread.
    std::atomic<int> curveKind { 0 };
    juce::Colour colour { 0xff00b8f8 };
    bool dimmed = false;
};

// One step of a curve sequencer: its value as a curve segment over a filled area, a bar for the
// sequencer's randomness and a fading flash when the sequencer reaches it. It follows its value
// (and curve-kind) host parameter; the owner's refresh turns changes into repaints.
class CurveSequencerStep : public juce::Component, private juce::AudioProcessorValueTreeState::Listener
{
public:
    // The range and identifier copied from a descriptor (0..1 and no identifier without one).
    struct Range
    {
        explicit Range (const Parameter*);

        float minimum = 0.0f;
        float maximum = 1.0f;
        std::string identifier;
    };

    // Kind parameter: null when the steps have no curve kinds.
    CurveSequencerStep (int index, Parameter* valueDescriptor, Parameter* kindDescriptor);
    ~CurveSequencerStep() override;

    // Resolves the parameters, follows them and takes their current values.
    void attach (juce::AudioProcessorValueTreeState&);
    // The start and end value of the step's segment for a curve kind.
    static std::pair<float, float> curveEnds (int kind, float value, float endValue);
    // Plain value of the value parameter for a step value 0..1.
    float plainValueOf (float stepValue) const;

    void startHighlight (float length);
    // One refresh tick of a running highlight: the flash falls from 0.8 to 0 over its length.
    void advanceHighlight();

    void paint (juce::Graphics&) override;
    void resized() override;

    const int index;
    float curveArea = 0.88f;
    CurveSequencerStepDelegate* delegate = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    const Range valueRange;
    const std::unique_ptr<Range> kindRange;
    juce::RangedAudioParameter* valueParameter = nullptr;
    juce::RangedAudioParameter* kindParameter = nullptr;
    Parameter* const valueDescriptor;
    Parameter* const kindDescriptor;
    CurveSequencerStepFooter footer;
    float baseLevel = 0.0f;
    // Written by the listener on any thread.
    std::atomic<float> value { 0.5f };
    std::atomic<int> curveKind { 0 };
    std::atomic<bool> dirty { false };
    float randomness = 0.0f;
    float endValue = 0.5f;
    bool dimmed = false;
    juce::Colour colour { 0xff00b8f8 };
    bool highlightActive = false;
    int highlightCount = 0;
    float highlightLevel = 0.0f;
    float highlightLength = 0.0f;

private:
    void parameterChanged (const juce::String& identifier, float newValue) override;
    float stepValueOf (float plainValue) const;

    // The identifiers as the listener compares them, made once: it must not allocate.
    const juce::String valueIdentifier, kindIdentifier;
};
