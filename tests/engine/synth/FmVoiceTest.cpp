#include "tests/support/KernelHarness.h"

#include "engine/parameters/ModulationDestinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

namespace
{
    using namespace FmParameterId;

    float routeIndex (int source, const char* name)
    {
        const auto& entries = getModulationDestinations (source).entries;
        const auto found = std::find_if (entries.begin(), entries.end(), [name] (const auto& e) { return e.name == name; });
        return (float) (found - entries.begin());
    }

    void setAllReleases (KernelHarness& h, float ms)
    {
        for (const int id : { Operator1AmpRelease, Operator2AmpRelease, Operator3AmpRelease, Operator4AmpRelease })
            h.set (id, ms);
    }

    FmMonoSynth& voice (KernelHarness& h, std::size_t i) { return *h.kernel.getPolySynth().voices[i]; }

    float maxOf (const float* x, std::size_t n) { return *std::max_element (x, x + n); }
}

TEST (FmVoice, VelocityAmountsScaleEveryEnvelopePeak)
{
    for (const float amount : { 0.0f, 50.0f, 100.0f })
    {
        KernelHarness h;
        for (const int id : { VelocityFiltersLevel, VelocityModEnvLevel, Operator1Velocity, Operator4Velocity })
            h.set (id, amount);
        h.render (256);
        h.noteOn (60, 64);
        h.render (256);

        auto& v = voice (h, 0);
        const float expected = 1.0f - amount / 100.0f * (1.0f - 64.0f / 127.0f);
        EXPECT_NEAR (v.filterVelocity.peak[10], expected, 1e-6f) << amount;
        EXPECT_NEAR (v.envelopeVelocity.peak[10], expected, 1e-6f) << amount;
        EXPECT_NEAR (v.operatorVelocity[0].peak[10], expected, 1e-6f) << amount;
        EXPECT_NEAR (v.operatorVelocity[3].peak[10], expected, 1e-6f) << amount;
        EXPECT_FLOAT_EQ (v.operatorVelocity[1].peak[10], 1.0f) << "an amount of 0 ignores the velocity";
    }
}

// A peak that holds from block to block is kept rather than written again: it must still follow
// every new velocity, and blocks longer than the ones before it.
TEST (FmVoice, PeaksFollowEachNewVelocityWhateverTheBlockLengths)
{
    struct Step
    {
        int note, velocity, blockSize;
    };
    KernelHarness h;
    h.set (PolyMode, 0.0f);
    for (const int id : { VelocityFiltersLevel, VelocityModEnvLevel, Operator2Velocity })
        h.set (id, 100.0f);
    h.render (256);

    auto& v = voice (h, 0);
    int note = 0;
    for (const Step step : { Step { 60, 64, 32 }, Step { 60, 64, 256 }, Step { 62, 127, 256 }, Step { 64, 1, 64 },
                             Step { 64, 1, 256 }, Step { 65, 100, 16 } })
    {
        // In mono mode each new key takes the one voice over with its own velocity.
        if (step.note != note)
            h.noteOn (step.note, step.velocity);
        note = step.note;
        const float expected = (float) step.velocity / 127.0f;
        for (int block = 0; block < 3; ++block)
        {
            h.render (step.blockSize, step.blockSize);
            for (const auto* peak : { &v.filterVelocity.peak, &v.envelopeVelocity.peak, &v.operatorVelocity[1].peak })
            {
                const float* values = peak->get();
                const auto wrong = std::count_if (values, values + step.blockSize, [expected] (float x) {
                    return std::fabs (x - expected) > 1e-6f;
                });
                EXPECT_EQ (wrong, 0) << step.note << " in blocks of " << step.blockSize;
            }
        }
    }
}

