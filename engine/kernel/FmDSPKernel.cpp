/*
 * Builds the FM instrument on the base kernel: its parameter list, buffer entries, per-voice
 * buffers, ramp-to-entry pairs, arpeggiator and motion-sequencer settings, and defaults applied
 * before any render. Each process call runs the base step, then passes the transport to the stages
 * and renders the arpeggiator, the motion sequencer and the parameter ramps. After that it renders
 * the voices, then either mixes them through effects, volume and peak meter or writes silence, and
 * finally publishes display values. setDiscreteParameter routes stepped parameters to mode
 * switches or to the stages, synth and effects. The MIDI callbacks forward held notes, note-ons
 * and controller values to the arpeggiator and synth. heldNotesChanged does nothing until prepare
 * has run.
 */
#include "engine/kernel/FmDSPKernel.h"

#include "engine/kernel/PerVoiceParameters.h"

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/FmParameterList.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Non-finite input gives 0, so the int cast never sees NaN or infinity.
    int rounded (float value) noexcept
    {
        return std::isfinite (value) ? (int) std::round (value) : 0;
    }

    // Per-voice amounts that voice modulation can reach besides the per-voice table: without
    // buffers of their own every voice would add into the shared ramp buffer, block after block.
    constexpr std::array<int, 2> extraPerVoiceIds { FmParameterId::MotionSeqAmount1, FmParameterId::MotionSeqAmount2 };
}

FmDSPKernel::FmDSPKernel()
{
    // Both stages draw from the engine's audio-thread random source.
    arpStage = std::make_unique<ArpStage> (random);
    motionStage = std::make_unique<MotionSequencerStage> (random);
    // The first notes held therefore start a fresh phrase.
    restartArpeggio = true;
    // The voice mix (silence included) or writeSilence writes every output channel whole.
    writesWholeOutput = true;

    peakMeter = std::make_unique<PeakMeter>();
    peakMeter->offsetAndFloor = true;
    outputGain = std::make_unique<Gain>();

    // Binding here means parameterList exists for the rest of the constructor, and any later bind
    // is ignored.
    bindParameterList (std::make_unique<FmParameterList>());

    // Every parameter gets its buffer entry now, so rendering never grows the list.
    for (int id = 0; id < parameterList->size(); ++id)
        bufferList.addBuffer (id);

    polySynth = std::make_unique<FmPolySynth> (voiceCount, bufferList, *parameterList, random);
    effects = std::make_unique<EffectsChain> (&bufferList, random);

    bufferList.voiceCount = voiceCount;
    // Per-voice table entries get one buffer per voice, and the others get a single buffer.
    for (const auto& entry : perVoiceParameterTable)
        bufferList.addVoiceBuffers (entry.id, entry.perVoice ? voiceCount : 1);
    for (const int id : extraPerVoiceIds)
        bufferList.addVoiceBuffers (id, voiceCount);
    // The entries are final now.
    for (auto* p : parameterList->hostParameters)
        if (p->ramp.linearRamp != nullptr && bufferList.hasEntry (p->id))
            rampOutputs.push_back ({ p->ramp.linearRamp.get(), bufferList.entries[(std::size_t) p->id].get() });

    arpStage->mapSetting (FmParameterId::ArpeggiatorSyncMode, ArpStage::Setting::syncMode);
    arpStage->mapSetting (FmParameterId::ArpeggiatorGate, ArpStage::Setting::gate);
    arpStage->mapSetting (FmParameterId::ArpeggiatorPlayMode, ArpStage::Setting::playMode);
    arpStage->mapSetting (FmParameterId::ArpeggiatorOctaveRange, ArpStage::Setting::octaveRange);
    arpStage->mapSetting (FmParameterId::ArpeggiatorRepeat, ArpStage::Setting::repeat);

    motionStage->mapSetting (FmParameterId::MotionSeqState, MotionSequencerStage::Setting::state);
    motionStage->mapSetting (FmParameterId::MotionSeqMode, MotionSequencerStage::Setting::mode);
    motionStage->mapSetting (FmParameterId::MotionSeqTrigForSteps, MotionSequencerStage::Setting::triggersPerStep);
    motionStage->mapSetting (FmParameterId::MotionSeqRandomness, MotionSequencerStage::Setting::randomness);
    motionStage->mapSetting (FmParameterId::MotionSeqLength, MotionSequencerStage::Setting::length);
    motionStage->mapSetting (FmParameterId::MotionSeqArpReset, MotionSequencerStage::Setting::arpReset);

    // A newly constructed kernel has defaultsApplied false, so this runs in the constructor.
    if (! defaultsApplied)
    {
        for (auto* p : parameterList->hostParameters)
            setParameter (p->id, p->defaultValue, 0);
        // Applied at once, before any render: every ramp starts at its default.
        applyPendingParameterChanges();
        for (auto* p : parameterList->hostParameters)
            if (p->ramp.linearRamp != nullptr)
                p->ramp.linearRamp->setTarget (p->ramp.linearRamp->getRequested(), 0, p->ramp.roundToInteger);
        defaultsApplied = true;
    }
    // Until the first block, the sequencer plays no step: no step lights up.
    writeDisplayValue (FmParameterId::MotionSeqCurrentStep, 0, (float) motionStage->sequencer.getCurrentStep());
}

