#pragma once

#include "engine/synth/FilterStage.h"
#include "engine/synth/MonoSynth.h"
#include "engine/synth/PanStage.h"
#include "engine/synth/VoicePasses.h"

#include "engine/blocks/ADSR.h"
#include "engine/blocks/DriveStage.h"
#include "engine/blocks/FmGenerator.h"
#include "engine/blocks/HeldValues.h"
#include "engine/core/HostTransport.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/core/RandomSource.h"
#include "engine/modulation/Lfo.h"
#include "engine/modulation/ModulationSlot.h"
#include "engine/modulation/SlotAmountPlan.h"
#include "engine/parameters/ModulationDestination.h"
#include "engine/parameters/ModulationDestinations.h"

#include <array>

class ParameterList;

// The instrument's voice: four operators through the chosen algorithm, drive and waveshaper,
// a filter with its own envelope, volume and pan, two LFOs, an assignable envelope and
// fourteen modulation slots.
class FmMonoSynth : public MonoSynth
{
public:
    static constexpr std::size_t slotCount = 14;

    struct VelocityAmount
    {
        float amount = 0.0f;   // percent
        WorkBuffer peak;
        // A peak that holds from block to block is not written again.
        HeldFill heldPeak;
    };

    explicit FmMonoSynth (RandomSource& random);

    void setVoice (std::uint64_t index, ParameterBufferList& list) override;
    void prepare (int channels, double rate) override;
    void reset() override;
    bool isSilent() const override;
    void renderToOutput (float* output, std::size_t n, int outputChannel) override;
    // The voice's part in the mix: its output with the volume and pan of the block, each null
    // where it changes nothing (a volume of 1, a centred pan, a mono output).
    VoicePasses::MixedVoice mixedVoice (std::size_t n) const noexcept;
    void setTransport (const HostTransport& transport, double sampleOffset) override;
    // As setTransport, for an owner that hands one position to every voice.
    void followTransport (SongPosition& position) noexcept;
    // The transport of the block, kept by an owner that hands it to sounding voices only: a voice
    // that starts sounding again follows it from here.
    struct TransportSeen
    {
        HostTransport transport;
        double sampleOffset = 0.0;
        bool seen = false;
    };
    void followTransportWhenSounding (const TransportSeen* seen) noexcept { transportSeen = seen; }
    void applyRetrigger() override;
    bool updateActive() override;
    void releaseEnvelopes() override;

    void setOperatorMode (std::size_t operatorIndex, bool fixed) noexcept;
    // The stepped settings the poly synth hands to every voice.
    void setOperatorVelocity (std::size_t operatorIndex, float percent) noexcept { operatorVelocity[operatorIndex].amount = percent; }
    void setFilterVelocity (float percent) noexcept { filterVelocity.amount = percent; }
    void setEnvelopeVelocity (float percent) noexcept { envelopeVelocity.amount = percent; }
    void setLfoSyncMode (std::size_t k, int mode) noexcept { lfos[k].syncMode = mode; }
    void setLfoWaveform (std::size_t k, int waveform) noexcept { lfos[k].waveform = waveform; }
    void routeSlot (std::size_t slot, std::size_t destination) noexcept;
    // Some slot is routed to the pitch (and may write it in any block).
    bool routesToPitch() const noexcept { return pitchRoutes != 0; }

    // The poly synth's shared sources for the next block: vibrato LFO, motion sequencer output
    // and the smoothed modulation wheel, with whether motion and wheel hold one value throughout.
    void setModulationSources (const float* vibrato, const float* motion, bool motionHolds, const float* modWheel,
                               bool modWheelHolds) noexcept
    {
        vibratoSource = vibrato;
        motionSource = motion;
        motionSourceHolds = motionHolds;
        modWheelSource = modWheel;
        modWheelSourceHolds = modWheelHolds;
    }
    // The slots' amounts of the next block, looked up once for every voice (planSlotAmounts);
    // without a plan each voice looks its own up.
    using SlotAmounts = SlotAmountPlan<slotCount>;
    static void planSlotAmounts (const ParameterBufferList& list, SlotAmounts& plan) noexcept;
    void setSlotAmounts (const SlotAmounts* plan) noexcept { slotAmounts = plan; }
    // The motion value of the voice's newest note, taken while the motion is held.
    void latchMotionValue (float value) noexcept { heldMotionValue = value; }
    // While held the voice reads its latched motion value instead of the running sequencer.
    void setMotionHold (bool held) noexcept { holdMotion = held; }