TEST (FmVoice, KeyTrackingMovesTheCutoffWhichStaysInsideTheAudibleBand)
{
    const auto play = [] (int note, float tracking, float cutoffHz)
    {
        auto h = std::make_unique<KernelHarness>();
        h->set (FilterState, 1.0f);
        h->set (FilterKeyboard, tracking);
        h->set (FilterCutoff, cutoffHz);
        h->render (4096);
        h->noteOn (note);
        h->render (4096);
        return h;
    };

    auto tracked = play (72, 100.0f, 440.0f);
    auto& buffers = tracked->kernel.getBufferList();
    EXPECT_NEAR (buffers.getBuffer (buffers.displayVoice, FilterCutoff)[0], 69.0f + 0.8f * 72.0f, 1e-3f);

    // With a chord held the display follows the newest voice's cutoff, not the first one's.
    for (const int newest : { 48, 84 })
    {
        tracked->noteOn (newest);
        tracked->render (4096);
        EXPECT_NE (buffers.displayVoice, 0u);
        EXPECT_NEAR (buffers.getBuffer (buffers.displayVoice, FilterCutoff)[0], 69.0f + 0.8f * (float) newest, 1e-3f)
            << newest;
    }

    // Before the filter runs the cutoff is limited to note 22 and to 97 % of Nyquist (48 kHz).
    const float top = 48000.0f * 0.5f * 0.97f;
    const float bottom = 8.17579937f * std::exp (0.0577622652f * 22.0f);
    for (const auto& [note, tracking, cutoffHz, expectedHz] : { std::tuple { 127, 100.0f, 20000.0f, top },
                                                                std::tuple { 0, -100.0f, 20.0f, bottom } })
    {
        auto h = play (note, tracking, cutoffHz);
        EXPECT_NEAR (voice (*h, 0).filter.mainFilter.lastFrequency, expectedHz, expectedHz * 1e-3f) << note;
    }
}

TEST (FmVoice, ASwitchedOffFilterLeavesSignalAndCutoffAlone)
{
    const auto renderWithCutoff = [] (float hz)
    {
        auto h = std::make_unique<KernelHarness>();
        h->set (FilterCutoff, hz);
        h->render (4096);
        h->noteOn (60);
        h->render (4096);
        return h;
    };
    auto low = renderWithCutoff (100.0f);
    auto high = renderWithCutoff (10000.0f);
    EXPECT_EQ (low->output[0], high->output[0]);
    const float note = 12.0f * std::log2 (100.0f / 8.1757989f);
    EXPECT_NEAR (low->kernel.getBufferList().getBuffer (0, FilterCutoff)[0], note, 1e-3f);
}

TEST (FmVoice, TimeRatioScalesEveryEnvelopeTimeOnItsNormalisedCurve)
{
    for (const float ratio : { -100.0f, -50.0f, 0.0f, 100.0f })
    {
        KernelHarness h;
        h.set (TimeRatio, ratio);
        h.set (FilterDecay, 300.0f);
        h.render (4096);
        h.noteOn (60);
        h.render (256);

        // The cube curve: a time t sits at u = cbrt ((t - 2) / 15998).
        const float factor = std::pow (ratio / 100.0f + 1.0f, 3.0f);
        auto& buffers = h.kernel.getBufferList();
        for (const auto& [id, time] : { std::pair { EnvelopeAttack, 4.0f }, std::pair { Operator3AmpRelease, 500.0f },
                                        std::pair { FilterDecay, 300.0f } })
        {
            const float expected = 2.0f + (time - 2.0f) * factor;
            EXPECT_NEAR (buffers.getBuffer (0, id)[0], expected, expected * 1e-4f) << ratio << " id " << id;
            EXPECT_EQ (buffers.getBuffer (0, id)[255], buffers.getBuffer (0, id)[0]);
        }
        EXPECT_FLOAT_EQ (buffers.getBuffer (0, Operator1AmpSustain)[0], 0.85f) << "sustain levels are no times";
    }
}

