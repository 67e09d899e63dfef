#include "tests/support/KernelHarness.h"

#include "engine/parameters/ModulationDestinations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace
{
    using namespace FmParameterId;

    // Only operator 1 sounds: a plain sine at the note's pitch.
    void soloFirstOperator (KernelHarness& h)
    {
        h.set (Operator2Volume, -90.0f);
        h.set (Operator3Volume, -90.0f);
        h.set (Operator4Volume, -90.0f);
    }

    std::size_t destinationIndex (int source, const std::string& name)
    {
        const auto& entries = getModulationDestinations (source).entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name)
                return i;
        return 0;
    }
}

TEST (FmKernel, ANoteSoundsAtItsPitchAndFallsSilentAfterTheRelease)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        KernelHarness h (rate);
        soloFirstOperator (h);
        h.set (Operator1AmpRelease, 50.0f);
        h.render (1024);
        h.noteOn (69);
        h.render ((int) rate);
        h.noteOff (69);
        h.render ((int) rate / 2);

        const auto second = (std::size_t) rate;
        EXPECT_NEAR (h.frequency (0, second / 4, second), 440.0, 0.05) << rate;
        EXPECT_GT (h.peak (0, 1024, second), 0.1f);
        EXPECT_EQ (h.peak (0, 0, 1024), 0.0f);
        // 50 ms of release, then the voice parks and renders exact silence.
        EXPECT_EQ (h.peak (0, second + 1024 + (std::size_t) (rate * 0.1), h.length()), 0.0f) << rate;
    }
}

TEST (FmKernel, TheLevelFollowsVolumeEnvelopeAndVoiceSum)
{
    KernelHarness h;
    soloFirstOperator (h);
    h.set (Operator1AmpAttack, 2.0f);
    h.set (Operator1AmpDecay, 100.0f);
    h.set (Operator1AmpSustain, 0.5f);
    h.set (Operator1Volume, -6.0f);
    h.render (2048);   // past the parameter ramps
    h.noteOn (69, 127);
    h.render (48000);

    // Full velocity: the envelope peaks at 1, its output is the square of the level.
    const float chain = 0.4f * 0.501f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (h.peak (0, 2048, 2048 + 480), chain, chain * 0.02f);
    EXPECT_NEAR (h.peak (0, 40000, 50048), chain * 0.25f, chain * 0.25f * 0.02f);
}

TEST (FmKernel, TwoSlotsOnOneDestinationAdd)
{
    const auto resonanceWith = [] (float amount1, float amount2)
    {
        KernelHarness h;
        const auto resonance = (float) destinationIndex (ModulationSource::midiControls, "FilterResonance");
        h.set (ModWheelDestination1, resonance);
        h.set (ModWheelDestination2, resonance);
        h.set (ModWheelAmount1, amount1);
        h.set (ModWheelAmount2, amount2);
        h.midi (0xb0, 1, 127);
        h.noteOn (60);
        h.render (4096);
        return h.kernel.getBufferList().getBuffer (0, FilterResonance)[0];
    };

    const float none = resonanceWith (0.0f, 0.0f);
    const float first = resonanceWith (10.0f, 0.0f) - none;
    const float second = resonanceWith (0.0f, 15.0f) - none;
    const float both = resonanceWith (10.0f, 15.0f) - none;
    EXPECT_GT (first, 0.0f);
    EXPECT_NEAR (both, first + second, 1e-3f);
}

TEST (FmKernel, TheMasterVolumeScalesEverySampleHeldOrMoving)
{
    // The same note at 0 dB and at a volume that holds at -12 dB, then ramps to +3 dB and holds
    // again: the held stretches are the 0 dB samples scaled, whichever pass applied the volume.
    KernelHarness reference, scaled;
    for (auto* h : { &reference, &scaled })
    {
        soloFirstOperator (*h);
        h->noteOn (69);
    }
    scaled.set (Volume, -12.0f);
    for (auto* h : { &reference, &scaled })
        h->render (9600);
    scaled.set (Volume, 3.0f);
    for (auto* h : { &reference, &scaled })
        h->render (9600);

    const auto expectScaled = [&] (std::size_t from, std::size_t to, float decibels) {
        const float factor = std::pow (10.0f, decibels / 20.0f);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = from; i < to; ++i)
                ASSERT_NEAR (scaled.output[c][i], reference.output[c][i] * factor, 1.0e-6f) << decibels << " dB, sample " << i;
    };
    expectScaled (4800, 9600, -12.0f);
    expectScaled (9600 + 4800, 19200, 3.0f);
    EXPECT_GT (reference.peak (0, 4800, 9600), 0.1f);
}

