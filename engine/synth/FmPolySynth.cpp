#include "engine/synth/FmPolySynth.h"

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/ParameterList.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
    int rounded (float value) noexcept
    {
        return std::isfinite (value) ? (int) std::round (value) : 0;
    }
}

FmPolySynth::FmPolySynth (std::uint64_t numVoices, ParameterBufferList& list, const ParameterList& parameters,
                          RandomSource& random)
    : PolySynth<FmMonoSynth> (numVoices, list, random), vibratoLfo (random)
{
    voiceGain = 0.4f;
    matchBySerial = 1;
    for (auto& v : voices)
    {
        v->parameterList = &parameters;
        v->setSlotAmounts (&slotAmounts);
        v->followTransportWhenSounding (&transportSeen);
    }
}

void FmPolySynth::prepare (int channels, double rate)
{
    PolySynth<FmMonoSynth>::prepare (channels, rate);
    for (auto& v : voices)
        v->prepare (1, rate);
    vibratoLfo.prepare (1, rate);
    vibratoLfo.randomUpdate = false;
    laneKernel.chooseWidest();
    filterLanes = BiquadFilter::lanesFor (laneKernel.chosen());
    mixSounding = VoicePasses::forInstructionSet (laneKernel.chosen()).mix;
}

void FmPolySynth::setOutputChannelCount (int count) noexcept
{
    for (auto& v : voices)
        v->setOutputChannelCount (count);
}

void FmPolySynth::setTransport (const HostTransport& transport, double sampleOffset)
{
    // An idle voice's LFOs are not read: it follows the transport when it sounds again
    // (updateActive), so only the sounding voices and voice 0 (the shared LFOs) follow it here.
    transportSeen = { transport, sampleOffset, true };
    SongPosition position (transport, sampleOffset);
    for (auto bits = activeVoicesAndFirst(); bits != 0; bits &= bits - 1)
        voices[(std::size_t) std::countr_zero (bits)]->followTransport (position);
}

void FmPolySynth::renderGlobalPitch (std::size_t n)
{
    const int count = (int) n;

    modWheelSmoother.startIfChanged ((std::uint64_t) (0.02 * sampleRate));
    bool changed = false;
    modWheel = modWheelSmoother.render (n, changed);

    pitchBendSmoother.startIfChanged ((std::uint64_t) (0.045 * sampleRate));
    const float* bend = pitchBendSmoother.render (n, changed);
    // Each setting and whether it holds in one look-up; an absent one adds nothing, so it holds.
    bool octaveHolds = false;
    bool tuneHolds = false;
    bool fineHolds = false;
    const float* octave = parameterBuffers->readBuffer (0, FmParameterId::Octave, octaveHolds);
    const float* tune = parameterBuffers->readBuffer (0, FmParameterId::Tune, tuneHolds);
    const float* fine = parameterBuffers->readBuffer (0, FmParameterId::Fine, fineHolds);
    glideBuffer = globalBuffer (FmParameterId::Glide);

    pitchOffsetHolds = pitchBendSmoother.holds() && (octave == nullptr || octaveHolds) && (tune == nullptr || tuneHolds)
                       && (fine == nullptr || fineHolds);

    // Held inputs equal to the last held ones give the same sums: the buffer already holds them
    // over at least this call's length.
    HeldPitchInputs inputs;
    if (pitchOffsetHolds)
    {
        const auto valueOf = [] (const float* values) { return values != nullptr ? values[0] : 0.0f; };
        inputs.values = { bendRange, bend[0], valueOf (octave), valueOf (tune), valueOf (fine) };
        inputs.present = (octave != nullptr ? 1 : 0) | (tune != nullptr ? 2 : 0) | (fine != nullptr ? 4 : 0);
        if (n <= heldPitchLength && std::memcmp (&inputs, &heldPitchInputs, sizeof (inputs)) == 0)
            return;
    }

    VectorKit::multiplyConstant (pitchOffset.get(), bend, bendRange, count);
    if (octave != nullptr)
        VectorKit::multiplyConstantAccumulate (pitchOffset.get(), octave, 12.0f, count);
    if (tune != nullptr)
        VectorKit::add (pitchOffset.get(), pitchOffset.get(), tune, count);
    if (fine != nullptr)
        VectorKit::add (pitchOffset.get(), pitchOffset.get(), fine, count);

    heldPitchInputs = inputs;
    heldPitchLength = pitchOffsetHolds ? n : 0;
}