TEST (FmVoice, PanSilencesTheFarChannel)
{
    // The wheel in the first slot centres itself on Pan: 0 is hard left, 127 hard right.
    for (const auto& [wheel, silent, loud] : { std::tuple { 0, 1u, 0u }, std::tuple { 127, 0u, 1u } })
    {
        KernelHarness h;
        h.set (ModWheelDestination1, routeIndex (ModulationSource::midiControls, "Pan"));
        h.set (ModWheelAmount1, 100.0f);
        h.midi (0xb0, 1, (std::uint8_t) wheel);
        h.noteOn (60);
        h.render (24000);
        EXPECT_LT (h.peak (silent, 12000, 24000), 1e-5f) << wheel;
        EXPECT_GT (h.peak (loud, 12000, 24000), 0.1f) << wheel;
    }
}

TEST (FmVoice, AReleasedVoiceGoesIdleTheBlockAfterItsCarriersFallSilent)
{
    KernelHarness h;
    setAllReleases (h, 20.0f);
    h.render (4096, 64);
    h.noteOn (60);
    h.render (2048, 64);
    h.noteOff (60);

    auto& v = voice (h, 0);
    bool silentBefore = false;
    for (int block = 0; block < 40; ++block)
    {
        h.render (64, 64);
        EXPECT_EQ (v.active, ! silentBefore) << block;
        silentBefore = v.isSilent();
    }
    EXPECT_FALSE (v.active);
}

TEST (FmVoice, AnIdleFirstVoiceKeepsItsEnvelopeAtRest)
{
    // Long blocks hold the note, a short one ends it: the samples beyond that short block are
    // no part of the voice's gate any more. A second voice keeps sounding, so the idle first
    // voice still runs its modulation for the LFOs the voices share.
    constexpr int longBlock = EngineLimits::maxBlockSize;
    KernelHarness h;
    setAllReleases (h, 2.0f);
    h.set (EnvelopeRelease, 2.0f);
    h.render (4096, longBlock);
    h.noteOn (60);
    h.noteOn (67);
    h.render (2048, longBlock);
    h.noteOff (60);
    h.render (longBlock / 2, longBlock / 2);

    auto& v = voice (h, 0);
    for (int block = 0; block < 4; ++block)
    {
        h.render (longBlock, longBlock);
        EXPECT_FALSE (v.active);
        EXPECT_EQ (maxOf (v.envelopeOutput.get(), (std::size_t) longBlock), 0.0f) << block;
    }
    EXPECT_EQ (v.envelope.level, 0.0);
}

TEST (FmVoice, MonoModeGlidesBackToTheKeyStillHeld)
{
    KernelHarness h;
    h.set (PolyMode, 0.0f);
    h.set (Glide, 100.0f);
    h.render (4096);
    h.noteOn (57);
    h.render (9600);
    h.noteOn (69);
    h.render (9600);
    auto& v = voice (h, 0);
    EXPECT_FLOAT_EQ (v.inputs.pitch[0], 69.0f);

    h.noteOff (69);
    // The pitch `sample` samples after the note-off, read from a block of one sample there.
    int rendered = 0;
    const auto pitchAt = [&] (int sample) {
        h.render (sample - rendered);
        h.render (1);
        rendered = sample + 1;
        return v.inputs.pitch[0];
    };
    EXPECT_NEAR (pitchAt (1200), 66.0f, 0.01f); // a quarter of the glide time
    EXPECT_TRUE (v.lastNoteIsOn());
    EXPECT_NEAR (pitchAt (2400), 63.0f, 0.01f);
    EXPECT_FLOAT_EQ (pitchAt (4800), 57.0f);
}

TEST (FmVoice, RetriggerRestartsTheEnvelopesOnlyInMonoMode)
{
    struct Case
    {
        bool poly, retrigger, restarts;
    };
    for (const Case c : { Case { false, true, true }, Case { false, false, false }, Case { true, true, false } })
    {
        KernelHarness h;
        h.set (PolyMode, c.poly ? 1.0f : 0.0f);
        h.set (Retrigger, c.retrigger ? 1.0f : 0.0f);
        h.set (Operator1AmpAttack, 2.0f);
        h.set (Operator1AmpDecay, 2.0f);
        h.set (Operator1AmpSustain, 0.5f);
        h.render (4096);

        // In poly mode a held key struck again stays on its voice; in mono mode a second key
        // takes over the one voice. Either way the gate never falls.
        h.noteOn (60, 100);
        h.render (4800);
        h.noteOn (c.poly ? 60 : 62, 90);
        h.render (16);

        const auto& envelope = voice (h, 0).generator.getOperator (0).getEnvelope();
        EXPECT_EQ (envelope.stage == KeltroDSP::ADSR::attackStage, c.restarts) << c.poly << c.retrigger;
    }
}

