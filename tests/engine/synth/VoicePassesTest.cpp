#include "engine/synth/VoicePasses.h"
#include "engine/synth/PanStage.h"

#include "engine/vector/VectorKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    struct MixedVoice
    {
        std::vector<float> samples, volume, pan;
        bool hasVolume, hasPan;
        // The volume holds one value, handed to the mix as that value.
        bool volumeHeld = false;
    };

    // Pans inside and beyond -1..1, at 0, negative 0 and NaN, and volumes around 1 (one value
    // throughout where the volume is held).
    MixedVoice makeVoice (std::size_t n, std::size_t seed, bool hasVolume, bool hasPan, bool volumeHeld = false)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const std::vector<float> pans { -1.5f, -1.0f, -0.3f, -0.0f, 0.0f, 0.25f, 1.0f, 2.0f, nan, 0.7f, -0.9f };
        MixedVoice voice { std::vector<float> (n), std::vector<float> (n), std::vector<float> (n), hasVolume, hasPan, volumeHeld };
        for (std::size_t i = 0; i < n; ++i)
        {
            voice.samples[i] = std::sin (0.37f * (float) (i + seed)) * 0.8f;
            voice.volume[i] = volumeHeld ? 0.73f : 0.5f + 0.01f * (float) ((i * 7 + seed) % 100);
            voice.pan[i] = pans[(i + seed) % pans.size()];
        }
        return voice;
    }

    // The mix as separate passes give it: per channel, from 0, each voice copied, panned,
    // scaled by its volume and added, then the sum scaled by the gain.
    std::vector<float> mixByPasses (const std::vector<MixedVoice>& voices, int channel, float gain, std::size_t n)
    {
        std::vector<float> mix (n, 0.0f), scratch (n);
        for (const auto& voice : voices)
        {
            PanStage stage;
            std::copy (voice.pan.begin(), voice.pan.end(), stage.pan.get());
            std::copy (voice.samples.begin(), voice.samples.end(), scratch.begin());
            if (voice.hasPan)
                stage.apply (scratch.data(), n, channel);
            if (voice.hasVolume)
                VectorKit::multiply (scratch.data(), scratch.data(), voice.volume.data(), (int) n);
            VectorKit::add (mix.data(), mix.data(), scratch.data(), (int) n);
        }
        VectorKit::multiplyConstant (mix.data(), mix.data(), gain, (int) n);
        return mix;
    }
}

// The voices in one pass over both channels give, bit for bit, what the separate passes give, on
// every instruction set this CPU runs: one to five voices, panned or not, with a moving, a held or
// no volume, into both channels or either alone, for lengths that end inside a summed chunk of
// batches, inside a batch, or hold no whole batch.
TEST (VoicePasses, EveryInstructionSetMixesWhatPanningScalingAndAddingGive)
{
    using Set = FmLaneKernel::InstructionSet;
    const float gain = 0.4f;
    for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
    {
        if (! FmLaneKernel::isAvailable (set))
            continue;
        const auto mixVoices = VoicePasses::forInstructionSet (set).mix;
        for (const std::size_t n : { std::size_t (256), std::size_t (100), std::size_t (45), std::size_t (3) })
            for (const std::size_t voiceCount : { std::size_t (1), std::size_t (2), std::size_t (3), std::size_t (5) })
                for (const bool toLeft : { true, false })
                    for (const bool toRight : { true, false })
                        for (const bool alike : { false, true })
                        {
                            if (! toLeft && ! toRight)
                                continue;
                            SCOPED_TRACE (::testing::Message() << FmLaneKernel::nameOf (set) << ", " << n << " samples, "
                                                               << voiceCount << (alike ? " voices alike" : " voices") << (toLeft ? ", left" : "")
                                                               << (toRight ? ", right" : ""));
                            // Voices of several kinds, or all of one kind (a different one for each count).
                            std::vector<MixedVoice> voices;
                            for (std::size_t v = 0; v < voiceCount; ++v)
                                voices.push_back (alike ? makeVoice (n, 5 * v, voiceCount != 3, voiceCount != 5, voiceCount == 2)
                                                        : makeVoice (n, 5 * v, v != 1 && v != 3, (v != 1 || voiceCount == 2) && v != 4, v == 2));

                            std::vector<float> left (n, 9.0f), right (n, 9.0f);
                            std::vector<VoicePasses::MixedVoice> parts;
                            for (const auto& voice : voices)
                                parts.push_back ({ voice.samples.data(), voice.hasVolume && ! voice.volumeHeld ? voice.volume.data() : nullptr,
                                                   voice.hasPan ? voice.pan.data() : nullptr, voice.volumeHeld ? voice.volume[0] : 1.0f });
                            mixVoices ({ parts.data(), parts.size(), toLeft ? left.data() : nullptr, toRight ? right.data() : nullptr, gain, n });

                            for (const int channel : { 0, 1 })
                            {
                                if ((channel == 0 && ! toLeft) || (channel == 1 && ! toRight))
                                    continue;
                                const auto& mix = channel == 0 ? left : right;
                                const auto expected = mixByPasses (voices, channel, gain, n);
                                for (std::size_t i = 0; i < n; ++i)
                                    ASSERT_EQ (std::memcmp (&mix[i], &expected[i], sizeof (float)), 0)
                                        << "channel " << channel << ", sample " << i << ": " << mix[i] << " against " << expected[i];
                            }
                    }
    }
}