TEST (FmKernel, AParameterSetAfterStillBlocksActsInTheNextBlock)
{
    // Whole blocks of one length with every parameter at rest, then a new volume: the very next
    // block is already quieter than the same note left alone.
    KernelHarness reference, changed;
    for (auto* h : { &reference, &changed })
    {
        soloFirstOperator (*h);
        h->noteOn (69);
        h->render (256 * 40);
    }
    changed.set (Volume, -12.0f);
    for (auto* h : { &reference, &changed })
        h->render (256);

    const auto end = reference.length();
    EXPECT_GT (reference.peak (0, end - 128, end), 0.1f);
    EXPECT_LT (changed.peak (0, end - 128, end), reference.peak (0, end - 128, end) * 0.999f);
}

TEST (FmKernel, AChannelBendAfterStillBlocksMovesThePitch)
{
    // Still blocks with no expression to render, then a bend on the note's channel: it arrives.
    KernelHarness h;
    soloFirstOperator (h);
    h.noteOn (69, 100, 1);
    h.render (256 * 40);
    const double before = h.frequency (0, h.length() - 4800, h.length());
    h.midi (0xe1, 0x7f, 0x7f);
    h.render (9600);
    const double after = h.frequency (0, h.length() - 4800, h.length());
    EXPECT_NEAR (before, 440.0, 0.5);
    EXPECT_GT (after, before * 1.5);
}

TEST (FmKernel, EveryPublishedValueIsWhatALookAtEverySourceGives)
{
    // Call by call the kernel publishes only what may have moved; a look at every source right
    // after must find nothing more to publish: through a modulated note, its release to silence
    // with the parameters at rest, a second voice taking the display, and a parameter move.
    KernelHarness h;
    h.set (FilterState, 1.0f);
    h.set (FilterEnvelope, 60.0f);
    h.set (FilterRelease, 30.0f);
    h.set (Operator1AmpRelease, 30.0f);
    h.set (Lfo1Destination1, (float) destinationIndex (ModulationSource::lfo1, "FilterResonance"));
    h.set (Lfo1Amount1, 40.0f);
    h.render (256 * 8);

    const auto* list = h.kernel.getParameterList();
    std::vector<float> shown ((std::size_t) list->size());
    int calls = 0;
    const auto renderAndCompare = [&] (int blocks, int blockSize) {
        for (int b = 0; b < blocks; ++b, ++calls)
        {
            h.render (blockSize, blockSize);
            for (int id = 0; id < list->size(); ++id)
                shown[(std::size_t) id] = h.kernel.readDisplayValue (id);
            h.kernel.publishDisplayValues (h.kernel.getBufferList());
            for (int id = 0; id < list->size(); ++id)
                ASSERT_EQ (shown[(std::size_t) id], h.kernel.readDisplayValue (id)) << "id " << id << ", call " << calls;
        }
    };

    const float cutoffAtRest = h.kernel.readDisplayValue (FilterCutoff);
    h.noteOn (48);
    renderAndCompare (20, 256);
    EXPECT_NE (h.kernel.readDisplayValue (FilterCutoff), cutoffAtRest);
    h.noteOff (48);
    renderAndCompare (40, 256);
    EXPECT_EQ (h.kernel.readDisplayValue (FilterCutoff), cutoffAtRest);

    h.noteOn (60);
    renderAndCompare (4, 256);
    h.noteOn (67);
    renderAndCompare (4, 100);
    h.set (FilterResonance, 2.0f);
    renderAndCompare (8, 256);
}

