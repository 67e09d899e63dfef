#include "engine/synth/FmMonoSynth.h"

#include "engine/core/FmParameterIds.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/parameters/ParameterCurves.h"
#include "engine/parameters/ParameterList.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
    enum class SlotSource { lfo1, lfo2, envelope, motion, modWheel, slide, pressure };

    struct SlotRoute
    {
        SlotSource source;
        int amountId;
        int list;
    };

    constexpr std::array<SlotRoute, FmMonoSynth::slotCount> slotRoutes {{
        { SlotSource::lfo1, FmParameterId::Lfo1Amount1, ModulationSource::lfo1 },
        { SlotSource::lfo1, FmParameterId::Lfo1Amount2, ModulationSource::lfo1 },
        { SlotSource::lfo2, FmParameterId::Lfo2Amount1, ModulationSource::lfo2 },
        { SlotSource::lfo2, FmParameterId::Lfo2Amount2, ModulationSource::lfo2 },
        { SlotSource::envelope, FmParameterId::EnvelopeAmount1, ModulationSource::envelope },
        { SlotSource::envelope, FmParameterId::EnvelopeAmount2, ModulationSource::envelope },
        { SlotSource::motion, FmParameterId::MotionSeqAmount1, ModulationSource::motionSequencer },
        { SlotSource::motion, FmParameterId::MotionSeqAmount2, ModulationSource::motionSequencer },
        { SlotSource::modWheel, FmParameterId::ModWheelAmount1, ModulationSource::midiControls },
        { SlotSource::slide, FmParameterId::SlideAmount1, ModulationSource::midiControls },
        { SlotSource::pressure, FmParameterId::PressureAmount1, ModulationSource::midiControls },
        { SlotSource::modWheel, FmParameterId::ModWheelAmount2, ModulationSource::midiControls },
        { SlotSource::slide, FmParameterId::SlideAmount2, ModulationSource::midiControls },
        { SlotSource::pressure, FmParameterId::PressureAmount2, ModulationSource::midiControls },
    }};

    // Envelope times stretched by "TimeRatio"; sustain levels are left alone.
    constexpr std::array<int, 18> timeRatioTargets {
        FmParameterId::EnvelopeAttack, FmParameterId::EnvelopeDecay, FmParameterId::EnvelopeRelease,
        FmParameterId::FilterAttack, FmParameterId::FilterDecay, FmParameterId::FilterRelease,
        FmParameterId::Operator1AmpAttack, FmParameterId::Operator1AmpDecay, FmParameterId::Operator1AmpRelease,
        FmParameterId::Operator2AmpAttack, FmParameterId::Operator2AmpDecay, FmParameterId::Operator2AmpRelease,
        FmParameterId::Operator3AmpAttack, FmParameterId::Operator3AmpDecay, FmParameterId::Operator3AmpRelease,
        FmParameterId::Operator4AmpAttack, FmParameterId::Operator4AmpDecay, FmParameterId::Operator4AmpRelease,
    };
    constexpr auto lastTimeRatioTarget = (std::size_t) *std::max_element (timeRatioTargets.begin(), timeRatioTargets.end());
    static_assert (*std::min_element (timeRatioTargets.begin(), timeRatioTargets.end()) >= 0);

    constexpr float envelopeTimeMinimum = 2.0f;
    constexpr float envelopeTimeMaximum = 16000.0f;

    struct LfoIds
    {
        int syncRate, syncOffset, freeRate;
    };
    constexpr std::array<LfoIds, 2> lfoIds {{
        { FmParameterId::Lfo1SyncRate, FmParameterId::Lfo1SyncOffset, FmParameterId::Lfo1FreeRate },
        { FmParameterId::Lfo2SyncRate, FmParameterId::Lfo2SyncOffset, FmParameterId::Lfo2FreeRate },
    }};

    constexpr std::array<int, FmGenerator::operatorCount> operatorAttackIds {
        FmParameterId::Operator1AmpAttack,
        FmParameterId::Operator2AmpAttack,
        FmParameterId::Operator3AmpAttack,
        FmParameterId::Operator4AmpAttack,
    };
}

FmMonoSynth::FmMonoSynth (RandomSource& random)
    : lfos { Lfo (random), Lfo (random) }
{
    for (int source = 0; source < ModulationSource::count; ++source)
        destinationLists[(std::size_t) source] = buildModulationDestinations (source);
}