// The filter's modulation in one pass gives, bit for bit, what its separate passes give (envelope
// times amount, times 0.97; pitch minus the reference, times the tracking, added to that or to 0),
// on every instruction set this CPU runs, with the envelope, the tracking or both, for lengths
// that end inside a batch; the envelope moving or flagged as holding, in place or apart, and the
// amount and the tracking each moving or flagged as holding.
TEST (VoicePasses, EveryInstructionSetModulatesTheFilterAsTheSeparatePassesDo)
{
    using Set = FmLaneKernel::InstructionSet;
    const float reference = 60.5f;
    for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
    {
        if (! FmLaneKernel::isAvailable (set))
            continue;
        const auto modulate = VoicePasses::forInstructionSet (set).filterModulation;
        for (const std::size_t n : { std::size_t (256), std::size_t (37), std::size_t (3) })
            for (const bool enveloped : { true, false })
                for (const bool tracked : { true, false })
                    for (unsigned held = 0; held < 8; ++held)
                    {
                        if (! enveloped && ! tracked)
                            continue;
                        const bool envelopeHolds = (held & 1) != 0, amountHolds = (held & 2) != 0, trackingHolds = (held & 4) != 0;
                        SCOPED_TRACE (::testing::Message() << FmLaneKernel::nameOf (set) << ", " << n << " samples"
                                                           << (enveloped ? ", envelope" : "") << (tracked ? ", tracking" : "")
                                                           << (envelopeHolds ? ", envelope held" : "") << (amountHolds ? ", amount held" : "")
                                                           << (trackingHolds ? ", tracking held" : ""));
                        std::vector<float> envelope (n), amount (n), pitch (n), tracking (n), scratch (n);
                        for (std::size_t i = 0; i < n; ++i)
                        {
                            envelope[i] = envelopeHolds ? 0.45f : 0.3f + 0.5f * std::sin (0.05f * (float) i);
                            amount[i] = amountHolds ? 17.3f : 24.0f - 0.37f * (float) i;
                            pitch[i] = 48.0f + 0.11f * (float) i;
                            tracking[i] = trackingHolds ? 0.61f : 0.25f + 0.003f * (float) i;
                        }
                        std::vector<float> expected (n, 0.0f);
                        if (enveloped)
                        {
                            VectorKit::multiply (expected.data(), envelope.data(), amount.data(), (int) n);
                            VectorKit::multiplyConstant (expected.data(), expected.data(), 0.97f, (int) n);
                        }
                        if (tracked)
                        {
                            VectorKit::subtractConstant (scratch.data(), pitch.data(), reference, (int) n);
                            VectorKit::multiplyAccumulate (expected.data(), scratch.data(), tracking.data(), (int) n);
                        }

                        // Over the envelope in place, and into a buffer of its own.
                        for (const bool inPlace : { true, false })
                        {
                            std::vector<float> modulation = inPlace ? envelope : std::vector<float> (n, 9.0f);
                            modulate ({ modulation.data(), inPlace ? modulation.data() : envelope.data(), envelopeHolds,
                                        enveloped ? amount.data() : nullptr, pitch.data(), tracked ? tracking.data() : nullptr,
                                        reference, n, amountHolds, trackingHolds });
                            for (std::size_t i = 0; i < n; ++i)
                                ASSERT_EQ (std::memcmp (&modulation[i], &expected[i], sizeof (float)), 0)
                                    << (inPlace ? "in place" : "apart") << ", sample " << i << ": " << modulation[i] << " against "
                                    << expected[i];
                        }
                }
    }
}

