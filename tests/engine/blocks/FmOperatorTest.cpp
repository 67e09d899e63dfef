/*
 * Tests the phasor, the FM operator and the FM voice against exact or reference results, and
 * checks that paths meant to agree give the same bits: phasors run alone or together, every
 * instruction set against the portable one, and a held note against a moving one. OperatorRig
 * keeps one per-sample buffer for each operator input, builds parameters that point into those
 * buffers at a given offset, and drives the operator in chunks of WorkBuffer::capacity. A rig's
 * pitch must be set before holdNote, and holdNote before at or run, because the held note
 * frequency is filled once from pitch[0]. runnableSets limits the phasor tests to the sets this
 * CPU can run.
 */
#include "tests/engine/blocks/FmTestSupport.h"

#include "engine/blocks/FmOperator.h"
#include "engine/blocks/FmVoice.h"
#include "engine/blocks/Phasor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

using FmTestSupport::zeroCrossingFrequency;

namespace
{
    // Every instruction set of the phasors' side-by-side code this CPU runs.
    std::vector<FmLaneKernel::InstructionSet> runnableSets()
    {
        // Only the portable and AVX2 sets are tried here; the operator and voice tests below also
        // try AVX-512.
        std::vector<FmLaneKernel::InstructionSet> sets;
        // chooseSet returns the set it actually took, so an unsupported AVX2 falls back to another
        // set and is left out of the list.
        for (const auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2 })
            if (Phasor().chooseSet (set) == set)
                sets.push_back (set);
        return sets;
    }

    // Distance between two phases in cycles, modulo whole cycles.
    double cyclicDistance (double a, double b)
    {
        // Example: a = 0.999 and b = 0.001 give d = 0.998, which rounds to 1, so the distance is
        // 0.002 cycles rather than 0.998.
        const double d = a - b;
        // The result is always within [0, 0.5], so phases that straddle a wrap still compare as
        // close.
        return std::abs (d - std::round (d));
    }

    // Owns every input buffer of one operator, so a test only edits vectors and the rig turns them
    // into parameters for each chunk.
    struct OperatorRig
    {
        // Defaults give a plain carrier: note 69, ratio 1 with no fine offset, a 0 dB level and no
        // feedback; noteFrequency stays empty until holdNote.
        explicit OperatorRig (std::size_t length, double sampleRate)
            : pitch (length, 69.0f), coarse (length, 1.0f), fine (length, 0.0f), fixedFrequency (length, 1000.0f),
              multiplier (length, 1.0f), volume (length, 0.0f), feedback (length, 0.0f), out (length)
        {
            op.prepare (1, sampleRate);
            // The envelope is filled to full capacity at 1.0, so each chunk of up to capacity
            // samples reads a set envelope and the level alone scales the output.
            std::fill_n (op.getEnvelopeBuffer(), WorkBuffer::capacity, 1.0f);
        }

        // Every pointer is moved by the same offset, so a chunk at `start` reads samples from
        // `start` on; a null feedback pointer selects the operator's path without feedback.
        FmOperatorParameters at (std::size_t offset, bool withFeedback)
        {
            // Fields left unset keep their defaults; the held-note fields are filled only after
            // holdNote.
            FmOperatorParameters p;
            p.pitch = pitch.data() + offset;
            p.coarse = coarse.data() + offset;
            p.fine = fine.data() + offset;
            p.fixedFrequency = fixedFrequency.data() + offset;
            p.multiplier = multiplier.data() + offset;
            p.volume = volume.data() + offset;
            p.feedback = withFeedback ? feedback.data() + offset : nullptr;
            if (heldNote)
            {
                // As the generator tells its operators about a held note and ratio.
                p.noteFrequency = noteFrequency.data() + offset;
                p.noteFrequencyHolds = true;
                p.ratioHolds = true;
            }
            return p;
        }

        // The note (pitch[0]) and ratio hold from here on, and the operator is told so.
        void holdNote()
        {
            heldNote = true;
            // The whole length is filled with the frequency of pitch[0], so at() stays in range at
            // every offset; pitch must already hold the note before this call.
            noteFrequency.assign (pitch.size(), FmVoice::noteFrequencyOf (pitch[0]));
        }

        const std::vector<float>& run (bool withFeedback = false, const float* modulation = nullptr)
        {
            // The last chunk is shorter: 700 samples run as 256, 256 and 188, as the
            // instruction-set test below notes.
            for (std::size_t start = 0; start < out.size(); start += WorkBuffer::capacity)
            {
                auto p = at (start, withFeedback);
                p.modulation = modulation;
                op.process (out.data() + start, std::min (WorkBuffer::capacity, out.size() - start), 0, p);
            }
            return out;
        }

        // All buffers have the rig's length; noteFrequency is empty until holdNote fills it.
        std::vector<float> pitch, coarse, fine, fixedFrequency, multiplier, volume, feedback, noteFrequency, out;
        bool heldNote = false;
        FmOperator op;
    };
}

