/*
 * A minimal plugin processor for the sample-view tests. SampleParameterList declares the eight
 * parameters the view follows in the order the view expects, then one parameter nothing follows,
 * then a four-value display slot. SampleTestKernel binds that list and does no audio work.
 * SampleTestProcessor wraps the kernel and gives tests host-side reads and writes in plain units,
 * descriptor lookups and the undo manager. Tests build the view from sampleParameters and then
 * drive it through set.
 */
#pragma once

#include "engine/kernel/DSPKernel.h"
#include "engine/parameters/ParameterList.h"
#include "plugin/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <string>

// The eight parameters a sample view follows, a display value of four floats (wings and two
// frequencies) and one parameter no family here listens to.
class SampleParameterList : public ParameterList
{
public:
    // The sample view's roles in its order, then the rest.
    enum Id
    {
        // sampleParameters walks from reverse to slope by number, so these eight must stay first
        // and contiguous, in this order.
        reverse,
        gain,
        cursor1,
        cursor2,
        cursor3,
        mode,
        loop,
        slope,
        unrelated,
        display,
        count
    };

    SampleParameterList() : ParameterList (count)
    {
        addParameter (reverse, "SampleReverse", 0.0f, 1.0f, 0.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (gain, "SampleGain", -24.0f, 24.0f, 0.0f, ParameterKind::Decibels);
        // The cursor defaults of 10, 90 and 40 percent show on the view as positions 0.1, 0.9 and
        // 0.4.
        addParameter (cursor1, "SampleStart", 0.0f, 100.0f, 10.0f, ParameterKind::Percent);
        addParameter (cursor2, "SampleEnd", 0.0f, 100.0f, 90.0f, ParameterKind::Percent);
        addParameter (cursor3, "SampleLoopStart", 0.0f, 100.0f, 40.0f, ParameterKind::Percent);
        addParameter (mode, "SampleMode", 0.0f, 2.0f, 0.0f, ParameterKind::Integer, { ParameterFlag::Stepped });
        addParameter (loop, "SampleLoop", 0.0f, 1.0f, 1.0f, ParameterKind::OnOff, { ParameterFlag::Stepped });
        addParameter (slope, "SampleLoopSlope", 0.0f, 100.0f, 50.0f, ParameterKind::Percent);
        addParameter (unrelated, "Unrelated", 0.0f, 100.0f, 0.0f, ParameterKind::Percent);
        // A display value of four floats rather than a host parameter; displayDescriptor reaches
        // it.
        addUIParameter (display, "Firefly", 4);
    }

    std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }
};

class SampleTestKernel : public DSPKernel
{
public:
    SampleTestKernel() { bindParameterList (std::make_unique<SampleParameterList>()); }

    void resetProcessing() override {}
    void setDiscreteParameter (int, float) override {}

    // As the audio thread publishes at the end of a block.
    void publish (int id, int index, float value) { writeDisplayValue (id, index, value); }
};

class SampleTestProcessor : public PluginProcessor
{
public:
    SampleTestProcessor()
        : PluginProcessor (std::make_unique<SampleTestKernel>(),
                           BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true), "sample")
    {
        // The history is cleared after the base constructor has run, so every test starts with
        // canUndo false. One undo then reaches back only to what the test itself did.
        parameters.undoManager->clearUndoHistory();
    }

    const juce::String getName() const override { return "Sample"; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    void processAudio (juce::AudioBuffer<float>&, int, int) override {}

    // The static_cast holds because the constructor hands over a SampleTestKernel.
    SampleTestKernel& kernel() { return static_cast<SampleTestKernel&> (getKernel()); }
    Parameter* descriptor (int id) { return getKernel().getParameterList()->getParameter (id); }
    ParameterBase* anyDescriptor (int id) { return getKernel().getParameterList()->getDescriptor (id); }
    // The dynamic_cast yields null if the display descriptor is not a ParameterUI.
    ParameterUI* displayDescriptor() { return dynamic_cast<ParameterUI*> (anyDescriptor (SampleParameterList::display)); }
    // Finds the state's parameter by the descriptor's name. The id therefore needs both a
    // descriptor and a state parameter of that name.
    juce::RangedAudioParameter& host (int id) { return *parameters.getParameter (juce::String (descriptor (id)->name)); }
    float plainValue (int id)
    {
        auto& p = host (id);
        // Converts the normalised value back to plain units. For example, 0.3 on SampleStart's
        // 0..100 range gives 30.
        return p.convertFrom0to1 (p.getValue());
    }
    void set (int id, float plain)
    {
        auto& p = host (id);
        // Writes in plain units through setValueNotifyingHost, so the state's listeners fire as
        // they would for a change from the host.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }
    juce::UndoManager& undo() { return *parameters.undoManager; }

    // The descriptors of the sample view's eight parameters, in the order the factory hands them.
    std::vector<Parameter*> sampleParameters()
    {
        std::vector<Parameter*> list;
        for (int id = SampleParameterList::reverse; id <= SampleParameterList::slope; ++id)
            list.push_back (descriptor (id));
        return list;
    }
};