TEST (FmKernel, BeforeItsFirstBlockEveryDisplayedParameterReadsAsWhatTheEngineWillPublish)
{
    // Displays open before audio runs (no device yet) must show the patch, not zeros. Every
    // displayed parameter is moved off its default, read before any block, and read again once
    // its ramp has settled.
    KernelHarness h;
    const auto* list = h.kernel.getParameterList();
    std::vector<int> displayed;
    for (auto* p : list->hostParameters)
        if (h.kernel.parameterDisplayValues[(std::size_t) p->id] != nullptr)
        {
            h.set (p->id, p->fromNormalisedValue (0.3f));
            displayed.push_back (p->id);
        }
    ASSERT_FALSE (displayed.empty());

    std::vector<float> before;
    for (int id : displayed)
        before.push_back (h.kernel.readDisplayValue (id));
    EXPECT_NEAR (h.kernel.readDisplayValue (WaveshaperOffset), 0.3f, 1.0e-6f);

    h.render (48000 / 2);
    for (std::size_t i = 0; i < displayed.size(); ++i)
        EXPECT_NEAR (before[i], h.kernel.readDisplayValue (displayed[i]), 1.0e-4f * (1.0f + std::fabs (before[i])))
            << list->getDescriptor (displayed[i])->name;
}

TEST (FmKernel, PublishedPeakIsTheLevelThatLeavesTheKernel)
{
    KernelHarness h;
    soloFirstOperator (h);
    h.noteOn (60);
    h.render (48000);
    const float measured = h.peak (0, h.length() - 1024, h.length());
    const float published = h.kernel.readDisplayValue (Peak, 0);
    EXPECT_NEAR (published, 20.0f * std::log10 (measured) + 100.0f, 0.01f);
}

TEST (FmKernel, MonoOutputIgnoresPan)
{
    KernelHarness stereo (48000.0, 2), mono (48000.0, 1);
    for (auto* h : { &stereo, &mono })
    {
        soloFirstOperator (*h);
        // The modulation wheel pans the voice hard right.
        h->set (ModWheelDestination1, (float) destinationIndex (ModulationSource::midiControls, "Pan"));
        h->set (ModWheelAmount1, 100.0f);
        h->midi (0xb0, 1, 127);
        h->noteOn (60);
        h->render (24000);
    }
    EXPECT_LT (stereo.peak (0, 12000, 24000), 0.05f);
    EXPECT_GT (stereo.peak (1, 12000, 24000), 0.1f);
    EXPECT_NEAR (mono.peak (0, 12000, 24000), stereo.peak (1, 12000, 24000), 0.01f);
}

TEST (FmKernel, VolumeAndPanModulationStartsFromTheVoicesOwnLevelEveryTime)
{
    // A voice's volume and pan start every block at 1 and 0, whatever modulation wrote into them
    // before: after a modulated stretch, a pause and new modulation, the voice must sound exactly
    // like one whose modulation only starts with the new one.
    for (const char* destination : { "Volume", "Pan" })
    {
        KernelHarness before, plain;
        for (auto* h : { &before, &plain })
        {
            h->set (ModWheelDestination1, (float) destinationIndex (ModulationSource::midiControls, destination));
            h->set (ModWheelAmount1, h == &before ? 100.0f : 0.0f);
            h->midi (0xb0, 1, 127);
            h->noteOn (60);
            h->noteOn (67);
            h->render (12000);
            h->set (ModWheelAmount1, 0.0f);
            h->render (12000);
            h->set (ModWheelAmount1, 50.0f);
            h->render (12000);
        }
        EXPECT_GT (std::abs (before.peak (0, 4000, 12000) - plain.peak (0, 4000, 12000)), 0.01f) << destination;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 18000; i < before.length(); ++i)
                ASSERT_EQ (before.output[c][i], plain.output[c][i]) << destination << " channel " << c << " sample " << i;
    }
}

TEST (FmKernel, FilterModulationStartsFromZeroOnceItsSourcesStop)
{
    // The filter envelope and key tracking write the cutoff's modulation; once both stop, the
    // voice must sound exactly like one that never had them (after the filters forgot the past),
    // however often they started and stopped.
    for (const int source : { FilterEnvelope, FilterKeyboard })
    {
        KernelHarness before, plain;
        for (auto* h : { &before, &plain })
        {
            h->set (FilterState, 1.0f);
            h->set (FilterCutoff, 70.0f);
            h->set (FilterEnvelope, 0.0f);
            h->set (FilterKeyboard, 0.0f);
            h->noteOn (60);
            h->noteOn (67);
            h->render (6000);
            h->set (source, h == &before ? 80.0f : 0.0f);
            h->render (12000);
            h->set (source, 0.0f);
            h->render (36000);
        }
        EXPECT_GT (std::abs (before.peak (0, 10000, 18000) - plain.peak (0, 10000, 18000)), 0.001f) << source;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 42000; i < before.length(); ++i)
                ASSERT_EQ (before.output[c][i], plain.output[c][i]) << source << " channel " << c << " sample " << i;
    }
}