// A constant frequency and a buffer that repeats the same value must give identical samples and
// state, and reset must put the phase back at zero.
TEST (Phasor, ConstantFrequencyMatchesBufferAndStartsAtZeroAfterReset)
{
    Phasor fromConstant, fromBuffer;
    fromConstant.prepare (2, 44100.0);
    fromBuffer.prepare (2, 44100.0);

    const std::vector<float> frequency (1000, 1234.5f);
    PhasorParameters constant, buffered;
    constant.frequency.setConstant (1234.5f);
    buffered.frequency.setBuffer (frequency.data());

    std::vector<float> a (1000), b (1000);
    for (int block = 0; block < 3; ++block)
    {
        fromConstant.process (a.data(), a.size(), 1, constant);
        fromBuffer.process (b.data(), b.size(), 1, buffered);
        // Exact equality in every block also proves that both keep the same phase from one block
        // to the next.
        ASSERT_EQ (a, b);
    }

    fromConstant.reset();
    fromConstant.process (a.data(), 4, 1, constant);
    // The output is the phase before the sample's increment, so the first sample after reset is 0
    // and the second is one increment.
    EXPECT_EQ (a[0], 0.0f);
    // One increment here is 1234.5 / 44100, about 0.028 cycles.
    EXPECT_FLOAT_EQ (a[1], (float) (1234.5 / 44100.0));
}

TEST (Phasor, TogetherGivesWhatEachProcessGivesWhetherFrequenciesHoldOrMove)
{
    // Groups of phasors, some with a frequency their owner says holds, some moving; each must
    // give the samples and end phase of its own process, block after block.
    constexpr std::size_t length = 300;
    // Indices 0 to 4 hold 440, -3000, 12345.6, 0 and 7.5 Hz; 5 is the slow ramp, 6 and 7 hold 250
    // kHz and -1 GHz, and 8 is the fast ramp.
    std::vector<std::vector<float>> frequencies;
    for (const float hz : { 440.0f, -3000.0f, 12345.6f, 0.0f, 7.5f })
        frequencies.emplace_back (length, hz);
    std::vector<float> moving (length), movingFast (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        moving[i] = 100.0f + 37.0f * (float) i;
        // Several cycles per sample, either way round, and a jump past a billion Hz.
        movingFast[i] = (i % 7 == 3 ? 2.0e9f : 61000.0f) * (i % 2 == 0 ? 1.0f : -1.0f) + 997.0f * (float) i;
    }
    frequencies.push_back (moving);
    for (const float hz : { 250000.0f, -1.0e9f })
        frequencies.emplace_back (length, hz);
    frequencies.push_back (movingFast);
    // These two buffers change from sample to sample, so their jobs are not marked as holding;
    // every other job says its frequency holds.
    constexpr std::size_t movingIndices[] = { 5, 8 };

    struct Case
    {
        const char* name;
        std::vector<std::size_t> frequencies; // indices into `frequencies`
    };
    const Case cases[] = {
        { "one held", { 0 } },
        { "two held", { 0, 4 } },
        { "four held", { 0, 1, 2, 3 } },
        { "six held, in two groups", { 0, 1, 2, 3, 4, 0 } },
        { "held and moving", { 0, 5, 2 } },
        { "five, the last moving", { 1, 2, 3, 4, 5 } },
        { "several cycles a sample, held", { 6, 7, 0, 1 } },
        { "several cycles a sample, moving", { 8, 6, 5 } },
    };

    for (const auto set : runnableSets())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (FmLaneKernel::nameOf (set));
            const std::size_t count = c.frequencies.size();
            // Only the phasors run together take the set under test; the ones run alone keep their
            // default.
            std::vector<Phasor> together (count), alone (count);
            std::vector<std::vector<float>> togetherOut (count, std::vector<float> (length)), aloneOut = togetherOut;
            for (std::size_t k = 0; k < count; ++k)
            {
                together[k].prepare (1, 48000.0);
                together[k].chooseSet (set);
                alone[k].prepare (1, 48000.0);
            }
            // Blocks of 17 and 3 leave ragged ends, and a block of 0 must change neither output
            // nor phase.
            for (const std::size_t n : { length, std::size_t { 17 }, std::size_t { 0 }, std::size_t { 3 }, length })
            {
                std::vector<Phasor::Job> jobs;
                for (std::size_t k = 0; k < count; ++k)
                {
                    const auto f = c.frequencies[k];
                    const bool moves = std::find (std::begin (movingIndices), std::end (movingIndices), f) != std::end (movingIndices);
                    // The last field tells processTogether whether the frequency holds; it is true
                    // only for the constant buffers.
                    jobs.push_back ({ &together[k], togetherOut[k].data(), frequencies[f].data(), 0, ! moves });
                    PhasorParameters p;
                    p.frequency.setBuffer (frequencies[f].data());
                    // The reference gets the same buffer through the ordinary process call, which
                    // is never told that the frequency holds.
                    alone[k].process (aloneOut[k].data(), n, 0, p);
                }
                Phasor::processTogether (jobs.data(), jobs.size(), n);
                for (std::size_t k = 0; k < count; ++k)
                {
                    ASSERT_EQ (togetherOut[k], aloneOut[k]) << c.name << ", phasor " << k << ", block of " << n;
                    // The phase state must match exactly, not just the samples, or the next block
                    // would start apart.
                    ASSERT_EQ (together[k].phaseState (0), alone[k].phaseState (0)) << c.name << ", phasor " << k;
                }
            }
        }
}