    // Modulation, in the order the poly synth runs it each block.
    void bindModulationDestinations();
    void renderModulation (std::size_t n);
    void renderLfo (std::size_t n, std::size_t k);
    // LFO k moved on by n samples without rendering; returns its first sample.
    float skipLfo (std::size_t n, std::size_t k);
    // LFO k moved on as renderLfo would (the same random draws) without its wave; returns its
    // first sample.
    float moveLfoOn (std::size_t n, std::size_t k);
    // Whether a slot of LFO k, or the vibrato, adds anything to this voice in this block: an
    // amount not 0 throughout, into a bound destination. Valid once renderModulation has run.
    bool hearsLfo (std::size_t n, std::size_t k);
    bool hearsVibrato (std::size_t n) const noexcept;
    // An amount parameter adds nothing this block: no buffer, or 0 throughout (n >= 1).
    bool isSilentAmount (int id, const float* amount, std::size_t n) const noexcept;
    // The same, told without a scan: no buffer, or a 0 published as holding (false: maybe not).
    bool isHeldSilent (int id, const float* amount) const noexcept
    {
        return amount == nullptr || (amount[0] == 0.0f && parameterBuffers->holdsConstant (voiceIndex, id));
    }
    // The same for a slot bindAmount has just bound: its amount and "holds" flag are looked up.
    static bool isHeldSilent (const ModulationSlot& s) noexcept { return s.amount == nullptr || (s.amountHolds && s.amount[0] == 0.0f); }
    // The slots of LFO k fed by `wave`: the voice's own LFO output or the LFO the voices share.
    // `waveHolds`: the caller knows the wave holds one value for the block. Right after
    // hearsLfo (n, k), which binds the first slot's amount.
    void applyLfoSlots (std::size_t n, std::size_t k, const float* wave, bool waveHolds);
    void render (std::size_t n);
    // render in three steps, for a poly synth that renders the operators of all its voices
    // together: what feeds the operators (false, doing nothing, for a voice that is not
    // sounding), then the generator, then drive and filter on `output`.
    bool renderOperatorInputs (std::size_t n);
    void renderAfterOperators (std::size_t n);
    // The settings of drive and filter for this block, for a poly synth that runs them for
    // all its voices together.
    DriveStageParameters driveSettings() const noexcept;
    FilterStage::Settings filterSettings() const noexcept;