TEST (FmKernel, VoicePitchFollowsEverySampleOfTheGlobalOffsetAndTheBend)
{
    // A voice's pitch is its glide plus its channel's bend plus the global offset (bend wheel,
    // octave, tune, fine); blocks in which all of them hold are written as one value, so each
    // must be seen to move: a block where any one moves must follow it sample by sample.
    KernelHarness h;
    h.noteOn (60);
    h.render (2048);
    auto& synth = h.kernel.getPolySynth();
    auto& v = *synth.voices.front();
    const auto expectFollows = [&] (const char* what) {
        for (int block = 0; block < 12; ++block)
        {
            h.render (256);
            const float* glide = v.glide.getBuffer();
            for (std::size_t i = 0; i < 256; ++i)
                ASSERT_EQ (v.inputs.pitch[i], (glide[i] + v.pitchBend()[i]) + synth.pitchOffset[i]) << what << ", block " << block << ", sample " << i;
        }
    };
    h.set (Fine, 40.0f);
    expectFollows ("fine");
    h.set (Tune, -3.0f);
    expectFollows ("tune");
    h.set (Octave, 1.0f);
    expectFollows ("octave");
    h.midi (0xe0, 0x00, 0x60);
    expectFollows ("bend wheel");
    EXPECT_GT (std::abs (v.inputs.pitch[0] - 60.0f), 1.0f);
}

TEST (FmKernel, WhatTheVibratoOrAPitchSlotAddedIsGoneOnceTheyStop)
{
    // A held pitch is written once while nothing else writes the buffer; the vibrato and a slot
    // routed to the pitch add into it, so after they stop the pitch is the plain held sum again.
    struct Writer
    {
        const char* name;
        int amountId;
        float amount;
        bool routesSlot;
    };
    const Writer writers[] = { { "vibrato", VibratoAmount, 100.0f, false }, { "lfo slot", Lfo1Amount1, 60.0f, true } };
    for (const auto& writer : writers)
    {
        KernelHarness h;
        if (writer.routesSlot)
            h.set (Lfo1Destination1, (float) destinationIndex (ModulationSource::lfo1, "Pitch"));
        h.noteOn (60);
        h.render (2048);
        auto& synth = h.kernel.getPolySynth();
        auto& v = *synth.voices.front();
        h.set (writer.amountId, writer.amount);
        h.render (4096);
        EXPECT_GT (std::abs (v.inputs.pitch[0] - 60.0f) + std::abs (v.inputs.pitch[255] - 60.0f), 0.01f) << writer.name;
        h.set (writer.amountId, 0.0f);
        h.render (4096);
        for (int block = 0; block < 4; ++block)
        {
            h.render (256);
            for (std::size_t i = 0; i < 256; ++i)
                ASSERT_EQ (v.inputs.pitch[i], 60.0f) << writer.name << ", block " << block << ", sample " << i;
        }
    }
}

TEST (FmKernel, AHeldGlobalPitchOffsetCoversEveryCallLength)
{
    // Octave and tune change, then hold through calls of other lengths: once their ramps end,
    // the global offset is their sum on every sample of each call, also past the end of a
    // shorter call before.
    struct Step
    {
        float octave, tune;
        int blockSize, blocks;
    };
    const Step steps[] = {
        { 0.0f, 0.0f, 256, 8 },
        { 0.0f, 12.0f, 64, 1 },
        { 0.0f, 12.0f, 256, 2 },
        { 1.0f, 12.0f, 32, 3 },
        { 1.0f, 12.0f, 256, 1 },
        { 1.0f, -5.0f, 100, 2 },
        { 1.0f, -5.0f, 256, 2 },
        { 0.0f, 0.0f, 256, 2 },
    };
    KernelHarness h;
    h.noteOn (60);
    auto& synth = h.kernel.getPolySynth();
    float octave = 0.0f, tune = 0.0f;
    for (const auto& step : steps)
    {
        if (step.octave != octave || step.tune != tune)
        {
            h.set (Octave, octave = step.octave);
            h.set (Tune, tune = step.tune);
            h.render (2048, step.blockSize);
        }
        for (int block = 0; block < step.blocks; ++block)
        {
            h.render (step.blockSize, step.blockSize);
            for (std::size_t i = 0; i < (std::size_t) step.blockSize; ++i)
                ASSERT_EQ (synth.pitchOffset[i], step.octave * 12.0f + step.tune)
                    << step.octave << " / " << step.tune << ", block of " << step.blockSize << ", sample " << i;
        }
    }

    // A new bend range scales a held bend at once.
    h.midi (0xe0, 0x7f, 0x7f);
    h.render (4096);
    const float bentTwo = synth.pitchOffset[0];
    EXPECT_GT (bentTwo, 1.9f);
    h.set (PitchBend, 12.0f);
    for (int block = 0; block < 3; ++block)
    {
        h.render (256);
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ (synth.pitchOffset[i], bentTwo * 6.0f) << "block " << block << ", sample " << i;
    }
}