void FmMonoSynth::setVoice (std::uint64_t index, ParameterBufferList& list)
{
    MonoSynth::setVoice (index, list);
    generator.setVoice (index, &list);
}

void FmMonoSynth::prepare (int channels, double rate)
{
    MonoSynth::prepare (channels, rate);
    generator.prepare (1, rate);
    envelope.prepare (1, rate);
    envelope.setPrivateOutput (envelopeOutput.get());
    for (auto& lfo : lfos)
    {
        lfo.prepare (1, rate);
        lfo.smoothOutput = false;
        lfo.squareAmount = false;
    }
    filter.prepare (rate);
    filter.envelope.setPrivateOutput (filterEnvelopeOutput.get());
    drive.prepare (rate);
    const auto passes = VoicePasses::widest();
    modulateFilter = passes.filterModulation;
    addVibrato = passes.vibrato;

    if (! destinationsBound)
        bindModulationDestinations();
}

void FmMonoSynth::park()
{
    generator.reset();
    filter.envelope.reset();
    envelope.reset();
    drive.reset();
    // An idle voice's gate is no longer rebuilt, yet the first voice still runs its assignable
    // envelope from it; samples left from longer blocks must not start that envelope again.
    VectorKit::zero (inputs.gate.get(), (int) WorkBuffer::capacity);
    inputs.gateHolds = true;
    inputs.heldGate.forget();
}

void FmMonoSynth::reset()
{
    park();
    // A filter that was driven to a non-finite state must not stay broken after a reset.
    filter.mainFilter.reset();
    filter.smoother.reset();
    pendingNotes.clear();
    VectorKit::zero (inputs.velocity.get(), (int) WorkBuffer::capacity);
    VectorKit::zero (inputs.pitch.get(), (int) WorkBuffer::capacity);
    inputs.heldPitch.forget();
    VectorKit::zero (inputs.trigger.get(), (int) WorkBuffer::capacity);
    inputs.triggerEnd = 0;
    inputs.velocityHolds = true;
    inputs.heldVelocity.forget();
    inputs.gateValue = 0.0f;
    lastNote.velocity = 0;
    active = updateActive();
}

bool FmMonoSynth::isSilent() const
{
    return generator.isSilent();
}

void FmMonoSynth::setTransport (const HostTransport& transport, double sampleOffset)
{
    SongPosition position (transport, sampleOffset);
    followTransport (position);
}

void FmMonoSynth::followTransport (SongPosition& position) noexcept
{
    for (auto& lfo : lfos)
    {
        lfo.tempo = (float) position.transport.bpm;
        lfo.playing = position.transport.isPlaying;
        lfo.beatPosition = position.at (lfo.sampleRate);
    }
}

void FmMonoSynth::applyRetrigger()
{
    filter.envelope.retriggerEnabled = retrigger;
    generator.setRetrigger (retrigger);
    envelope.retriggerEnabled = retrigger;
}

void FmMonoSynth::releaseEnvelopes()
{
    generator.releaseEnvelopes();
}

void FmMonoSynth::setOperatorMode (std::size_t operatorIndex, bool fixed) noexcept
{
    generator.setOperatorMode (operatorIndex, fixed);
}

bool FmMonoSynth::updateActive()
{
    const bool wasActive = active;
    // A voice found idle was parked (every envelope and its gate at 0) and renders nothing until it
    // is active again, so it is still silent: neither its gate nor its carriers need be asked.
    if (lastNote.velocity == 0 && pendingNotes.empty() && (! wasActive || (inputs.gate[0] == 0.0f && isSilent())))
    {
        sounding = false;
        if (wasActive)
            park();
        return false;
    }
    sounding = true;
    if (! wasActive && transportSeen != nullptr && transportSeen->seen)
    {
        SongPosition position (transportSeen->transport, transportSeen->sampleOffset);
        followTransport (position);
    }
    return true;
}

void FmMonoSynth::fillMovingPeak (VelocityAmount& velocityAmount, float b, std::size_t n) noexcept
{
    const float* velocity = inputs.velocity.get();
    float* peak = velocityAmount.peak.get();
    for (std::size_t i = 0; i < n; ++i)
        peak[i] = peakOf (velocity[i], b);
    velocityAmount.heldPeak.forget();
}