// The vibrato pass gives, bit for bit, the separate multiply-and-add on every instruction set this
// CPU runs (no fused multiply-add), for lengths that end inside a batch, the amount moving or
// flagged as holding.
TEST (VoicePasses, EveryInstructionSetAddsTheVibratoAsMultiplyThenAdd)
{
    using Set = FmLaneKernel::InstructionSet;
    for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
    {
        if (! FmLaneKernel::isAvailable (set))
            continue;
        const auto addVibrato = VoicePasses::forInstructionSet (set).vibrato;
        for (const std::size_t n : { std::size_t (256), std::size_t (37), std::size_t (3) })
            for (const bool amountHolds : { false, true })
            {
                SCOPED_TRACE (::testing::Message() << FmLaneKernel::nameOf (set) << ", " << n << " samples" << (amountHolds ? ", amount held" : ""));
                std::vector<float> pitch (n), source (n), amount (n);
                for (std::size_t i = 0; i < n; ++i)
                {
                    // A pitch of the product's size, so a fused multiply-add rounds differently.
                    pitch[i] = 0.2f * std::cos (0.11f * (float) i);
                    source[i] = std::sin (0.07f * (float) i);
                    amount[i] = amountHolds ? 0.43f : 0.31f + 0.0017f * (float) i;
                }
                std::vector<float> expected = pitch;
                VectorKit::multiplyAccumulate (expected.data(), source.data(), amount.data(), (int) n);
                addVibrato ({ pitch.data(), source.data(), amount.data(), n, amountHolds });
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ (std::memcmp (&pitch[i], &expected[i], sizeof (float)), 0)
                        << "sample " << i << ": " << pitch[i] << " against " << expected[i];
        }
    }
}

// The mix takes a held volume's value instead of reading the buffer, so the value must be what
// the buffer holds (where it is written at all) and must be given up once anything writes it.
TEST (VoicePasses, AVoiceVolumeIsHeldOnlyUntilSomethingWritesIt)
{
    constexpr std::size_t n = 8;
    VolumeAndPanStage stage;
    float value = 0.0f;
    const auto heldAt = [&stage, &value] (float expected) {
        if (! stage.volumeHolds (value) || value != expected)
            return false;
        // A volume held by holdAt is written out for readers that do not go by the flags.
        return stage.volumeIsUnity() || std::all_of (stage.volume.get(), stage.volume.get() + n, [expected] (float v) { return v == expected; });
    };

    stage.beginBlock (n);
    EXPECT_TRUE (heldAt (1.0f));
    stage.holdAt (stage.volume.get(), 0.6f);
    EXPECT_TRUE (heldAt (0.6f));
    stage.holdAt (stage.panStage.pan.get(), 0.3f);
    EXPECT_TRUE (heldAt (0.6f)) << "a held pan changes nothing of the volume";
    stage.mayWrite (stage.volume.get());
    EXPECT_FALSE (stage.volumeHolds (value)) << "a written volume may move";
    stage.beginBlock (n);
    EXPECT_TRUE (heldAt (1.0f));
    stage.mayWrite (stage.volume.get());
    EXPECT_FALSE (stage.volumeHolds (value));
}