TEST (FmKernel, ModulationNeverBuildsUpAcrossBlocksOrVoices)
{
    KernelHarness h;
    // The wheel drives a motion-sequencer amount, which every voice modulates on its own copy.
    h.set (ModWheelDestination1, (float) destinationIndex (ModulationSource::midiControls, "MotionSeqAmount1"));
    h.set (ModWheelAmount1, 50.0f);
    h.midi (0xb0, 1, 100);
    for (int note : { 60, 64, 67 })
        h.noteOn (note);

    auto& buffers = h.kernel.getBufferList();
    h.render (256 * 10);
    const float early = buffers.getBuffer (0, MotionSeqAmount1)[0];
    h.render (256 * 50);
    EXPECT_FLOAT_EQ (buffers.getBuffer (0, MotionSeqAmount1)[0], early);
    EXPECT_FLOAT_EQ (buffers.getBuffer (1, MotionSeqAmount1)[0], early);
    EXPECT_NE (early, h.kernel.getParameterValue (MotionSeqAmount1));
}

TEST (FmKernel, SwitchingPolyModeReleasesEveryVoiceButTheFirst)
{
    KernelHarness h;
    h.render (256);
    for (int note : { 60, 64, 67 })
        h.noteOn (note);
    h.render (256);

    auto& voices = h.kernel.getPolySynth().voices;
    int sounding = 0;
    for (auto& v : voices)
        sounding += v->lastNoteIsOn() ? 1 : 0;
    ASSERT_EQ (sounding, 3);

    h.set (PolyMode, 0.0f);
    h.render (256);
    EXPECT_TRUE (voices[0]->lastNoteIsOn());
    for (std::size_t i = 1; i < voices.size(); ++i)
        EXPECT_FALSE (voices[i]->lastNoteIsOn()) << i;

    // Back in poly mode the keys still held get voices again; the first voice keeps its note.
    const int firstNote = voices[0]->lastNote.note;
    h.set (PolyMode, 1.0f);
    h.render (256);
    EXPECT_EQ (voices[0]->lastNote.note, firstNote);
    sounding = 0;
    for (auto& v : voices)
        sounding += v->lastNoteIsOn() ? 1 : 0;
    EXPECT_EQ (sounding, 3);
}

TEST (FmKernel, VoicesThatStartSoundingFollowTheSongFromTheirFirstBlock)
{
    // Idle voices skip the transport while the song moves on; once sounding, their LFOs read the
    // same tempo and position as the first voice's (which follows it every block).
    KernelHarness h;
    h.kernel.transport.isPlaying = true;
    h.render (512);
    h.kernel.transport.bpm = 93.0;
    for (const double ppq : { 7.5, 9.25 })
    {
        h.kernel.transport.ppqPosition = ppq;
        if (ppq == 7.5)
            for (int note : { 60, 64, 67 })
                h.noteOn (note);
        h.render (256);

        const auto& voices = h.kernel.getPolySynth().voices;
        const auto& first = voices[0]->lfos;
        int sounding = 0;
        for (const auto& v : voices)
        {
            if (! v->active)
                continue;
            ++sounding;
            for (std::size_t k = 0; k < 2; ++k)
            {
                EXPECT_EQ (v->lfos[k].tempo, 93.0f) << v->voiceIndex << " at " << ppq;
                EXPECT_TRUE (v->lfos[k].playing) << v->voiceIndex;
                EXPECT_EQ (v->lfos[k].beatPosition, first[k].beatPosition) << v->voiceIndex << " at " << ppq;
            }
        }
        EXPECT_EQ (sounding, 3);
        EXPECT_GE (first[0].beatPosition, ppq);
    }
}