ADSRParameters FmMonoSynth::envelopeSettings (int attackId) const noexcept
{
    // The four settings' entries exist together or are looked up one by one. The list's storage
    // is read once: the writes into the caller's record would make each look-up reload it.
    const bool entriesExist = parameterBuffers != nullptr && attackId >= 0 && parameterBuffers->hasEntry (attackId + 3);
    const auto* const entries = entriesExist ? parameterBuffers->entries.data() : nullptr;
    const auto read = [this, entries] (int id, bool& holds) -> const float* {
        if (entries != nullptr && ! entries[id]->anyVoiceBufferFilled)
        {
            const float* shared = entries[id]->shared;
            holds = entries[id]->sharedHolds && shared != nullptr;
            return shared;
        }
        return parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, id, holds) : nullptr;
    };

    // Times that hold for the block are flagged as such, so the envelope converts them unscanned;
    // a sustain that holds is one value. Each slot is built whole, straight into the record the
    // caller initialises with it.
    const auto slot = [&read] (int id, float fallback, bool heldIsConstant = false) {
        bool holds = false;
        const float* values = read (id, holds);
        if (values == nullptr)
            return BlockParameter { fallback, nullptr, false, false };
        if (holds && heldIsConstant)
            return BlockParameter { values[0], nullptr, false, false };
        return BlockParameter { 0.0f, values, true, holds };
    };
    return { .attack = slot (attackId, 0.0f),
             .decay = slot (attackId + 1, 0.0f),
             .sustain = slot (attackId + 2, 1.0f, true),
             .release = slot (attackId + 3, 0.0f) };
}

void FmMonoSynth::bindModulationDestinations()
{
    for (auto& list : destinationLists)
    {
        for (std::size_t e = 0; e < list.entries.size(); ++e)
        {
            const auto& name = list.entries[e].name;

            // The first entry of a name is the one that gets bound.
            bool seenBefore = false;
            for (std::size_t earlier = 0; earlier < e && ! seenBefore; ++earlier)
                seenBefore = list.entries[earlier].name == name;
            if (seenBefore)
                continue;

            auto& entry = list.entries[e];

            if (name == "None" || name == "Pitch" || name == "Volume" || name == "Pan")
            {
                if (name == "Pitch")
                    entry.buffer = inputs.pitch.get();
                else if (name == "Volume")
                    entry.buffer = volumeAndPan.volume.get();
                else if (name == "Pan")
                    entry.buffer = volumeAndPan.panStage.pan.get();
                continue;
            }

            Parameter* p = parameterList != nullptr ? parameterList->findHostParameter (name) : nullptr;
            if (p == nullptr || parameterBuffers == nullptr)
                continue;

            ModulationSlot::bindParameter (entry, *parameterBuffers, voiceIndex, *p);
            entry.minimum = p->minimum;
            entry.maximum = p->maximum;

            if (p->kind == ParameterKind::Integer && ! p->choiceValues.empty())
            {
                entry.minimum = std::min (p->choiceValues.front(), p->choiceValues.back());
                entry.maximum = std::max (p->choiceValues.front(), p->choiceValues.back());
                entry.depth = (float) (p->choiceValues.size() - 1) * 0.008f;
                entry.modulateAsIndex = true;
            }
            else
            {
                entry.minimum *= p->scale;
                entry.maximum *= p->scale;
                entry.depth = std::fabs (entry.maximum - entry.minimum) * 0.008f;
                entry.modulateAsHz = p->kind == ParameterKind::Hertz && ! p->hasFlag (ParameterFlag::LinearHertz);
                entry.fromNormalised = p->fromNormalised;
                entry.toNormalised = p->toNormalised;
            }
        }
    }
    destinationsBound = true;
    // The slots keep copies of their destinations' records, bound now.
    for (std::size_t slot = 0; slot < slotCount; ++slot)
        routeSlot (slot, modulationSlots[slot].destination);
}

void FmMonoSynth::routeSlot (std::size_t slot, std::size_t destination) noexcept
{
    auto& s = modulationSlots[slot];
    s.destination = destination;
    s.keepDestination (destinationLists[(std::size_t) slotRoutes[slot].list]);
    const auto bit = std::uint32_t { 1 } << slot;
    pitchRoutes = s.keptBound && s.kept.buffer == inputs.pitch.get() ? pitchRoutes | bit : pitchRoutes & ~bit;
}