TEST (Phasor, APhaseJustBelowAWholeCycleReadsAsZeroAloneOrTogether)
{
    // Within 2^-25 of a whole cycle the float phase rounds to 1 (or -1), which reads as 0,
    // however slowly the phase creeps on.
    for (const auto set : runnableSets())
        for (const double start : { 1.0 - 1.0e-8, -1.0 + 1.0e-8, 1.0 - 0x1p-23 })
        {
            SCOPED_TRACE (FmLaneKernel::nameOf (set));
            constexpr std::size_t count = 64;
            // The frequency's sign follows the start, so the phase creeps toward the nearby whole
            // cycle; at 48 kHz each step is only about 2e-10 cycles.
            const std::vector<float> frequency (count, start > 0.0 ? 1.0e-5f : -1.0e-5f);
            Phasor alone, first, second;
            for (auto* phasor : { &alone, &first, &second })
            {
                phasor->prepare (1, 48000.0);
                phasor->chooseSet (set);
                // phaseState gives write access to the phase, so each test can start just short of
                // a wrap.
                phasor->phaseState (0) = start;
            }
            PhasorParameters p;
            p.frequency.setBuffer (frequency.data());
            std::vector<float> expected (count), a (count), b (count);
            alone.process (expected.data(), count, 0, p);
            const Phasor::Job jobs[] = { { &first, a.data(), frequency.data(), 0, true },
                                         { &second, b.data(), frequency.data(), 0, true } };
            Phasor::processTogether (jobs, 2, count);
            EXPECT_EQ (a, expected) << start;
            EXPECT_EQ (b, expected) << start;
            // 1 - 1e-8 lies within 2^-25 (about 3e-8) of a whole cycle and must read 0; 1 - 2^-23
            // lies further out and must read as its own float.
            EXPECT_EQ (expected[0], std::abs (start) > 1.0 - 0x1p-25 ? 0.0f : (float) start) << start;
        }
}

TEST (Phasor, NegativeFrequencyKeepsPhaseInMinusOneToZero)
{
    Phasor phasor;
    phasor.prepare (1, 48000.0);
    PhasorParameters p;
    p.frequency.setConstant (-3000.0f);
    std::vector<float> phase (4096);
    phasor.process (phase.data(), phase.size(), 0, p);
    for (float x : phase)
    {
        // With a negative frequency every sample must stay in (-1, 0]: never positive and never
        // reaching -1.
        ASSERT_LE (x, 0.0f);
        ASSERT_GT (x, -1.0f);
    }
}