TEST (FmKernel, MotionSequencerStepsMapToBipolarValues)
{
    KernelHarness h;
    h.set (MotionSeqStep05, 0.75f);
    h.set (MotionSeqStep06, 0.0f);
    h.set (MotionSeqStep07, 1.0f);
    h.render (64);
    const auto& steps = h.kernel.getMotionStage().sequencer.steps;
    EXPECT_FLOAT_EQ (steps[4], 0.5f);
    EXPECT_FLOAT_EQ (steps[5], -1.0f);
    EXPECT_FLOAT_EQ (steps[6], 1.0f);
}

TEST (FmKernel, RandomPatchesFollowTheirRulesAndRanges)
{
    KernelHarness h;
    const auto* list = h.kernel.getParameterList();
    const auto exclusions = list->getRandomiseExclusions();

    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        h.kernel.getPatchRandom().setSeed (seed);
        const auto patch = h.kernel.randomiseParameters();
        std::vector<std::optional<float>> values ((std::size_t) list->size());
        for (const auto& [p, value] : patch)
        {
            values[(std::size_t) p->id] = value;
            EXPECT_TRUE (std::isfinite (value)) << p->name;
            EXPECT_GE (value, p->minimum) << p->name << " seed " << seed;
            EXPECT_LE (value, p->maximum) << p->name << " seed " << seed;
            EXPECT_EQ (std::find (exclusions.begin(), exclusions.end(), p->id), exclusions.end()) << p->name;
            if (p->kind == ParameterKind::OnOff)
            {
                EXPECT_TRUE (value == 0.0f || value == 1.0f) << p->name;
            }
        }

        const auto v = [&values] (int id) { return *values[(std::size_t) id]; };
        EXPECT_GE (v (ArpeggiatorGate), 50.0f);
        for (int id : { Operator1Mode, Operator2Mode, Operator3Mode, WaveshaperOffset, DoubleFilter })
            EXPECT_EQ (v (id), 0.0f);
        EXPECT_NE (v (WaveshaperAlgorithm), 5.0f);
        EXPECT_NE (v (WaveshaperAlgorithm), 7.0f);
        EXPECT_TRUE (v (FilterType) == 0.0f || v (FilterType) == 1.0f);
        // The cutoff follows the filter type drawn in the same patch.
        if (v (FilterType) == 0.0f)
            EXPECT_GE (v (FilterCutoff), 1500.0f);
        else
            EXPECT_LE (v (FilterCutoff), 300.0f);
        if (v (ArpeggiatorState) == 1.0f)
        {
            EXPECT_LE (v (Operator1AmpAttack), std::max (v (ArpeggiatorFreeRate) * 0.5f, 2.0f));
        }
        EXPECT_LE (v (Operator1Coarse), 5.0f);
    }
}

TEST (FmKernel, CutoffStaysInsideItsLimitsUnderExtremeTrackingAndEnvelopes)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        KernelHarness h (rate);
        h.set (FilterState, 1.0f);
        h.set (FilterKeyboard, 100.0f);
        h.set (FilterEnvelope, 100.0f);
        h.set (FilterCutoff, 20000.0f);
        h.set (FilterResonance, 12.0f);
        h.noteOn (127);
        h.noteOn (0);
        h.render ((int) rate / 2);
        for (const float x : h.output[0])
            ASSERT_TRUE (std::isfinite (x));

        const float top = 17.31234f * std::log (0.1223122f * (float) (rate * 0.5 * 0.97));
        const float cutoffNote = h.kernel.getBufferList().getBuffer (h.kernel.getBufferList().displayVoice, FilterCutoff)[0];
        EXPECT_GT (cutoffNote, top) << "the display shows the unlimited modulated cutoff";
        EXPECT_TRUE (std::isfinite (cutoffNote));
    }
}