    bool sounding = false;
    const float* vibratoSource = nullptr;
    std::uint32_t pitchRoutes = 0; // bit s: slot s is routed to the pitch
    const float* modWheelSource = nullptr;
    bool modWheelSourceHolds = false;
    const float* motionSource = nullptr;
    bool motionSourceHolds = false;
    float heldMotionValue = 0.0f;
    WorkBuffer heldMotion;
    std::array<Lfo, 2> lfos;
    std::array<WorkBuffer, 2> lfoOutputs;
    std::array<ModulationSlot, slotCount> modulationSlots {};
    const SlotAmounts* slotAmounts = nullptr;
    const TransportSeen* transportSeen = nullptr;
    const ParameterList* parameterList = nullptr;
    FilterStage filter;
    DriveStage drive;
    mutable FmGenerator generator;
    bool holdMotion = false;
    std::array<VelocityAmount, FmGenerator::operatorCount> operatorVelocity;
    VelocityAmount filterVelocity;
    VelocityAmount envelopeVelocity;
    bool destinationsBound = false;
    std::array<ModulationDestinationList, ModulationSource::count> destinationLists;
    WorkBuffer work;
    VolumeAndPanStage volumeAndPan;
    // The filter's modulation while it holds 0 from block to block.
    HeldFill heldModulation;
    // The widest filter modulation pass the CPU runs (chosen in prepare).
    VoicePasses::FilterModulation modulateFilter = &VoicePasses::filterModulationPortable;
    // The widest vibrato pass the CPU runs (chosen in prepare).
    VoicePasses::Vibrato addVibrato = &VoicePasses::vibratoPortable;
    KeltroDSP::ADSR envelope;
    WorkBuffer envelopeOutput;
    // The filter envelope's own output (only it writes there), read by the filter's modulation.
    WorkBuffer filterEnvelopeOutput;
    WorkBuffer output;

private:
    // Inline: a voice looks up dozens of parameters per block.
    const float* buffer (int id) const noexcept
    {
        return parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, id) : nullptr;
    }
    // LFO k's inputs from this voice's buffers; sets its sync rate.
    LfoInputs lfoSettings (std::size_t k);
    // The entries of each LFO's rate parameters, looked up again only when the list or its
    // length changes (an entry stays where it is once added).
    struct LfoEntries
    {
        const ParameterBuffers* syncRate = nullptr;
        const ParameterBuffers* syncOffset = nullptr;
        const ParameterBuffers* freeRate = nullptr;
    };
    std::array<LfoEntries, 2> lfoEntries {};
    const ParameterBufferList* lfoEntriesList = nullptr;
    std::size_t lfoEntriesListLength = 0;
    void findLfoEntries() noexcept;
    // The peak level of `velocityAmount` for the block; true when it holds one value throughout,
    // which is then `held`. Inline: every envelope takes one per block, and the velocity mostly holds.
    bool fillPeak (VelocityAmount& velocityAmount, std::size_t n, float& held) noexcept
    {
        // 1 - (a / 100) * (1 - velocity), written the way the velocity curve is defined in MIDI units.
        const float b = (float) (127.0 - 1.27 * (double) velocityAmount.amount);
        if (! inputs.velocityHolds)
        {
            fillMovingPeak (velocityAmount, b, n);
            return false;
        }
        held = peakOf (inputs.velocity[0], b);
        velocityAmount.heldPeak.fill (velocityAmount.peak.get(), held, n);
        return true;
    }
    // An envelope's job for the block, its peak from `velocityAmount`; a held peak is handed over
    // as a value, so the envelope need not read the buffer.
    KeltroDSP::ADSR::Job envelopeJob (KeltroDSP::ADSR& envelopeOfJob, float* jobOutput, VelocityAmount& velocityAmount,
                                      int attackId, std::size_t n) noexcept
    {
        float heldPeak = 0.0f;
        const bool peakHolds = fillPeak (velocityAmount, n, heldPeak);
        return { &envelopeOfJob, jobOutput, velocityAmount.peak.get(), envelopeSettings (attackId), peakHolds, heldPeak };
    }
    static float peakOf (float velocity, float b) noexcept { return (velocity * (127.0f - b) + b) * 0.007874016f; }
    void fillMovingPeak (VelocityAmount& velocityAmount, float b, std::size_t n) noexcept;
    // Points the slot at this block's amount buffer and says whether that holds. Inline: it runs
    // for every slot of every voice, and mostly only copies the plan's amount.
    ModulationSlot& bindAmount (std::size_t slot) noexcept
    {
        auto& s = modulationSlots[slot];
        if (slotAmounts == nullptr || ! slotAmounts->shared (slot, s.amount, s.amountHolds))
            lookUpAmount (slot);
        return s;
    }
    // bindAmount for a voice that took its own copy of the amount, or has no plan.
    void lookUpAmount (std::size_t slot) noexcept;
    // `sourceHolds`: the caller knows the source holds one value for the block. Inline: most
    // slots of most patches have an amount held at 0, settled here without a call.
    void applySlot (std::size_t slot, std::size_t n, const float* source, bool centre, bool sourceHolds = false)
    {
        const auto& s = bindAmount (slot);
        if (! isHeldSilent (s))
            applyBoundSlot (modulationSlots[slot], n, source, centre, sourceHolds);
    }
    // applySlot's work for a slot whose amount is bound and not held at 0.
    void applyBoundSlot (ModulationSlot& s, std::size_t n, const float* source, bool centre, bool sourceHolds);
    // applyBoundSlot's way on for an amount that may move: heard unless it is 0 throughout.
    [[gnu::noinline]] void applyMovingAmountSlot (ModulationSlot& s, const ModulationTarget& entry, std::size_t n,
                                                  const float* source, bool centre, bool sourceHolds);
    // The slot's heard destination `entry`: into the voice's volume or pan, or any other.
    void applyHeardSlot (ModulationSlot& s, const ModulationTarget& entry, std::size_t n, const float* source, bool centre,
                         bool sourceHolds)
    {
        if (entry.buffer != nullptr && volumeAndPan.owns (entry.buffer))
            applyToVolumeOrPan (s, entry, n, source, centre, sourceHolds);
        else
            s.applyHeard (entry, (int) n, source, work.get(), centre, 1.0f, sourceHolds);
    }
    // applySlot's work for a slot into the voice's volume or pan, which start each block unwritten.
    // `entry`: the slot's heard destination, whose buffer the voice's volume or pan owns.
    void applyToVolumeOrPan (ModulationSlot& s, const ModulationTarget& entry, std::size_t n, const float* source,
                             bool centre, bool sourceHolds);
    void applyTimeRatio (std::size_t n);
    ADSRParameters envelopeSettings (int attackId) const noexcept;
    // The filter's modulation from the filter envelope's output (heard when `envelopeAmount` is
    // not null) and the key tracking of `pitch`.
    void finishFilterModulation (std::size_t n, const float* envelopeAmount, const float* pitch) noexcept;
    KeltroDSP::ADSR::SignalFacts noteSignalFacts() const noexcept { return { inputs.gateHolds, inputs.triggerEnd == 0 }; }
    // The block's note starts for the LFOs: none (no buffer to scan) when no trigger is set.
    const float* noteTriggers() const noexcept { return inputs.triggerEnd == 0 ? nullptr : inputs.trigger.get(); }
    void park();
};
