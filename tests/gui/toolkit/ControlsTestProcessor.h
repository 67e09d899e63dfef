#pragma once

#include "engine/kernel/DSPKernel.h"
#include "engine/parameters/ParameterList.h"
#include "gui/toolkit/UIContainerDelegate.h"
#include "plugin/PluginProcessor.h"

#include <string>

// A processor with one parameter of each kind the generic controls show, over a kernel that
// renders nothing but lets a test publish display values as the audio thread would.
class ControlsParameterList : public ParameterList
{
public:
    enum Id
    {
        level,      // percent, publishes its modulated value
        lfoRate,    // a rate shown as a period
        filterState,// on/off
        lfoShape,   // 0..4 with index texts
        modSource,  // 0..3 with index texts, for menus
        lfoTrigger, // display only: the knob's pulse
        delayTime,  // seconds
        filterCutoff,    // Hertz on a note scale, publishes the live cutoff as a note
        filterResonance, // dB
        count
    };

    ControlsParameterList() : ParameterList (count)
    {
        addRangedParameter (level, "Level", makeNumericRange (0.0f, 100.0f, ParameterKind::Percent), 50.0f, 1);
        addParameter (lfoRate, "LfoRate", 0.01f, 20.0f, 1.0f, ParameterKind::Rate);
        addParameter (filterState, "FilterState", 0.0f, 1.0f, 0.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addRangedParameter (lfoShape, "LfoShape", indexRange (4.0f, shapeText), 0.0f);
        addRangedParameter (modSource, "ModSource", indexRange (3.0f, sourceText), 0.0f);
        addUIParameter (lfoTrigger, "LfoTrigger", 1);
        addParameter (delayTime, "DelayTime", 0.0f, 2.0f, 0.5f, ParameterKind::Seconds);
        addRangedParameter (filterCutoff, "FilterCutoff", withCurve (makeNumericRange (20.0f, 20000.0f, ParameterKind::Hertz), ParameterCurves::note), 6000.0f, 1);
        addParameter (filterResonance, "FilterResonance", -24.0f, 24.0f, -6.0f, ParameterKind::Decibels);
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }

private:
    static ParameterRange indexRange (float maximum, IndexTextFunction text)
    {
        auto range = makeNumericRange (0.0f, maximum, ParameterKind::Integer, { ParameterFlag::Stepped });
        range.indexText = text;
        return range;
    }

    static std::string shapeText (int index)
    {
        static const char* const names[] = { "sin", "tri", "saw", "sqr", "rand" };
        return index >= 0 && index < 5 ? names[index] : "";
    }

    static std::string sourceText (int index)
    {
        static const char* const names[] = { "Mod Wheel", "Pressure", "Slide", "Envelope" };
        return index >= 0 && index < 4 ? names[index] : "";
    }
};

class ControlsKernel : public DSPKernel
{
public:
    explicit ControlsKernel (std::unique_ptr<ParameterList> list = std::make_unique<ControlsParameterList>())
    {
        bindParameterList (std::move (list));
    }

    void resetProcessing() override {}
    void setDiscreteParameter (int, float) override {}

    // As the audio thread publishes at the end of a block.
    void publish (int id, float value, bool flag = false)
    {
        writeDisplayValue (id, 0, value);
        writeDisplayFlag (id, flag);
    }
};

class ControlsProcessor : public PluginProcessor
{
public:
    // Another list for controls that need parameters of their own.
    explicit ControlsProcessor (std::unique_ptr<ParameterList> list = std::make_unique<ControlsParameterList>())
        : PluginProcessor (std::make_unique<ControlsKernel> (std::move (list)),
                           BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), "controls")
    {
        parameters.undoManager->clearUndoHistory();
    }

    const juce::String getName() const override { return "Controls"; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void processAudio (juce::AudioBuffer<float>&, int, int) override {}

    ControlsKernel& kernel() { return static_cast<ControlsKernel&> (getKernel()); }
    Parameter* descriptor (int id) { return getKernel().getParameterList()->getParameter (id); }
    ParameterBase* anyDescriptor (int id) { return getKernel().getParameterList()->getDescriptor (id); }
    juce::RangedAudioParameter& host (int id) { return *parameters.getParameter (juce::String (descriptor (id)->name)); }
    float plainValue (int id) { auto& p = host (id); return p.convertFrom0to1 (p.getValue()); }
    juce::UndoManager& undo() { return *parameters.undoManager; }
};

// Records what a container asks its owner for.
struct RecordingContainerDelegate : UIContainerDelegate
{
    void showControlEditor (std::vector<ControlEditorEntry> entries) override { calls.push_back (std::move (entries)); }
    std::vector<std::vector<ControlEditorEntry>> calls;
};

// Counts how often a host parameter is set, whoever sets it.
struct AssignmentCounter : juce::AudioProcessorParameter::Listener
{
    explicit AssignmentCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~AssignmentCounter() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}
    juce::AudioProcessorParameter& parameter;
    int count = 0;
};