TEST (FmKernel, StaysFiniteUnderRandomAutomationAndMidi)
{
    KernelHarness h (44100.0, 2, 9);
    std::mt19937 rng (1234);
    const auto* list = h.kernel.getParameterList();
    const auto& params = list->hostParameters;

    // About three minutes of audio in blocks of random length, every parameter moving.
    for (int block = 0; block < 4000; ++block)
    {
        for (int k = 0; k < 8; ++k)
        {
            const auto* p = params[rng() % params.size()];
            const float u = (float) (rng() % 10001) / 10000.0f;
            h.set (p->id, p->minimum + u * (p->maximum - p->minimum));
        }
        switch (rng() % 6)
        {
            case 0: h.noteOn (24 + (int) (rng() % 80), 1 + (int) (rng() % 127), (int) (rng() % 4)); break;
            case 1: h.noteOff (24 + (int) (rng() % 80), (int) (rng() % 4)); break;
            case 2: h.midi ((std::uint8_t) (0xe0 | (rng() % 4)), (std::uint8_t) (rng() % 128), (std::uint8_t) (rng() % 128)); break;
            case 3: h.midi ((std::uint8_t) (0xb0 | (rng() % 4)), (std::uint8_t) (rng() % 2 == 0 ? 1 : 64), (std::uint8_t) (rng() % 128)); break;
            case 4: h.midi ((std::uint8_t) (0xd0 | (rng() % 4)), (std::uint8_t) (rng() % 128), 0); break;
            default: break;
        }
        if (block % 500 == 0)
            h.kernel.randomiseParameters();

        const int n = 1 + (int) (rng() % 2048);
        const auto start = h.length();
        h.render (n, n);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = start; i < h.length(); ++i)
            {
                const float x = h.output[c][i];
                ASSERT_TRUE (std::isfinite (x)) << "block " << block;
                ASSERT_TRUE (x == 0.0f || std::fabs (x) >= 1.17549435e-38f) << "subnormal in block " << block;
            }
        for (auto& channel : h.output)
            channel.clear();
    }
}

TEST (FmKernel, EveryOutputSampleIsWrittenWhateverTheBufferHeld)
{
    // The host's buffers may hold anything. Silence before the first note, a note through the
    // reverb, its tail and the idle kernel after it must come out the same as rendered into
    // cleared buffers, on every channel, in calls shorter and longer than one render block.
    for (const int channels : { 1, 2, 3 })
    {
        FmDSPKernel clean, dirty;
        for (auto* k : { &clean, &dirty })
        {
            k->prepare ({ 48000.0, channels, 960 });
            k->setParameter (ReverbState, 1.0f, 0);
            k->setParameter (ReverbMix, 50.0f, 0);
            k->setParameter (Operator1AmpRelease, 20.0f, 0);
        }
        std::vector<std::vector<float>> cleanOut ((std::size_t) channels), dirtyOut ((std::size_t) channels);
        std::vector<float*> cleanPointers ((std::size_t) channels), dirtyPointers ((std::size_t) channels);
        const auto render = [&] (int samples) {
            for (std::size_t c = 0; c < (std::size_t) channels; ++c)
            {
                cleanOut[c].assign ((std::size_t) samples, 0.0f);
                dirtyOut[c].assign ((std::size_t) samples, std::numeric_limits<float>::quiet_NaN());
                dirtyOut[c][0] = 1.0e30f;
                cleanPointers[c] = cleanOut[c].data();
                dirtyPointers[c] = dirtyOut[c].data();
            }
            clean.renderInto (cleanPointers.data(), samples, 0);
            dirty.renderInto (dirtyPointers.data(), samples, 0);
            for (std::size_t c = 0; c < (std::size_t) channels; ++c)
                ASSERT_EQ (0, std::memcmp (cleanOut[c].data(), dirtyOut[c].data(), (std::size_t) samples * sizeof (float)))
                    << channels << " channels, channel " << c;
        };
        const auto midi = [&] (std::uint8_t status, std::uint8_t note) {
            const std::uint8_t bytes[3] = { status, note, 100 };
            for (auto* k : { &clean, &dirty })
                k->handleMidiMessage (bytes, 3, 1, 0);
        };

        render (256);
        midi (0x90, 60);
        for (const int samples : { 256, 1000, 77, 4096 })
            render (samples);
        EXPECT_GT (std::fabs (cleanOut[0][0]) + std::fabs (cleanOut[0][40]), 0.0f) << channels;
        midi (0x80, 60);
        // Through the tail until the kernel writes silence, then idle blocks.
        bool silent = false;
        for (int i = 0; i < 1000 && ! silent; ++i)
        {
            render (i % 2 == 0 ? 256 : 1500);
            silent = std::all_of (cleanOut[0].begin(), cleanOut[0].end(), [] (float x) { return x == 0.0f; });
        }
        EXPECT_TRUE (silent) << channels;
        render (256);
        render (1000);
    }
}