// The phase must not drift however long a tone plays and however it is split into blocks.
TEST (Phasor, PhaseStaysExactOverLongRenders)
{
    struct Case
    {
        double sampleRate;
        float frequency;
        std::size_t blockSize;
        bool perSampleBuffer;
        double seconds;
    };
    const Case cases[] = {
        { 44100.0, 440.0f, 4096, false, 60.0 },
        { 44100.0, 19999.7f, 4096, true, 60.0 },
        { 48000.0, 12543.85f, 37, false, 20.0 },
        { 96000.0, 7.3f, 1000, true, 20.0 },
    };

    for (const auto& c : cases)
    {
        Phasor phasor;
        phasor.prepare (1, c.sampleRate);
        const std::vector<float> frequency (c.blockSize, c.frequency);
        PhasorParameters p;
        if (c.perSampleBuffer)
            p.frequency.setBuffer (frequency.data());
        else
            p.frequency.setConstant (c.frequency);

        std::vector<float> phase (c.blockSize);
        // Sixty seconds at 44.1 kHz is 2,646,000 samples; with blocks of 37 the final block runs
        // past this count, which does not matter since only block starts are checked.
        const auto total = (std::size_t) (c.seconds * c.sampleRate);
        double worst = 0.0;
        for (std::size_t start = 0; start < total; start += c.blockSize)
        {
            phasor.process (phase.data(), c.blockSize, 0, p);
            // The exact phase at each block start is worked out from the sample index in long
            // double, so rounding never builds up in the reference.
            const long double exact = (long double) start * c.frequency / c.sampleRate;
            // Only the first sample of each block is compared, which is the phase carried across
            // the block boundary.
            worst = std::max (worst, cyclicDistance (phase[0], (double) (exact - std::floor (exact))));
        }
        // 1e-6 cycles is about 0.0004 degrees.
        EXPECT_LT (worst, 1.0e-6) << c.frequency << " Hz in blocks of " << c.blockSize;
    }
}

TEST (FmVoice, CarrierStaysOnPitchForTenMinutes)
{
    constexpr double sampleRate = 44100.0;
    constexpr std::size_t total = (std::size_t) (600 * sampleRate);

    FmVoice voice;
    voice.prepare (1, sampleRate);
    FmVoiceParameters p;
    p.note.setConstant (69.0f);
    p.coarse.setConstant (1.0f);

    // Count rising zero crossings over the whole span.
    std::vector<float> block (WorkBuffer::capacity);
    // Starting at a positive value means the first sample can never count as a rising crossing.
    float previous = 1.0f;
    double first = -1.0, last = 0.0;
    long crossings = 0;
    for (std::size_t start = 0; start < total; start += block.size())
    {
        voice.process (block.data(), block.size(), 0, p);
        for (std::size_t i = 0; i < block.size(); ++i)
        {
            if (previous < 0.0f && block[i] >= 0.0f)
            {
                // Linear interpolation between the two samples; for example previous -0.2 and
                // current 0.6 place the crossing a quarter of the way past the previous sample.
                const double t = (double) (start + i) - 1.0 + (double) previous / ((double) previous - (double) block[i]);
                // The first crossing only marks the start time; each later crossing adds one whole
                // cycle.
                if (first < 0.0)
                    first = t;
                else
                    ++crossings;
                last = t;
            }
            previous = block[i];
        }
    }

    // Whole cycles divided by the samples between the first and last crossing, scaled by the
    // sample rate, give the frequency in Hz.
    const double measured = (double) crossings * sampleRate / (last - first);
    const double cents = 1200.0 * std::log2 (measured / 440.0);
    // 0.01 cents is a frequency ratio of about 5.8e-6.
    EXPECT_LT (std::abs (cents), 0.01);
}