FmDSPKernel::~FmDSPKernel() = default;

void FmDSPKernel::prepare()
{
    MidiKernel::prepare();
    // The synth is prepared with one channel and then told the real output channel count.
    polySynth->prepare (1, sampleRate);
    polySynth->setOutputChannelCount (numChannels);
    peakMeter->prepare (numChannels, sampleRate);
    outputGain->prepare (numChannels, sampleRate);
    arpStage->prepare (sampleRate);
    motionStage->prepare (sampleRate);
    effects->prepare (numChannels, sampleRate);
    // heldNotesChanged ignores note changes until this is set.
    prepared = true;
}

void FmDSPKernel::resetProcessing()
{
    // Only the synth and the effects are cleared. The arpeggiator and motion stages keep their
    // state.
    polySynth->reset();
    effects->reset();
}

void FmDSPKernel::appendNewSerial (std::uint64_t serial) noexcept
{
    // The array has a fixed capacity, so serials beyond it are dropped rather than allocated for
    // on the audio thread.
    if (newNoteSerialCount < newNoteSerials.size())
        newNoteSerials[newNoteSerialCount++] = serial;
}

bool FmDSPKernel::isNewSerial (std::uint64_t serial) const noexcept
{
    // The count goes back to 0 at the end of each process call, so only this call's new notes
    // match.
    for (std::size_t i = 0; i < newNoteSerialCount; ++i)
        if (newNoteSerials[i] == serial)
            return true;
    return false;
}

void FmDSPKernel::process (int numSamples, int startOffset, int subBlockIndex)
{
    // renderInto never passes more than maxBlockSize samples. A negative count becomes 0 and
    // renders nothing.
    const int n = std::clamp (numSamples, 0, maxBlockSize);
    if (n == 0)
        return;

    // Once for the whole call: no block below flushes subnormals by itself.
    const VectorKit::ScopedFlushToZero flushToZero;

    // Reset, parameter changes, ramp starts, clearing the output and the held-note hand-over.
    MidiKernel::process (n, startOffset, subBlockIndex);

    polySynth->setTransport (transport, (double) startOffset);
    arpStage->setTransport (transport, transport.isPlaying);
    motionStage->setTransport (transport, transport.isPlaying);
    effects->setBpm (transport.bpm);

    // The order matters. The arpeggiator's note triggers feed the sequencer in mode 0, the
    // sequencer's output is latched by new notes before the voices render, and the ramps fill the
    // buffers polySynth->process reads.
    renderArpeggiator (n, startOffset);
    renderMotionSequencer (n, startOffset);
    renderParameterRamps (n);

    polySynth->process ((std::size_t) n);
    writeDisplayValue (FmParameterId::Lfo1Meter, 0, polySynth->lfoMeter[0]);
    writeDisplayValue (FmParameterId::Lfo2Meter, 0, polySynth->lfoMeter[1]);

    // writesWholeOutput holds because each branch writes every output channel for these n samples.
    if (isSounding())
    {
        mixVoices (n, startOffset);
        finishOutput (n, startOffset);
    }
    else
    {
        writeSilence (n, startOffset);
    }

    // Triggers and new serials live for one call, and the trigger buffer is zeroed only when
    // something was set.
    newNoteSerialCount = 0;
    if (noteTriggersSet)
        VectorKit::zero (noteTriggers.get(), n);
    noteTriggersSet = false;
    // When no ramp rendered, no shared buffer moved, so publication looks only at values whose
    // copies were taken.
    publishDisplayValues (bufferList, rampsRendered);
}