void FmMonoSynth::lookUpAmount (std::size_t slot) noexcept
{
    auto& s = modulationSlots[slot];
    const int amountId = slotRoutes[slot].amountId;
    s.amount = buffer (amountId);
    s.amountHolds = s.amount != nullptr && parameterBuffers->holdsConstant (voiceIndex, amountId);
}

void FmMonoSynth::planSlotAmounts (const ParameterBufferList& list, SlotAmounts& plan) noexcept
{
    static constexpr auto ids = [] {
        std::array<int, slotCount> amountIds {};
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            amountIds[slot] = slotRoutes[slot].amountId;
        return amountIds;
    }();
    plan.plan (list, ids);
}

void FmMonoSynth::applyBoundSlot (ModulationSlot& s, std::size_t n, const float* source, bool centre, bool sourceHolds)
{
    // isHeard, with a moving amount's scan in a call of its own: every other way out is a tail
    // call, so the usual held amount costs no saved registers.
    const ModulationTarget* entry = source != nullptr ? s.keptDestination ((int) n) : nullptr;
    if (entry == nullptr || (s.amountHolds && s.amount[0] == 0.0f))
        return;
    if (s.amountHolds)
        applyHeardSlot (s, *entry, n, source, centre, sourceHolds);
    else
        applyMovingAmountSlot (s, *entry, n, source, centre, sourceHolds);
}

void FmMonoSynth::applyMovingAmountSlot (ModulationSlot& s, const ModulationTarget& entry, std::size_t n, const float* source,
                                         bool centre, bool sourceHolds)
{
    if (! VectorKit::isConstantZero (s.amount, (int) n))
        applyHeardSlot (s, entry, n, source, centre, sourceHolds);
}

void FmMonoSynth::applyToVolumeOrPan (ModulationSlot& s, const ModulationTarget& entry, std::size_t n,
                                      const float* source, bool centre, bool sourceHolds)
{
    float* const target = entry.buffer;
    float start = 0.0f;
    if (volumeAndPan.holdsStart (target, start) && s.amountHolds
        && (sourceHolds || ModulationSlot::holdsThroughout (source, (int) n)))
    {
        // A held share into a volume or pan still at its start value: one value for the block,
        // worked out on the first sample and kept (not written again while it holds).
        const float before = target[0];
        target[0] = start;
        const bool wrote = s.applyHeard (entry, 1, source, work.get(), centre, 1.0f, true);
        const float value = target[0];
        target[0] = before;
        if (wrote)
            volumeAndPan.holdAt (target, value);
        return;
    }
    // Volume and pan keep their start values where the slot adds nothing (a source at 0); one
    // still at its start value is written whole from it, without being filled first.
    s.destinationAtStart = volumeAndPan.holdsStart (target, s.destinationStart);
    const bool wrote = s.applyHeard (entry, (int) n, source, work.get(), centre, 1.0f, sourceHolds);
    s.destinationAtStart = false;
    if (wrote)
        volumeAndPan.mayWrite (target);
}

void FmMonoSynth::applyTimeRatio (std::size_t n)
{
    const float* ratio = buffer (FmParameterId::TimeRatio);
    if (ratio == nullptr)
        return;
    const float r = ratio[0];
    // A ratio of 0 stretches nothing: times this voice does not modulate stay the shared ones. Where
    // every target has an entry and no voice took a copy of any of them, that is told without
    // looking each one up.
    const auto& entries = parameterBuffers->entries;
    if (r == 0.0f && lastTimeRatioTarget < entries.size() && std::none_of (timeRatioTargets.begin(), timeRatioTargets.end(), [&entries] (int id) {
            return entries[(std::size_t) id]->anyVoiceBufferFilled;
        }))
        return;

    // All targets through each conversion step together.
    std::array<int, timeRatioTargets.size()> ids {};
    std::array<float, timeRatioTargets.size()> times {};
    int count = 0;
    for (const int id : timeRatioTargets)
    {
        const float* values = buffer (id);
        if (values == nullptr || (r == 0.0f && values == parameterBuffers->entries[(std::size_t) id]->shared))
            continue;
        ids[(std::size_t) count] = id;
        times[(std::size_t) count++] = values[0];
    }
    if (count == 0)
        return;

    ParameterCurves::cubeToNormalised (envelopeTimeMinimum, envelopeTimeMaximum, times.data(), count);
    for (int k = 0; k < count; ++k)
        times[(std::size_t) k] = std::clamp ((r + 1.0f) * times[(std::size_t) k], 0.0f, 1.0f);
    ParameterCurves::cubeFromNormalised (envelopeTimeMinimum, envelopeTimeMaximum, times.data(), count);

    for (int k = 0; k < count; ++k)
        parameterBuffers->fillVoiceCopy (voiceIndex, ids[(std::size_t) k], times[(std::size_t) k], n);
}