// A held note's phases are worked out in the operator's shape, the phase moving on once a
// block: it must not drift over ten minutes, however the blocks are cut, and every sample must
// read its own phase.
TEST (FmOperator, AHeldNoteStaysOnItsPhaseForTenMinutes)
{
    struct Case
    {
        double sampleRate;
        float note, ratio;
        std::size_t blockSize;
        double seconds;
    };
    const Case cases[] = {
        { 44100.0, 69.0f, 1.0f, WorkBuffer::capacity, 600.0 },
        { 48000.0, 100.0f, 7.37f, 37, 20.0 },
        { 96000.0, 20.0f, 0.5f, 100, 20.0 },
    };

    for (const auto& c : cases)
    {
        OperatorRig rig (c.blockSize, c.sampleRate);
        rig.pitch.assign (c.blockSize, c.note);
        rig.coarse.assign (c.blockSize, c.ratio);
        rig.holdNote();
        const auto parameters = rig.at (0, false);
        // The increment the operator takes: its frequency in float, times seconds per sample.
        const double increment = (double) (rig.noteFrequency[0] * c.ratio) * (1.0 / c.sampleRate);
        FmOperatorLane lane;
        // lane.phase is read again after every block below, so the lane inputs are taken once here
        // to reach the operator's running phase.
        rig.op.laneInputs (lane, c.blockSize, 0, parameters);
        const auto exactPhase = [increment] (std::size_t n) {
            const long double cycles = (long double) n * (long double) increment;
            return (double) (cycles - std::floor (cycles));
        };

        const auto total = (std::size_t) (c.seconds * c.sampleRate);
        double worstState = 0.0, worstSample = 0.0;
        for (std::size_t start = 0; start < total; start += c.blockSize)
        {
            rig.op.process (rig.out.data(), c.blockSize, 0, parameters);
            // The first and last sample of each block are checked, so a phase worked out across
            // the block must still land on every sample.
            for (const std::size_t i : { std::size_t { 0 }, c.blockSize - 1 })
                worstSample = std::max (worstSample,
                                        std::abs (rig.out[i] - std::cos (2.0 * std::numbers::pi * exactPhase (start + i))));
            // After a block the stored phase must equal the exact phase at the next block's start.
            worstState = std::max (worstState, cyclicDistance (*lane.phase, exactPhase (start + c.blockSize)));
        }
        EXPECT_LT (worstState, 1.0e-10) << c.note << " in blocks of " << c.blockSize;
        EXPECT_LT (worstSample, 1.0e-6) << c.note << " in blocks of " << c.blockSize;
    }
}

TEST (FmOperator, PitchFromNoteRatioOrFixedFrequency)
{
    struct Case
    {
        bool fixed;
        float note, coarse, fine, fixedFrequency, multiplier;
        double expectedHz;
    };
    // A ratio is coarse plus fine times the note's frequency: note 57 is 220 Hz, and (2 + 0.5)
    // times that is 550 Hz; in fixed mode the note and ratio are ignored and 1000 times 2 gives
    // 2000 Hz.
    const Case cases[] = {
        { false, 69.0f, 1.0f, 0.0f, 5000.0f, 3.0f, 440.0 },
        { false, 57.0f, 2.0f, 0.5f, 5000.0f, 3.0f, 550.0 },
        { false, 81.0f, 0.5f, 0.0f, 5000.0f, 3.0f, 440.0 },
        { true, 69.0f, 1.0f, 0.0f, 1000.0f, 2.0f, 2000.0 },
        { true, 20.0f, 7.0f, 0.3f, 1000.0f, 2.0f, 2000.0 },
        { true, 100.0f, 1.0f, 0.0f, 110.0f, 0.5f, 55.0 },
    };

    for (const auto& c : cases)
    {
        // 48000 samples at 48 kHz is one second of signal for the zero-crossing count.
        OperatorRig rig (48000, 48000.0);
        rig.op.setFixed (c.fixed);
        std::fill (rig.pitch.begin(), rig.pitch.end(), c.note);
        std::fill (rig.coarse.begin(), rig.coarse.end(), c.coarse);
        std::fill (rig.fine.begin(), rig.fine.end(), c.fine);
        std::fill (rig.fixedFrequency.begin(), rig.fixedFrequency.end(), c.fixedFrequency);
        std::fill (rig.multiplier.begin(), rig.multiplier.end(), c.multiplier);

        const auto& out = rig.run();
        // The allowed error is 1e-5 of the expected frequency, for example 0.0044 Hz at 440 Hz.
        EXPECT_NEAR (zeroCrossingFrequency (out.data(), out.size(), 48000.0), c.expectedHz, c.expectedHz * 1.0e-5)
            << "fixed " << c.fixed << " note " << c.note;
    }
}