void FmDSPKernel::renderArpeggiator (int n, int startOffset)
{
    auto& arp = arpStage->arpeggiator;
    auto& clock = arpStage->clock;

    const float* syncRate = globalBuffer (FmParameterId::ArpeggiatorSyncRate);
    const float* freeRate = globalBuffer (FmParameterId::ArpeggiatorFreeRate);
    // A missing or non-positive sync rate counts as one bar, and a missing free rate as 250.
    const double bars = syncRate != nullptr && syncRate[0] > 0.0f ? (double) syncRate[0] : 1.0;
    const float freePeriod = freeRate != nullptr ? freeRate[0] : 250.0f;
    const double tempo = arpStage->tempo;
    // This is milliseconds per bar times bars. At tempo 120 with one bar, 60/120 * 1000 * 4 * 1 =
    // 2000.
    const float syncedPeriod = (float) (60.0 / tempo * 1000.0 * 4.0 * bars);

    float period = freePeriod;
    bool lock = false;
    // Mode 1 takes the tempo-derived period, and mode 2 also locks the clock while the transport
    // plays. Any other mode keeps the free period unlocked.
    if (arpStage->syncMode == 1)
        period = syncedPeriod;
    else if (arpStage->syncMode == 2)
    {
        period = syncedPeriod;
        lock = arpStage->playing;
    }

    // Quarter of a step per beat per bar, so one bar gives 0.25 and two bars give 0.125.
    const double stepsPerBeat = 0.25 / bars;
    clock.freeRateMs = period;
    clock.synced = lock;
    clock.stepsPerBeat = stepsPerBeat;
    arp.freeRateMs = period;
    arp.synced = lock;
    arp.stepsPerBeat = stepsPerBeat;
    arp.tempo = tempo;

    // Switched off, the arpeggio's clock keeps its pace without writing pulses nobody reads.
    if (! arpStage->enabled)
    {
        clock.moveOn (n, startOffset);
        return;
    }
    clock.renderGate (arpStage->gate.get(), n, startOffset);

    arp.render (arpStage->gate.get(), n);

    // A note-on starting inside this block writes a trigger at its sample. A serial above the last
    // one seen marks a note that is new in this call.
    for (const auto& record : arp.output.heldNotes)
    {
        if (record.velocity != 0 && record.startOffset >= 0 && record.startOffset < n)
        {
            noteTriggers[(std::size_t) record.startOffset] = 1.0f;
            noteTriggersSet = true;
        }
        if (record.serial > lastNoteSerial)
        {
            appendNewSerial (record.serial);
            lastNoteSerial = record.serial;
        }
    }
    polySynth->distributeNotes (arp.output);
}

void FmDSPKernel::renderMotionSequencer (int n, int startOffset)
{
    if (motionStage->enabled)
    {
        const float* stepsPerBeat = globalBuffer (FmParameterId::MotionSeqStepsPerBeat);
        // With no buffer, the stage receives std::nullopt.
        std::optional<double> steps;
        if (stepsPerBeat != nullptr)
            steps = (double) stepsPerBeat[0];

        motionStage->process (sequencerOutput.get(), n, startOffset, steps);
        // A nonzero mode steps on the stage's own gate. Mode 0 steps on note triggers from the
        // arpeggiator or from noteOnReceived.
        const float* triggers = motionStage->mode != 0 ? motionStage->gate.get() : noteTriggers.get();
        motionStage->sequencer.process (triggers, sequencerOutput.get(), n, startOffset);
        // Resetting the cleared length makes a later switch-off clear the output again.
        sequencerSilentLength = 0;
    }
    else if (sequencerSilentLength < n)
    {
        // Switched off, the stage only clears its output: once cleared, it stays so.
        motionStage->process (sequencerOutput.get(), n, startOffset, std::nullopt);
        sequencerSilentLength = n;
    }
    polySynth->motionBufferHolds = ! motionStage->enabled;

    writeDisplayValue (FmParameterId::MotionSeqCurrentStep, 0, (float) motionStage->sequencer.getCurrentStep());

    // Voices whose last note is new in this call latch the sequencer value at that note's start
    // sample, clamped into the block.
    if (newNoteSerialCount > 0)
        for (auto& voice : polySynth->voices)
            if (isNewSerial (voice->lastNote.serial))
                voice->latchMotionValue (sequencerOutput[(std::size_t) std::clamp (voice->lastNote.startOffset, 0, n - 1)]);
    polySynth->motionBuffer = sequencerOutput.get();
}

