#pragma once

#include "engine/core/EngineLimits.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/kernel/MidiKernel.h"

#include "engine/blocks/Gain.h"
#include "engine/blocks/HeldValues.h"
#include "engine/blocks/PeakMeter.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/effects/EffectsChain.h"
#include "engine/modulation/ArpStage.h"
#include "engine/modulation/MotionSequencerStage.h"
#include "engine/parameters/ModulationDestinations.h"
#include "engine/synth/FmPolySynth.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The kernel of an instrument: MIDI in, audio out. Adds nothing to MidiKernel.
class InstrumentDSPKernel : public MidiKernel
{
};

// The instrument's kernel: builds the signal graph and the parameter table, and per render call
// runs the arpeggiator and the motion sequencer, turns parameter ramps into per-sample buffers,
// renders and sums the fourteen voices, runs the effects, applies the output gain and meters it.
class FmDSPKernel : public InstrumentDSPKernel
{
public:
    static constexpr std::uint64_t voiceCount = EngineLimits::voiceCount;
    static constexpr float voiceSumGain = 0.4f;
    static constexpr float outputTrim = 0.501f;

    FmDSPKernel();
    ~FmDSPKernel() override;

    void resetProcessing() override;
    float randomiseParameterValue (const std::vector<std::optional<float>>& chosen, int id, float value) override;
    // Destinations that drive the voice's own buffers bind to no parameter: "Volume" is the
    // voice's level, not the master "Volume" parameter of the same name.
    std::string modulationDestinationName (const std::string& name) const override
    {
        return destinationParameterName (name);
    }
    using MidiKernel::prepare;
    void prepare() override;
    void process (int numSamples, int startOffset, int subBlockIndex) override;
    void setDiscreteParameter (int id, float value) override;

    // Every voice holds its motion-sequencer value from its note start while dispatch is on,
    // the sequencer counts note triggers and the instrument plays polyphonically.
    void updateVoiceDispatch();

    FmPolySynth& getPolySynth() noexcept { return *polySynth; }
    ArpStage& getArpStage() noexcept { return *arpStage; }
    MotionSequencerStage& getMotionStage() noexcept { return *motionStage; }
    EffectsChain& getEffects() noexcept { return *effects; }
    ParameterBufferList& getBufferList() noexcept { return bufferList; }

protected:
    void noteOnReceived (std::int64_t timeStamp) override;
    void pitchBendChanged() override;
    void channelPitchBendChanged() override;
    void channelSlideChanged() override;
    void channelPressureChanged() override;
    void modWheelChanged() override;
    void heldNotesChanged() override;

private:
    void appendNewSerial (std::uint64_t serial) noexcept;
    bool isNewSerial (std::uint64_t serial) const noexcept;
    void renderArpeggiator (int n, int startOffset);
    void renderMotionSequencer (int n, int startOffset);
    void renderParameterRamps (int n);
    // False once no voice has a note or a tail, the effects sleep and the meter has fallen to
    // rest: then a block is silence, written without running the voices, effects or meter.
    bool isSounding() const noexcept;
    void writeSilence (int n, int startOffset);
    void mixVoices (int n, int startOffset);
    void finishOutput (int n, int startOffset);
    float randomInRange (float a, float b) noexcept;
    // Read in place: the kernel never writes a setting, so it claims no copy of one.
    const float* globalBuffer (int id) const noexcept { return bufferList.readBuffer (0, id); }

    // Declared first: the voices and the effects read these buffers until they are destroyed.
    ParameterBufferList bufferList;
    std::unique_ptr<FmPolySynth> polySynth;
    bool prepared = false;
    std::unique_ptr<ArpStage> arpStage;
    std::unique_ptr<MotionSequencerStage> motionStage;
    std::unique_ptr<EffectsChain> effects;
    bool restartArpeggio = true;
    std::unique_ptr<PeakMeter> peakMeter;
    std::unique_ptr<Gain> outputGain;
    // The master volume's factor while it holds, converted once.
    HeldConversion heldVolumeFactor;
    WorkBuffer sequencerOutput;
    // The samples of sequencerOutput known to be 0 (cleared with the sequencer switched off).
    int sequencerSilentLength = 0;
    WorkBuffer noteTriggers;
    bool noteTriggersSet = false; // a trigger was written since noteTriggers was last cleared
    std::int64_t lastNoteTimeStamp = 0;
    std::array<std::uint64_t, 512> newNoteSerials {};
    std::size_t newNoteSerialCount = 0;
    std::uint64_t lastNoteSerial = 0;
    bool dispatch = false;
    // Every parameter ramp beside the buffer entry it publishes into, side by side so the
    // per-block pass reads no parameter records.
    struct RampOutput
    {
        LinearRamp* ramp;
        ParameterBuffers* entry;
    };
    std::vector<RampOutput> rampOutputs;
    // The call length for which every ramp held after the last full pass (0: some moved), and
    // the ramp change count that pass saw.
    int rampsRestingLength = 0;
    std::uint64_t rampChangesSeen = 0;
    // This call rendered and published the ramps' buffers.
    bool rampsRendered = true;
};