// y[i] = cos(2 pi (phase[i] + feedback[i-1] y[i-1])) * envelope[i] * gain(volume[i]); the operator's
// modulation input plays no part on this path.
TEST (FmOperator, FeedbackMatchesReferenceAndIgnoresModulationInput)
{
    constexpr double sampleRate = 44100.0;
    constexpr std::size_t length = 10000;

    struct Case
    {
        float feedbackStart, feedbackEnd, volumeDb;
        // Non-zero: the feedback steps from start to end at this sample (a block's start), and
        // the note holds.
        std::size_t stepAt = 0;
    };
    // The last case steps the feedback at sample 512, the start of the third 256-sample chunk, and
    // holds the note so the held-note path meets a feedback change.
    const Case cases[] = { { 0.0f, 0.0f, 0.0f }, { 0.1f, 0.1f, -6.0f }, { 0.0f, 0.12f, 3.0f }, { 0.15f, 0.0f, -3.0f, 512 } };

    // A constant modulation of 0.25 cycles would shift every phase if the feedback path used it,
    // so the reference below leaves it out.
    const std::vector<float> modulation (length, 0.25f);
    for (const auto& c : cases)
    {
        OperatorRig rig (length, sampleRate);
        for (std::size_t i = 0; i < length; ++i)
        {
            const float t = (float) i / (float) length;
            rig.feedback[i] = c.stepAt == 0 ? c.feedbackStart + (c.feedbackEnd - c.feedbackStart) * t
                                            : (i < c.stepAt ? c.feedbackStart : c.feedbackEnd);
            rig.pitch[i] = c.stepAt == 0 ? 60.0f + 12.0f * t : 64.0f;
        }
        if (c.stepAt != 0)
            rig.holdNote();
        std::fill (rig.volume.begin(), rig.volume.end(), c.volumeDb);
        // The envelope is set after the rig's constructor, replacing its 1.0 with 0.7, which the
        // reference's gain folds in.
        std::fill_n (rig.op.getEnvelopeBuffer(), WorkBuffer::capacity, 0.7f);

        const auto& out = rig.run (true, modulation.data());

        // The level is in decibels: -6 dB gives a factor of about 0.5, times the envelope's 0.7.
        const double gain = 0.7 * std::pow (10.0, c.volumeDb / 20.0);
        // The reference runs in double: each sample's feedback times its output becomes the next
        // sample's phase offset.
        double phase = 0.0, memory = 0.0, worst = 0.0;
        for (std::size_t i = 0; i < length; ++i)
        {
            const double y = std::cos (2.0 * std::numbers::pi * (phase + memory)) * gain;
            worst = std::max (worst, std::abs (y - out[i]));
            memory = rig.feedback[i] * y;
            // Note to Hz with A at 69 and 440 Hz; the phase then wraps into [0, 1).
            phase += 440.0 * std::exp2 ((rig.pitch[i] - 69.0) / 12.0) / sampleRate;
            phase -= std::floor (phase);
        }
        // 2e-4 leaves room for the operator's own rounding of the cosine and of the feedback loop.
        EXPECT_LT (worst, 2.0e-4) << "feedback " << c.feedbackStart << " to " << c.feedbackEnd;
    }
}

TEST (FmOperator, EveryInstructionSetShapesTheSameSamples)
{
    // The shape runs in the widest unit the CPU has; each must give the portable unit's bits, in
    // whole batches and in ragged ends (blocks of 256, 256, 188; the feedback operator's shape
    // starts one sample in), with the phases read from the phasor (a moving pitch) or worked out
    // in the shape (a held one).
    constexpr std::size_t length = 700;
    std::vector<float> modulation (length), movingLevel (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        modulation[i] = 0.37f * std::sin (0.05f * (float) i) + 2.0f;
        movingLevel[i] = -0.01f * (float) i;
    }

    struct Case
    {
        const char* name;
        bool withFeedback;
        float feedback;
        bool modulated;
        float volumeDb; // NaN: the moving level
        bool heldNote;
    };
    // A NaN level marks the case that uses the falling movingLevel buffer instead of a constant.
    const float moving = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "plain", false, 0.0f, false, 0.0f, false },
        { "modulated", false, 0.0f, true, -6.0f, false },
        { "feedback operator at 0 feedback", true, 0.0f, false, -3.0f, false },
        { "held note", false, 0.0f, false, 0.0f, true },
        { "held note, modulated", false, 0.0f, true, -6.0f, true },
        { "held note, moving level", false, 0.0f, true, moving, true },
        { "held note, feedback operator at 0 feedback", true, 0.0f, false, -3.0f, true },
        { "held note, feedback", true, 0.2f, false, -3.0f, true },
    };
    using Set = FmLaneKernel::InstructionSet;
    for (const auto& c : cases)
    {
        std::vector<float> portable;
        // Portable runs first, so its output is stored before any wider set is compared with it.
        for (const Set set : { Set::portable, Set::avx2, Set::avx512 })
        {
            OperatorRig rig (length, 48000.0);
            // chooseShape refuses a set this CPU cannot run, and that set is skipped.
            if (! rig.op.chooseShape (set))
                continue;
            for (std::size_t i = 0; i < length; ++i)
                rig.pitch[i] = 48.0f + 0.01f * (float) i;
            if (c.heldNote)
            {
                // A fine of 0.37 makes the held ratio 1.37, so the held phase steps are not simple
                // fractions.
                rig.fine.assign (length, 0.37f);
                rig.holdNote();
            }
            if (std::isnan (c.volumeDb))
                rig.volume = movingLevel;
            else
                std::fill (rig.volume.begin(), rig.volume.end(), c.volumeDb);
            std::fill (rig.feedback.begin(), rig.feedback.end(), c.feedback);
            std::fill_n (rig.op.getEnvelopeBuffer(), WorkBuffer::capacity, 0.8f);
            const auto& out = rig.run (c.withFeedback, c.modulated ? modulation.data() : nullptr);
            if (set == Set::portable)
                portable = out;
            for (std::size_t i = 0; i < length; ++i)
                ASSERT_EQ (out[i], portable[i]) << c.name << " on " << FmLaneKernel::nameOf (set) << ", sample " << i;
        }
    }
}