void FmDSPKernel::renderParameterRamps (int n)
{
    bufferList.blockLength = (std::uint64_t) n;
    // Every ramp rested through the last call and none was given a target since: each would
    // render and publish what its entry already holds.
    const bool resting = rampsRestingLength == n && rampChangesSeen == rampChangeCount();
    rampsRendered = ! resting;
    if (! resting)
    {
        bool allHold = true;
        for (const auto& [ramp, entry] : rampOutputs)
        {
            bool changed = false;
            const float* values = ramp->render ((std::uint64_t) n, changed);
            ParameterBufferList::publishShared (*entry, const_cast<float*> (values), ramp->holds());
            allHold = allHold && ramp->holds();
        }
        // A length of 0 never equals the positive n that process passes, so a ramp still moving
        // renders again next call.
        rampsRestingLength = allHold ? n : 0;
        rampChangesSeen = rampChangeCount();
    }
    // Voice copies are taken again every call, so modulation never builds up from one block to
    // the next, whether or not the ramp moved.
    bufferList.forgetCopiesTaken();
}

void FmDSPKernel::mixVoices (int n, int startOffset)
{
    if (outputChannels != nullptr)
        polySynth->mixVoices (outputChannels, numChannels, (std::size_t) startOffset, (std::size_t) n);
}

bool FmDSPKernel::isSounding() const noexcept
{
    // A nonzero meter level keeps the full output path running, as does a sounding voice or an
    // effects chain that is not idle.
    const bool meterAtRest = std::all_of (std::begin (peakMeter->levels), std::end (peakMeter->levels),
                                          [] (float level) { return level == 0.0f; });
    return polySynth->isSounding() || ! effects->isIdle() || ! meterAtRest;
}

void FmDSPKernel::writeSilence (int n, int startOffset)
{
    // Null channel pointers are skipped.
    if (outputChannels != nullptr)
        for (int c = 0; c < numChannels; ++c)
            if (float* out = outputChannels[c])
                VectorKit::zero (out + startOffset, n);
    // The effects advance by n samples without rendering.
    effects->skip ((std::uint64_t) n);
}

void FmDSPKernel::finishOutput (int n, int startOffset)
{
    if (outputChannels == nullptr)
        return;

    std::array<float*, 2> channels {};
    int count = 0;
    // At most the first two channels are used, and the non-null ones are packed. With channel 0
    // null and channel 1 present, count is 1.
    for (int c = 0; c < std::min (numChannels, 2); ++c)
        if (outputChannels[c] != nullptr)
            channels[(std::size_t) count++] = outputChannels[c] + startOffset;

    effects->process (std::span<float* const> (channels.data(), (std::size_t) count), (std::uint64_t) n);

    GainParameters volume;
    volume.gain.value = 0.0f; // a factor of exactly 1
    // Read, not taken for writing: a buffer someone may write into is never trusted to hold.
    const float* volumeBuffer = bufferList.readBuffer (0, FmParameterId::Volume);
    if (volumeBuffer != nullptr)
        volume.gain.setBuffer (volumeBuffer);
    // A volume that holds (the usual case) scales in the trim's pass.
    const bool volumeHolds = volumeBuffer == nullptr || bufferList.holdsConstant (0, FmParameterId::Volume);
    // A holding volume becomes one factor applied inside scaleAndProcess. A moving one goes
    // through outputGain per channel, and the factor stays 1.
    const float volumeFactor = volumeBuffer != nullptr && volumeHolds ? heldVolumeFactor.of (volumeBuffer[0], Gain::heldFactor) : 1.0f;

    bool nonFinite = false;
    for (int c = 0; c < count; ++c)
    {
        float* out = channels[(std::size_t) c];
        if (! volumeHolds)
            outputGain->process (out, (std::size_t) n, volume);

        // Nothing but finite samples leaves the instrument; a block that went wrong also resets
        // the engine so filters and delay lines do not keep the fault alive.
        nonFinite = peakMeter->scaleAndProcess (out, (std::size_t) n, (std::size_t) c, volumeFactor, outputTrim) || nonFinite;
        writeDisplayValue (FmParameterId::Peak, c, peakMeter->levels[c]);
    }

    if (nonFinite)
        requestReset();
}