// A slot routed elsewhere while notes play follows its new destination from the next block on
// and leaves the old one alone.
TEST (FmVoice, ASlotRoutedElsewhereWhilePlayingModulatesItsNewDestination)
{
    KernelHarness h;
    h.set (PressureDestination1, routeIndex (ModulationSource::midiControls, "Pan"));
    h.set (PressureAmount1, 50.0f);
    h.noteOn (60);
    h.midi (0xd0, 127, 0);
    h.render (4096);
    auto& v = voice (h, 0);
    ASSERT_FALSE (v.volumeAndPan.panIsCentred());
    ASSERT_TRUE (v.volumeAndPan.volumeIsUnity());

    h.set (PressureDestination1, routeIndex (ModulationSource::midiControls, "Volume"));
    h.render (256, 256);
    EXPECT_TRUE (v.volumeAndPan.panIsCentred());
    EXPECT_FALSE (v.volumeAndPan.volumeIsUnity());
    EXPECT_FLOAT_EQ (v.volumeAndPan.volume.get()[0], 1.5f);
}

// Volume and pan start each block unwritten, are written whole from their start values and keep a
// held share from block to block: after every block, whatever its length and whether the pressure
// moves, holds or rests at 0, each sample must be what adding the slot's share to a volume of 1
// and a pan of 0 gives.
TEST (FmVoice, VolumeAndPanFollowTheirSlotsEveryBlockWhetherTheSourceMovesOrHolds)
{
    KernelHarness h;
    h.set (PressureDestination1, routeIndex (ModulationSource::midiControls, "Pan"));
    h.set (PressureAmount1, -40.0f);
    h.set (PressureDestination2, routeIndex (ModulationSource::midiControls, "Volume"));
    h.set (PressureAmount2, 50.0f);
    h.noteOn (60);
    h.render (4096);
    auto& v = voice (h, 0);

    struct Step
    {
        int pressure, blockSize;
    };
    for (const Step step : { Step { 0, 256 }, Step { 90, 256 }, Step { 90, 64 }, Step { 90, 256 }, Step { 30, 128 },
                             Step { 127, 32 }, Step { 0, 256 }, Step { 90, 100 } })
    {
        h.midi (0xd0, (std::uint8_t) step.pressure, 0);
        for (int block = 0; block < 4800 / step.blockSize; ++block)
        {
            h.render (step.blockSize, step.blockSize);
            const float* pressure = v.pressure();
            const float* volume = v.volumeAndPan.volume.get();
            const float* pan = v.volumeAndPan.panStage.pan.get();
            const bool silent = std::all_of (pressure, pressure + step.blockSize, [] (float p) { return p == 0.0f; });
            EXPECT_EQ (v.volumeAndPan.volumeIsUnity(), silent) << "pressure " << step.pressure << ", block " << block;
            EXPECT_EQ (v.volumeAndPan.panIsCentred(), silent) << "pressure " << step.pressure << ", block " << block;
            for (int i = 0; i < step.blockSize && ! silent; ++i)
            {
                ASSERT_FLOAT_EQ (volume[i], std::clamp (1.0f + pressure[i] * 0.01f * 50.0f, 0.0f, 2.0f))
                    << "pressure " << step.pressure << ", block " << block << ", sample " << i;
                ASSERT_FLOAT_EQ (pan[i], std::clamp (pressure[i] * 0.01f * -40.0f, -1.0f, 1.0f))
                    << "pressure " << step.pressure << ", block " << block << ", sample " << i;
            }
        }
    }
}