// A held note is converted alone and a moving one a block at a time: both must give the same
// frequency at the same note, wherever it sits in the block, or a pitch that comes to rest jumps.
TEST (FmVoice, HeldAndMovingNotesGiveTheSameFrequency)
{
    std::vector<float> notes;
    // Notes from -30 to about 150 in steps of 0.37 give close to 500 notes, which leaves ragged
    // ends for the batch conversion.
    for (float note = -30.0f; note < 150.0f; note += 0.37f)
        notes.push_back (note);
    // Every instruction set's block conversion, over a count no batch width divides.
    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2,
                      FmLaneKernel::InstructionSet::avx512 })
    {
        // A null function means this CPU cannot run the set's conversion.
        const auto convert = FmVoice::noteConversionFor (set);
        if (convert == nullptr)
            continue;
        SCOPED_TRACE (FmLaneKernel::nameOf (set));
        std::vector<float> hz (notes.size());
        convert (hz.data(), notes.data(), notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i)
            ASSERT_EQ (FmVoice::noteFrequencyOf (notes[i]), hz[i]) << notes[i];
    }
    // Note 69 must give exactly 440 Hz.
    EXPECT_EQ (FmVoice::noteFrequencyOf (69.0f), 440.0f);
}

// A block whose notes all lie in one octave of the conversion takes that octave once: blocks
// inside an octave, crossing one (the octaves change at notes 12 k + 75) anywhere in the block
// or only in its tail, with a NaN, and beyond the limits must each give every note's own frequency.
TEST (FmVoice, BlocksWithinAndAcrossOctavesGiveEachNotesFrequency)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both ends are included, so ramp (63.0, 75.0, 50) ends exactly on 75, the octave's edge.
    const auto ramp = [] (float from, float to, std::size_t count) {
        std::vector<float> notes (count);
        for (std::size_t i = 0; i < count; ++i)
            notes[i] = from + (to - from) * (float) i / (float) (count - 1);
        return notes;
    };
    const auto withLast = [] (std::vector<float> notes, float last) {
        notes.back() = last;
        return notes;
    };
    const auto withFirst = [] (std::vector<float> notes, float first) {
        notes.front() = first;
        return notes;
    };
    const auto withNaN = [nan] (std::vector<float> notes) {
        notes[notes.size() / 2] = nan;
        return notes;
    };
    const struct
    {
        const char* name;
        std::vector<float> notes;
    } blocks[] = {
        { "within an octave", ramp (63.2f, 74.8f, 256) },
        { "across an octave", ramp (74.9f, 75.1f, 256) },
        { "the last note of a tail across", withLast (ramp (70.0f, 74.9f, 40), 75.01f) },
        { "the first note across", withFirst (ramp (63.5f, 70.0f, 37), 62.99f) },
        { "up to the octave's edge", ramp (63.0f, 75.0f, 50) },
        { "a NaN within an octave", withNaN (ramp (40.0f, 41.0f, 33)) },
        { "only NaNs", std::vector<float> (5, nan) },
        { "across the top limit", ramp (1490.0f, 1600.0f, 20) },
        { "beyond the top limit", ramp (1510.0f, 1512.0f, 20) },
        { "beyond the bottom limit", ramp (-1512.0f, -1510.0f, 20) },
        { "a single note", { 60.0f } },
    };
    for (auto set : { FmLaneKernel::InstructionSet::portable, FmLaneKernel::InstructionSet::avx2,
                      FmLaneKernel::InstructionSet::avx512 })
    {
        const auto convert = FmVoice::noteConversionFor (set);
        if (convert == nullptr)
            continue;
        for (const auto& block : blocks)
        {
            SCOPED_TRACE (std::string (FmLaneKernel::nameOf (set)) + ", " + block.name);
            std::vector<float> hz (block.notes.size());
            convert (hz.data(), block.notes.data(), block.notes.size());
            for (std::size_t i = 0; i < hz.size(); ++i)
            {
                if (std::isnan (block.notes[i]))
                {
                    // A NaN note must come out as NaN rather than as any frequency.
                    ASSERT_TRUE (std::isnan (hz[i])) << i;
                }
                else
                {
                    // Every finite note, beyond the limits too, must match the one-note conversion
                    // exactly.
                    ASSERT_EQ (FmVoice::noteFrequencyOf (block.notes[i]), hz[i]) << "note " << block.notes[i] << " at " << i;
                }
            }
        }
    }
}