void FmDSPKernel::setDiscreteParameter (int id, float value)
{
    // Every branch below except the step values uses this rounded value.
    const int r = rounded (value);

    if (id == FmParameterId::PolyMode)
    {
        const bool poly = r != 0;
        if (poly != polySynth->poly)
        {
            polySynth->poly = poly;
            // Voice 0 keeps its note, and every later voice holding a note gives it up. This
            // happens on any change of mode.
            for (std::size_t i = 1; i < polySynth->voices.size(); ++i)
            {
                auto& voice = *polySynth->voices[i];
                if (! voice.lastNoteIsOn())
                    continue;
                voice.giveUpLastNote();
            }
        }
        polySynth->updateVoiceMode();
        // The held keys are handed over again under the new mode.
        notesChanged = true;
        notes.changed = true;
        // The motion hold depends on poly mode as well.
        updateVoiceDispatch();
        return;
    }

    if (id == FmParameterId::ArpeggiatorState)
    {
        arpStage->enabled = r != 0;
        notesChanged = true;
        notes.changed = true;
        return;
    }

    if (id == FmParameterId::MotionSeqDispatch)
    {
        dispatch = r != 0;
        updateVoiceDispatch();
        return;
    }

    if (id >= FmParameterId::MotionSeqStep01 && id <= FmParameterId::MotionSeqStep16)
    {
        // The offset from MotionSeqStep01 is the step index, and the value maps from the 0-to-1
        // range to -1 to 1. For example, 0.75 becomes 0.5.
        motionStage->setStepValue (id - FmParameterId::MotionSeqStep01, value * 2.0f - 1.0f);
        return;
    }

    // Every other id is offered to all four receivers, and each acts only on the ids it knows.
    motionStage->setParameter (id, value);
    arpStage->setParameter (id, value);
    polySynth->setDiscreteParameter (id, value);

    // The chain knows its own switches and leaves every other id alone.
    effects->setSwitch (id, value);
    if (id == FmParameterId::MotionSeqMode)
        updateVoiceDispatch();
}

void FmDSPKernel::updateVoiceDispatch()
{
    // Voices hold the motion value only when dispatch is on, the sequencer is in mode 0 and the
    // synth is polyphonic.
    const bool on = dispatch && motionStage->mode == 0 && polySynth->poly;
    for (auto& voice : polySynth->voices)
        voice->setMotionHold (on);
}

void FmDSPKernel::heldNotesChanged()
{
    if (! prepared)
        return;

    NotesState* source = &notes;
    if (arpStage->enabled)
    {
        auto& arp = arpStage->arpeggiator;
        // The arpeggiator rebuilds its note order from the held notes and feeds the synth its own
        // output instead.
        arp.input = &notes;
        arp.buildNoteOrder();
        // The first notes after every key was released restart the phrase, and also restart the
        // sequencer when arpReset is set.
        if (restartArpeggio)
        {
            if (motionStage->arpReset)
                motionStage->sequencer.restart();
            arpStage->restartPhrase();
            restartArpeggio = false;
        }
        source = &arp.output;
    }

    polySynth->distributeNotes (*source);

    // Releasing every key arms the next restart.
    if (notes.heldNotes.empty())
        restartArpeggio = true;
}

void FmDSPKernel::noteOnReceived (std::int64_t timeStamp)
{
    // With the arpeggiator on, its pulses write the triggers instead.
    if (arpStage->enabled || notes.heldNotes.empty())
        return;
    // Notes sharing a timestamp, such as a chord, write one trigger at sample 0.
    if (timeStamp != lastNoteTimeStamp)
    {
        noteTriggers[0] = 1.0f;
        noteTriggersSet = true;
        lastNoteTimeStamp = timeStamp;
    }
    // The newest held note's serial is recorded, so its voice latches the sequencer value.
    lastNoteSerial = notes.heldNotes.back().serial;
    appendNewSerial (lastNoteSerial);
}

void FmDSPKernel::pitchBendChanged()
{
    // Publishing only a different value keeps repeated messages from restarting the smoothing.
    if (polySynth->pitchBendSmoother.getRequested() != pitchBend)
        polySynth->pitchBendSmoother.publish (pitchBend);
}