bool FmPolySynth::renderVoice (FmMonoSynth& v, std::size_t n)
{
    v.setModulationSources (vibrato.get(), motionBuffer, motionHolds, modWheel, modWheelSmoother.holds());
    v.volumeAndPan.beginBlock (n);
    v.renderModulation (n);

    for (std::size_t k = 0; k < 2; ++k)
    {
        const bool heard = v.hearsLfo (n, k);
        const float* wave = v.lfoOutputs[k].get();
        if (lfoModes[k] == Lfo::SyncMode::retriggered)
        {
            // An LFO nobody hears moves on (drawing its random steps) without its wave.
            if (heard)
                v.renderLfo (n, k);
            else
                lfoMeter[k] = v.moveLfoOn (n, k);
        }
        else
        {
            // The shared LFO moves on in voice 0 (the first voice rendered), and its wave is
            // written once, for the first voice that hears it; the voices read it in place.
            if (v.voiceIndex == 0)
            {
                lfoMeter[k] = v.moveLfoOn (n, k);
                sharedLfoWritten[k] = false;
            }
            if (heard && ! sharedLfoWritten[k])
            {
                voices.front()->lfos[k].renderMovedOn (sharedLfo[k].get(), n);
                sharedLfoWritten[k] = true;
                sharedLfoHolds[k] = ModulationSlot::holdsThroughout (sharedLfo[k].get(), (int) n);
            }
            wave = sharedLfo[k].get();
        }

        if (heard)
        {
            lfoMeter[k] = wave[0];
            const bool shared = lfoModes[k] != Lfo::SyncMode::retriggered;
            v.applyLfoSlots (n, k, wave, shared ? sharedLfoHolds[k] : ModulationSlot::holdsThroughout (wave, (int) n));
        }
    }

    // The vibrato is rendered once, for the first voice that hears it; adding a vibrato of
    // amount 0 changes no pitch, so a voice that hears none skips it.
    if (! v.hearsVibrato (n))
        v.vibratoSource = nullptr;
    else if (! vibratoRendered)
    {
        vibratoLfo.render (vibrato.get(), n, 0, vibratoInputs, nullptr);
        vibratoRendered = true;
    }

    // The slots have written this block and the vibrato writes next: a pitch either may write
    // is filled again in the next block.
    if (v.vibratoSource != nullptr || v.routesToPitch())
        v.inputs.heldPitch.forget();
    return v.renderOperatorInputs (n);
}

bool FmPolySynth::isSounding() const noexcept
{
    return activeVoices != 0;
}

void FmPolySynth::process (std::size_t n)
{
    renderGlobalPitch (n);
    renderVoiceInputs (n);

    vibratoInputs = {};
    vibratoInputs.rate = globalBuffer (FmParameterId::VibratoSpeed);
    if (! isSounding())
    {
        vibratoLfo.skip (n, vibratoInputs);
        skipLfos (n);
        return;
    }

    vibratoRendered = false;
    // The motion sequencer's steps hold for most blocks: tested once for every voice's slots.
    motionHolds = motionBuffer != nullptr && n > 0 && (motionBufferHolds || ModulationSlot::holdsThroughout (motionBuffer, (int) n));
    FmMonoSynth::planSlotAmounts (*parameterBuffers, slotAmounts);
    // Voice 0 carries the LFOs the voices share, so it runs its modulation while any voice sounds.
    std::size_t rendered = 0;
    for (auto bits = activeVoicesAndFirst(); bits != 0; bits &= bits - 1)
        if (auto& v = *voices[(std::size_t) std::countr_zero (bits)]; renderVoice (v, n))
            laneVoices[rendered++] = &v;
    // The vibrato has no random steps, so moving it on after the voices changes nothing.
    if (! vibratoRendered)
        vibratoLfo.skip (n, vibratoInputs);

    renderOperators (rendered, n);
    renderAfterOperators (rendered, n);
}