TEST (FmVoice, SaysItsFrequencyHoldsOnlyWhenItDoes)
{
    // One voice through a sequence of blocks: a stale "holds" after a held block would let a lane
    // renderer take a moving frequency for its first value.
    constexpr std::size_t length = 64;
    std::vector<float> rising (length), ratios (length), risingHz (length), out (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        rising[i] = 60.0f + 0.1f * (float) i;
        ratios[i] = 1.0f + 0.01f * (float) i;
        risingHz[i] = 200.0f + (float) i;
    }
    const float heldHz = 300.0f;
    const std::vector<float> heldHzBuffer (length, heldHz);

    struct Case
    {
        const char* name;
        bool fixed;
        const float* note;          // null: a constant note
        const float* noteFrequency; // the owner's note frequency, or null
        bool noteFrequencyHolds;
        const float* coarse; // per sample, with fine at 0.5, when set
        bool expectHolds;
    };
    const Case cases[] = {
        { "held note", false, nullptr, nullptr, false, nullptr, true },
        { "note buffer", false, rising.data(), nullptr, false, nullptr, false },
        { "held note again", false, nullptr, nullptr, false, nullptr, true },
        { "ratio buffers", false, nullptr, nullptr, false, ratios.data(), false },
        { "owner's held note frequency", false, nullptr, heldHzBuffer.data(), true, nullptr, true },
        { "owner's moving note frequency", false, nullptr, risingHz.data(), false, nullptr, false },
        { "fixed constant", true, nullptr, nullptr, false, nullptr, true },
        { "fixed buffers", true, nullptr, nullptr, false, ratios.data(), false },
        { "fixed constant again", true, nullptr, nullptr, false, nullptr, true },
    };

    // One voice runs every case in order, so each case follows one with a different holding state;
    // the cases marked again check that a held result returns after a moving one.
    FmVoice voice;
    voice.prepare (1, 48000.0);
    // In the buffer cases fine is 0.5 and the fixed frequency rises by 1 Hz per sample, so the
    // voice's frequency changes across the block.
    const std::vector<float> halves (length, 0.5f), fixedRising (risingHz);
    for (const auto& c : cases)
    {
        FmVoiceParameters p;
        p.fixed = c.fixed;
        if (c.note != nullptr)
            p.note.setBuffer (c.note);
        else
            p.note.setConstant (69.0f);
        p.noteFrequency = c.noteFrequency;
        p.noteFrequencyHolds = c.noteFrequencyHolds;
        if (c.coarse != nullptr)
        {
            p.coarse.setBuffer (c.coarse);
            p.fine.setBuffer (halves.data());
            p.fixedFrequency.setBuffer (fixedRising.data());
            // The multiplier reads the same rising ratios, so fixed mode also gets a moving
            // frequency.
            p.multiplier.setBuffer (c.coarse);
        }
        else
        {
            p.coarse.setConstant (1.0f);
            p.fixedFrequency.setConstant (1000.0f);
            p.multiplier.setConstant (1.0f);
        }

        // phaseJob returns the job the voice would give its phasor: the frequency buffer and
        // whether it holds.
        const auto job = voice.phaseJob (out.data(), length, 0, p);
        EXPECT_EQ (job.frequencyHolds, c.expectHolds) << c.name;
        bool allSame = true;
        for (std::size_t i = 1; i < length; ++i)
            allSame = allSame && job.frequency[i] == job.frequency[0];
        // A job must say it holds exactly when its frequencies are all equal; every moving case
        // here does change within the block, so a stale flag would fail.
        EXPECT_EQ (allSame, c.expectHolds) << c.name;
    }
}