void FmMonoSynth::renderModulation (std::size_t n)
{
    const float* wheel = modWheelSource;
    for (std::size_t slot = 8; slot < slotCount; ++slot)
    {
        const auto source = slotRoutes[slot].source;
        const float* values = source == SlotSource::modWheel ? wheel
                              : source == SlotSource::slide  ? slide()
                                                             : pressure();
        const bool holds = source == SlotSource::modWheel ? modWheelSourceHolds
                           : source == SlotSource::slide  ? slideHolds
                                                          : pressureHolds;
        applySlot (slot, n, values, slot == 8, holds);
    }

    const float* motion = motionSource;
    if (holdMotion)
    {
        VectorKit::fill (heldMotion.get(), heldMotionValue, (int) n);
        motion = heldMotion.get();
    }
    const bool motionHolds = holdMotion || motionSourceHolds;
    applySlot (6, n, motion, false, motionHolds);
    applySlot (7, n, motion, false, motionHolds);

    applyTimeRatio (n);

    // With neither of its slots heard the envelope only moves on, so a slot that turns on
    // mid-note finds it where it would have been.
    const auto heard = [this, n] (std::size_t slot) {
        auto& s = bindAmount (slot);
        return ! isHeldSilent (s) && s.isKeptHeard ((int) n);
    };
    const bool firstHeard = heard (4);
    const bool envelopeHeard = firstHeard || heard (5);
    const auto job = envelopeJob (envelope, envelopeHeard ? envelopeOutput.get() : nullptr, envelopeVelocity,
                                  FmParameterId::EnvelopeAttack, n);
    KeltroDSP::ADSR::renderTogether (&job, 1, n, inputs.gate.get(), inputs.trigger.get(), noteSignalFacts());

    if (envelopeHeard)
    {
        // Tested once for both slots: an envelope at its sustain holds (its writer may know).
        const bool envelopeHolds = envelope.outputHolds() || ModulationSlot::holdsThroughout (envelopeOutput.get(), (int) n);
        // Slot 4 stays as the test bound it: nothing since wrote an amount, and no source
        // modulates its own amounts.
        if (firstHeard)
            applyBoundSlot (modulationSlots[4], n, envelopeOutput.get(), false, envelopeHolds);
        applySlot (5, n, envelopeOutput.get(), false, envelopeHolds);
    }
}

LfoInputs FmMonoSynth::lfoSettings (std::size_t k)
{
    LfoInputs lfoInputs;
    if (parameterBuffers == nullptr)
        return lfoInputs;
    if (parameterBuffers != lfoEntriesList || parameterBuffers->entries.size() != lfoEntriesListLength)
        findLfoEntries();

    // Read only, so an unmodulated voice takes no copy of the shared buffers.
    const auto read = [this] (const ParameterBuffers* entry) {
        return entry != nullptr ? ParameterBufferList::readBuffer (*entry, voiceIndex) : nullptr;
    };
    const auto& entries = lfoEntries[k];
    if (const float* syncRate = read (entries.syncRate))
        lfos[k].syncRate = syncRate[0];

    lfoInputs.rate = read (entries.freeRate);
    lfoInputs.syncOffset = read (entries.syncOffset);
    return lfoInputs;
}

void FmMonoSynth::findLfoEntries() noexcept
{
    const auto find = [this] (int id) -> const ParameterBuffers* {
        return parameterBuffers->hasEntry (id) ? parameterBuffers->entries[(std::size_t) id].get() : nullptr;
    };
    for (std::size_t k = 0; k < lfoEntries.size(); ++k)
        lfoEntries[k] = { find (lfoIds[k].syncRate), find (lfoIds[k].syncOffset), find (lfoIds[k].freeRate) };
    lfoEntriesList = parameterBuffers;
    lfoEntriesListLength = parameterBuffers->entries.size();
}