void FmPolySynth::renderAfterOperators (std::size_t rendered, std::size_t n)
{
    // Two rounds, each running filters of every voice side by side: the drive's DC filter with
    // the cutoff smoother (neither reads the other's buffers), then the main filter.
    std::size_t jobs = 0;
    for (std::size_t l = 0; l < rendered; ++l)
    {
        auto& v = *laneVoices[l];
        driveSettings[l] = v.driveSettings();
        driving[l] = v.drive.shape (v.output.get(), n, driveSettings[l]);
        if (driving[l])
            if (const auto job = v.drive.dcFilterJob(); job.filter != nullptr)
                voiceFilters[jobs++] = job;
        filterSettings[l] = v.filterSettings();
        filtering[l] = v.filter.beginCutoff (n, filterSettings[l]);
        if (filtering[l])
            if (const auto job = v.filter.smoothCutoff(); job.filter != nullptr)
                voiceFilters[jobs++] = job;
    }
    BiquadFilter::processTogether (voiceFilters.data(), jobs, n, filterLanes);

    // Every voice's chunk starts become Hz in one pass: the exp chains of several voices
    // overlap where one voice's alone would wait on its own latency.
    std::size_t notes = 0;
    for (std::size_t l = 0; l < rendered; ++l)
    {
        chunkStartsAt[l] = chunkStartsTogether;
        if (filtering[l])
            if (const auto count = laneVoices[l]->filter.chunkStartNotes (chunkStartHz.data() + notes, chunkStartsTogether - notes, n, filterSettings[l]); count > 0)
            {
                chunkStartsAt[l] = notes;
                notes += count;
            }
    }
    FilterStage::notesToHz (chunkStartHz.data(), notes);

    jobs = 0;
    for (std::size_t l = 0; l < rendered; ++l)
    {
        auto& v = *laneVoices[l];
        if (driving[l])
            v.drive.blendShaped (v.output.get(), n, driveSettings[l]);
        if (filtering[l])
        {
            const float* hz = chunkStartsAt[l] < chunkStartsTogether ? chunkStartHz.data() + chunkStartsAt[l] : nullptr;
            voiceFilters[jobs++] = v.filter.mainFilterJob (v.output.get(), n, filterSettings[l], hz);
        }
    }
    BiquadFilter::processTogether (voiceFilters.data(), jobs, n, filterLanes);
}

void FmPolySynth::renderOperators (std::size_t rendered, std::size_t n)
{
    // Below three voices each voice's own generator is cheaper than lanes left mostly empty.
    if (rendered < minimumLaneVoices)
    {
        for (std::size_t l = 0; l < rendered; ++l)
            laneVoices[l]->generator.render (laneVoices[l]->output.get(), n);
        return;
    }

    for (std::size_t l = 0; l < rendered; ++l)
        laneVoices[l]->generator.laneInputs (lanes[l], laneVoices[l]->output.get(), n);
    laneKernel.render (lanes.data(), rendered, n);
}

void FmPolySynth::mixVoices (float* const* channels, int channelCount, std::size_t offset, std::size_t n) const noexcept
{
    const auto channel = [channels, offset] (int c) { return channels[c] != nullptr ? channels[c] + offset : nullptr; };
    mixInto (channelCount > 0 ? channel (0) : nullptr, channelCount > 1 ? channel (1) : nullptr, n);
    for (int c = 2; c < channelCount; ++c)
        mixInto (nullptr, channel (c), n);
}

void FmPolySynth::mixInto (float* left, float* right, std::size_t n) const noexcept
{
    if (left == nullptr && right == nullptr)
        return;
    std::array<VoicePasses::MixedVoice, maxVoices> sounding;
    std::size_t count = 0;
    for (auto bits = activeVoices; bits != 0; bits &= bits - 1)
        sounding[count++] = voices[(std::size_t) std::countr_zero (bits)]->mixedVoice (n);
    if (count == 0)
    {
        for (float* out : { left, right })
            if (out != nullptr)
                VectorKit::zero (out, (int) n);
        return;
    }
    mixSounding ({ sounding.data(), count, left, right, voiceGain, n });
}

void FmPolySynth::skipLfos (std::size_t n)
{
    // A restarted LFO belongs to its own voice, and a silent voice needs none.
    for (std::size_t k = 0; k < 2; ++k)
        if (lfoModes[k] != Lfo::SyncMode::retriggered)
            lfoMeter[k] = voices.front()->skipLfo (n, k);
}