void FmDSPKernel::modWheelChanged()
{
    if (polySynth->modWheelSmoother.getRequested() != modWheel)
        polySynth->modWheelSmoother.publish (modWheel);
}

void FmDSPKernel::channelPitchBendChanged()
{
    polySynth->expression.setPitchBends (channelPitchBend, 0.0f);
}

void FmDSPKernel::channelSlideChanged()
{
    polySynth->expression.setSlides (channelSlide, 0.0f);
}

void FmDSPKernel::channelPressureChanged()
{
    polySynth->expression.setPressures (channelPressure, 0.0f);
}

float FmDSPKernel::randomInRange (float a, float b) noexcept
{
    // For example, a = 2, b = 2500 and a draw of 0.5 give 1251.
    return patchRandom.nextUnit() * (b - a) + a;
}

float FmDSPKernel::randomiseParameterValue (const std::vector<std::optional<float>>& chosen, int id, float value)
{
    using namespace FmParameterId;

    // Rules that depend on other parameters read the values this patch chose for them, so the
    // patch is consistent with itself.
    const auto chosenOr = [&chosen, this] (int other)
    {
        // A parameter not drawn yet falls back to its last set value.
        const auto& c = chosen[(std::size_t) other];
        return c.has_value() ? *c : getParameterValue (other);
    };

    switch (id)
    {
        case ArpeggiatorGate: return randomInRange (50.0f, 100.0f);
        case Operator1Mode:
        case Operator2Mode:
        case Operator3Mode:
        case WaveshaperOffset:
        case DoubleFilter: return 0.0f;
        case Operator1Coarse: return std::round (randomInRange (0.0f, 5.0f));
        case Operator1Volume: return randomInRange (-10.0f, 0.0f);
        case Operator1AmpAttack:
        {
            // With the arpeggiator on, the attack is capped at half the free rate. A rate of 250
            // gives a range from 2 to 125. The std::max keeps the range from collapsing below 2.
            const float upper = rounded (chosenOr (ArpeggiatorState)) == 1 ? chosenOr (ArpeggiatorFreeRate) * 0.5f : 2000.0f;
            return randomInRange (2.0f, std::max (upper, 2.0f));
        }
        case Operator1AmpRelease:
        case Operator2AmpRelease:
        case Operator3AmpRelease:
        case Operator4AmpRelease: return randomInRange (2.0f, 2500.0f);
        case Operator2Coarse:
        case Operator3Coarse:
        case Operator4Coarse:
        {
            const float r = patchRandom.nextUnit();
            // Cubing skews toward low ratios. A draw of 0.5 gives 0.125 * 15 = 1.875, which rounds
            // to 2.
            return std::round (r * r * r * 15.0f);
        }
        case Octave: return randomInRange (0.0f, 1.0f);
        case Drive: return randomInRange (-6.0f, 10.0f);
        case WaveshaperAlgorithm:
        {
            const int drawn = rounded (value);
            // Algorithms 5 and 7 are replaced by 3.
            return (drawn == 5 || drawn == 7) ? 3.0f : (float) drawn;
        }
        // The fifth power skews toward 0, so 0.5 becomes 0.03125.
        case WaveshaperDepth: return std::pow (value, 5.0f);
        case FilterType: return std::round (patchRandom.nextUnit());
        case FilterCutoff:
        {
            // The cutoff range follows the filter type this patch chose: 1500 to 20000 for type 0,
            // 20 to 300 for type 1, and 400 to 16000 otherwise.
            const int type = rounded (chosenOr (FilterType));
            if (type == 0)
                return std::clamp (value, 1500.0f, 20000.0f);
            if (type == 1)
                return std::clamp (value, 20.0f, 300.0f);
            return std::clamp (value, 400.0f, 16000.0f);
        }
        case FilterResonance: return randomInRange (-10.0f, 3.0f);
        case FilterEnvelope: return patchRandom.nextUnit() * 100.0f;
        case FilterKeyboard: return randomInRange (0.0f, 30.0f);
        case Lfo1Amount1:
        case Lfo1Amount2:
        case Lfo2Amount1:
        // The sixth power keeps most amounts small. A draw of 0.5 gives about 1.56.
        case Lfo2Amount2: return std::pow (patchRandom.nextUnit(), 6.0f) * 100.0f;
        case MotionSeqRandomness: return std::pow (patchRandom.nextUnit(), 10.0f) * 100.0f;
        default: return value;
    }
}