void FmMonoSynth::renderLfo (std::size_t n, std::size_t k)
{
    lfos[k].render (lfoOutputs[k].get(), n, 0, lfoSettings (k), noteTriggers());
}

float FmMonoSynth::skipLfo (std::size_t n, std::size_t k)
{
    return lfos[k].skip (n, lfoSettings (k));
}

float FmMonoSynth::moveLfoOn (std::size_t n, std::size_t k)
{
    return lfos[k].moveOn (n, lfoSettings (k), noteTriggers());
}

bool FmMonoSynth::hearsLfo (std::size_t n, std::size_t k)
{
    for (const std::size_t slot : { 2 * k, 2 * k + 1 })
    {
        // isKeptHeard tells an amount of 0 throughout, as isSilentAmount would.
        if (bindAmount (slot).isKeptHeard ((int) n))
            return true;
    }
    return false;
}

bool FmMonoSynth::isSilentAmount (int id, const float* amount, std::size_t n) const noexcept
{
    return isHeldSilent (id, amount) || (amount[0] == 0.0f && VectorKernels::allEqual (amount, n));
}

bool FmMonoSynth::hearsVibrato (std::size_t n) const noexcept
{
    if (! sounding || n == 0 || parameterBuffers == nullptr)
        return false;
    // isSilentAmount's test, with the buffer and whether it holds found in one look-up.
    bool holds = false;
    const float* amount = parameterBuffers->readBuffer (voiceIndex, FmParameterId::VibratoAmount, holds);
    return amount != nullptr && ! (amount[0] == 0.0f && (holds || VectorKernels::allEqual (amount, n)));
}

void FmMonoSynth::applyLfoSlots (std::size_t n, std::size_t k, const float* wave, bool waveHolds)
{
    // Slot 2k stays as hearsLfo bound it: rendering the wave writes no amount, and no source
    // modulates its own amounts.
    if (auto& first = modulationSlots[2 * k]; ! isHeldSilent (first))
        applyBoundSlot (first, n, wave, false, waveHolds);
    applySlot (2 * k + 1, n, wave, false, waveHolds);
}

void FmMonoSynth::render (std::size_t n)
{
    if (! renderOperatorInputs (n))
        return;
    generator.render (output.get(), n);
    renderAfterOperators (n);
}

bool FmMonoSynth::renderOperatorInputs (std::size_t n)
{
    if (! sounding)
        return false;

    float* pitch = inputs.pitch.get();

    if (vibratoSource != nullptr)
    {
        bool amountHolds = false;
        if (const float* vibrato = parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, FmParameterId::VibratoAmount, amountHolds) : nullptr)
            addVibrato ({ pitch, vibratoSource, vibrato, n, amountHolds });
    }

    // The four operator envelopes and the filter envelope follow the same gate, so they render
    // side by side.
    // A filter envelope nobody hears only moves on, so it is where it should be once heard.
    const float* envelopeAmount = filter.enabled ? buffer (FmParameterId::FilterEnvelope) : nullptr;
    const bool filterEnvelopeHeard = ! isSilentAmount (FmParameterId::FilterEnvelope, envelopeAmount, n);
    // The jobs are initialised from the values that make them, so each is built where it lies:
    // neither cleared first nor copied.
    const auto operatorJob = [this, n] (std::size_t k) {
        auto& op = generator.getOperator (k);
        return envelopeJob (op.getEnvelope(), op.getEnvelopeBuffer(), operatorVelocity[k], operatorAttackIds[k], n);
    };
    static_assert (FmGenerator::operatorCount == 4);
    const std::array<KeltroDSP::ADSR::Job, FmGenerator::operatorCount + 1> envelopes {
        operatorJob (0), operatorJob (1), operatorJob (2), operatorJob (3),
        envelopeJob (filter.envelope, filterEnvelopeHeard ? filterEnvelopeOutput.get() : nullptr, filterVelocity,
                     FmParameterId::FilterAttack, n)
    };
    KeltroDSP::ADSR::renderTogether (envelopes.data(), envelopes.size(), n, inputs.gate.get(), inputs.trigger.get(),
                                     noteSignalFacts());
    finishFilterModulation (n, filterEnvelopeHeard ? envelopeAmount : nullptr, pitch);

    // The generator (alone or in the lanes) overwrites `output` whole.
    generator.setPitchBuffer (pitch);
    return true;
}