void FmPolySynth::setDiscreteParameter (int id, float value)
{
    const int r = rounded (value);

    switch (id)
    {
        case FmParameterId::PitchBend:
            bendRange = (float) r;
            return;

        case FmParameterId::Retrigger:
            retriggerSetting = r != 0;
            updateVoiceMode();
            return;

        case FmParameterId::VelocityFiltersLevel:
            for (auto& v : voices)
                v->setFilterVelocity (value);
            return;

        case FmParameterId::VelocityModEnvLevel:
            for (auto& v : voices)
                v->setEnvelopeVelocity (value);
            return;

        case FmParameterId::WaveshaperState:
            for (auto& v : voices)
                v->drive.switchOn (r != 0);
            return;

        case FmParameterId::WaveshaperAlgorithm:
            for (auto& v : voices)
                v->drive.setAlgorithm (r);
            return;

        case FmParameterId::FilterState:
            for (auto& v : voices)
                v->filter.switchOn (r != 0);
            return;

        case FmParameterId::FilterType:
        {
            const int type = (r >= 1 && r <= 3) ? r : 0;
            for (auto& v : voices)
                v->filter.setType (type);
            return;
        }

        case FmParameterId::DoubleFilter:
        {
            const int sections = r == 1 ? 2 : 1;
            for (auto& v : voices)
                v->filter.useSections (sections, sections != filterSections);
            filterSections = sections;
            return;
        }

        case FmParameterId::Lfo1SyncMode:
        case FmParameterId::Lfo2SyncMode:
        {
            const std::size_t k = id == FmParameterId::Lfo1SyncMode ? 0 : 1;
            lfoModes[k] = r;
            for (auto& v : voices)
                v->setLfoSyncMode (k, r);
            return;
        }

        case FmParameterId::Lfo1Waveform:
        case FmParameterId::Lfo2Waveform:
        {
            const std::size_t k = id == FmParameterId::Lfo1Waveform ? 0 : 1;
            const int truncated = std::isfinite (value) ? (int) value : 0;
            const int waveform = (truncated >= 1 && truncated <= 5) ? truncated : 0;
            for (auto& v : voices)
                v->setLfoWaveform (k, waveform);
            return;
        }

        default:
            break;
    }

    struct SlotFor
    {
        int id;
        std::size_t slot;
    };
    static constexpr SlotFor destinationSlots[] = {
        { FmParameterId::Lfo1Destination1, 0 },     { FmParameterId::Lfo1Destination2, 1 },
        { FmParameterId::Lfo2Destination1, 2 },     { FmParameterId::Lfo2Destination2, 3 },
        { FmParameterId::EnvelopeDestination1, 4 }, { FmParameterId::EnvelopeDestination2, 5 },
        { FmParameterId::MotionSeqDestination1, 6 }, { FmParameterId::MotionSeqDestination2, 7 },
        { FmParameterId::ModWheelDestination1, 8 }, { FmParameterId::SlideDestination1, 9 },
        { FmParameterId::PressureDestination1, 10 }, { FmParameterId::ModWheelDestination2, 11 },
        { FmParameterId::SlideDestination2, 12 },   { FmParameterId::PressureDestination2, 13 },
    };
    for (const auto& entry : destinationSlots)
        if (entry.id == id)
        {
            for (auto& v : voices)
                v->routeSlot (entry.slot, (std::size_t) std::max (r, 0));
            return;
        }

    static constexpr int modeIds[] = { FmParameterId::Operator1Mode, FmParameterId::Operator2Mode,
                                       FmParameterId::Operator3Mode, FmParameterId::Operator4Mode };
    static constexpr int velocityIds[] = { FmParameterId::Operator1Velocity, FmParameterId::Operator2Velocity,
                                           FmParameterId::Operator3Velocity, FmParameterId::Operator4Velocity };
    for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
    {
        if (id == modeIds[k])
            for (auto& v : voices)
                v->setOperatorMode (k, r != 0);
        if (id == velocityIds[k])
            for (auto& v : voices)
                v->setOperatorVelocity (k, value);
    }
}