void FmMonoSynth::finishFilterModulation (std::size_t n, const float* envelopeAmount, const float* pitch) noexcept
{
    float* modulation = filter.modulation.get();
    bool trackingHolds = false;
    const float* tracking = filter.enabled && parameterBuffers != nullptr
                                ? parameterBuffers->readBuffer (voiceIndex, FmParameterId::FilterKeyboard, trackingHolds)
                                : nullptr;
    if (envelopeAmount == nullptr && tracking == nullptr)
    {
        heldModulation.fill (modulation, 0.0f, n);
        return;
    }
    heldModulation.forget();
    const bool amountHolds = envelopeAmount != nullptr && parameterBuffers->holdsConstant (voiceIndex, FmParameterId::FilterEnvelope);
    modulateFilter ({ modulation, filterEnvelopeOutput.get(), filter.envelope.outputHolds(), envelopeAmount, pitch, tracking,
                      (float) filter.keyReference, n, amountHolds, trackingHolds });
}

void FmMonoSynth::renderAfterOperators (std::size_t n)
{
    drive.process (output.get(), n, driveSettings());
    filter.process (output.get(), n, filterSettings());
}

DriveStageParameters FmMonoSynth::driveSettings() const noexcept
{
    // Settings that hold for the block are flagged as such, so the stage reads them once.
    const auto setSetting = [this] (BlockParameter& slot, int id) {
        bool holds = false;
        if (const float* values = parameterBuffers != nullptr ? parameterBuffers->readBuffer (voiceIndex, id, holds) : nullptr)
            slot.setBuffer (values, holds);
        else
            slot.setConstant (0.0f);
    };
    DriveStageParameters settings;
    setSetting (settings.drive, FmParameterId::Drive);
    setSetting (settings.blend, FmParameterId::WaveshaperBlend);
    setSetting (settings.shaper.strength, FmParameterId::WaveshaperStrength);
    setSetting (settings.shaper.depth, FmParameterId::WaveshaperDepth);
    setSetting (settings.shaper.period, FmParameterId::WaveshaperPeriod);
    setSetting (settings.shaper.offset, FmParameterId::WaveshaperOffset);
    return settings;
}

FilterStage::Settings FmMonoSynth::filterSettings() const noexcept
{
    FilterStage::Settings settings;
    // Read before the copy below is claimed: a copy claimed first reads as written.
    settings.cutoff = buffer (FmParameterId::FilterCutoff);
    // Only the voice the display shows hands its modulated cutoff back; the others only read.
    // The filter writes that copy whole, so it is claimed without copying the cutoff into it;
    // while the filter is off it is not claimed, and the display reads the cutoff itself.
    if (filter.enabled && parameterBuffers != nullptr && parameterBuffers->displayVoice == voiceIndex)
        settings.shownCutoff = parameterBuffers->overwriteBuffer (voiceIndex, FmParameterId::FilterCutoff);
    settings.resonance = buffer (FmParameterId::FilterResonance);
    return settings;
}

void FmMonoSynth::renderToOutput (float* destination, std::size_t n, int outputChannel)
{
    volumeAndPan.fillStarts();
    VectorKit::copy (destination, output.get(), (int) n);
    // On a mono output the one channel carries the whole voice, wherever it is panned.
    if (outputChannelCount > 1)
        volumeAndPan.panStage.apply (destination, n, outputChannel);
    VectorKit::multiply (destination, destination, volumeAndPan.volume.get(), (int) n);
}

VoicePasses::MixedVoice FmMonoSynth::mixedVoice (std::size_t n) const noexcept
{
    VoicePasses::MixedVoice voice { output.get(), nullptr, nullptr };
    // A volume held at one value multiplies by it, without reading the buffer.
    if (! volumeAndPan.volumeHolds (voice.heldVolume))
        voice.volume = volumeAndPan.volume.get();
    // A pan of 0 throughout (as PanStage::apply finds it) leaves the level alone.
    const float* pan = volumeAndPan.panStage.pan.get();
    if (outputChannelCount > 1 && ! volumeAndPan.panIsCentred() && ! VectorKit::isConstantZero (pan, (int) n))
        voice.pan = pan;
    return voice;
}
