/*
 * Three templates on an xsimd architecture each carry one voice pass: VoiceMixLanes sums the
 * voices into the channels, FilterModulationLanes writes a filter modulation and VibratoLanes adds
 * to a pitch. An entry turns the call's runtime choices (which channels exist, each voice's volume
 * and pan kind, which inputs hold) into template arguments once, so the sample loops hold no such
 * tests. Each loop runs whole batches and then single floats for the tail with the same operations
 * in the same order, so a sample's value does not depend on where in the block it falls. PassInput
 * reads a held input once and repeats it.
 */
#pragma once

// The bodies of the voice passes, included only by the units that compile them for one
// instruction set each (VoicePasses.cpp, VoicePassesAvx2.cpp, VoicePassesAvx512.cpp). It lives in an anonymous namespace,
// so no code compiled for a wide set is ever shared with a unit built for a narrower one.

#include "engine/synth/VoicePasses.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace
{
    // Voices are summed per sample into local arrays, in the voices' order, and each channel is
    // then stored once with the gain applied, so a channel is never read back and no voice's part
    // is rounded into memory between voices.
    template <class Arch>
    struct VoiceMixLanes
    {
        using Floats = xsimd::batch<float, Arch>;
        // Samples summed over every voice in registers before the channels are written: as many
        // batches as leave the registers room (sixteen of them hold two channels' sums of two).
        static constexpr std::size_t chunkBatches = Floats::size >= 16 ? 4 : 2;

        // Chooses the channel pair once as template arguments; with both channels null no branch
        // runs, so neither the voices nor the channels are touched.
        static void mix (const VoicePasses::MixCall& call) noexcept
        {
            if (call.left != nullptr && call.right != nullptr)
                run<true, true> (call);
            else if (call.left != nullptr)
                run<true, false> (call);
            else if (call.right != nullptr)
                run<false, true> (call);
        }

        template <bool toLeft, bool toRight>
        static void run (const VoicePasses::MixCall& call) noexcept
        {
            // voices[0] is read on either path, so voiceCount must be at least 1. Several voices
            // go through the chunked sum; a lone one goes through runAlone, which steps one batch
            // at a time.
            if (call.voiceCount > 1)
            {
                mixChunks<toLeft, toRight> (call);
                return;
            }
            // A single voice: its kind is looked at once, not once a chunk.
            switch (kindOf (call.voices[0]))
            {
                case 0: runAlone<toLeft, toRight, 0> (call); break;
                case 1: runAlone<toLeft, toRight, 1> (call); break;
                case 2: runAlone<toLeft, toRight, 2> (call); break;
                case 3: runAlone<toLeft, toRight, 3> (call); break;
                case 4: runAlone<toLeft, toRight, 4> (call); break;
                // kindOf only gives 0 to 5, so the default takes 5 (a moving, panned volume).
                default: runAlone<toLeft, toRight, 5> (call); break;
            }
        }

        // A voice's kind: its volume (unity, held or moving) times two, plus 1 where it is panned.
        static int kindOf (const VoicePasses::MixedVoice& voice) noexcept
        {
            // A NaN heldVolume differs from 1, so it counts as held and still multiplies. Example:
            // volume null, heldVolume 0.5 and pan set give 1 * 2 + 1 = 3; a moving volume without
            // pan gives 4.
            const int volume = voice.volume != nullptr ? 2 : voice.heldVolume != 1.0f ? 1
                                                                                      : 0;
            return volume * 2 + (voice.pan != nullptr ? 1 : 0);
        }
        // Voices of more than one kind: each is looked at as it is added.
        static constexpr int mixedKinds = -1;

        template <bool toLeft, bool toRight>
        static void mixChunks (const VoicePasses::MixCall& call) noexcept
        {
            // Voices of one kind (the usual case) are added without looking at each.
            int kind = kindOf (call.voices[0]);
            // Stops at the first voice whose kind differs: kinds 2, 2, 3 give mixedKinds at the
            // third voice, and the rest are not looked at.
            for (std::size_t v = 1; v < call.voiceCount && kind != mixedKinds; ++v)
                if (kindOf (call.voices[v]) != kind)
                    kind = mixedKinds;
            switch (kind)
            {
                case 0: mixChunks<toLeft, toRight, 0> (call); break;
                case 1: mixChunks<toLeft, toRight, 1> (call); break;
                case 2: mixChunks<toLeft, toRight, 2> (call); break;
                case 3: mixChunks<toLeft, toRight, 3> (call); break;
                case 4: mixChunks<toLeft, toRight, 4> (call); break;
                case 5: mixChunks<toLeft, toRight, 5> (call); break;
                default: mixChunks<toLeft, toRight, mixedKinds> (call); break;
            }
        }

        // Three loops over the block: whole chunks, then single batches, then single samples. With
        // AVX2 (8 floats, chunkBatches 2, chunk 16) and count 45, two chunks reach 32, one batch
        // reaches 40 and five samples finish.
        template <bool toLeft, bool toRight, int kind>
        static void mixChunks (const VoicePasses::MixCall& passed) noexcept
        {
            // A copy, so the stores into the channels need not reload it.
            const VoicePasses::MixCall call = passed;
            const std::size_t n = call.count;
            constexpr std::size_t chunk = chunkBatches * Floats::size;
            std::size_t i = 0;
            for (; i + chunk <= n; i += chunk)
                mixAt<toLeft, toRight, kind, Floats, chunkBatches> (call, i);
            for (; i + Floats::size <= n; i += Floats::size)
                mixAt<toLeft, toRight, kind, Floats, 1> (call, i);
            for (; i < n; ++i)
                mixAt<toLeft, toRight, kind, float, 1> (call, i);
        }

        // Its values match kindOf's volume numbers (0 unity, 1 held, 2 moving), since addOfKind
        // casts kind / 2 to it; the two must keep the same order.
        enum class Volume
        {
            unity,
            held,
            moving
        };

        template <bool toLeft, bool toRight, int kind>
        static void runAlone (const VoicePasses::MixCall& passed) noexcept
        {
            // Copies, so the stores into the channels need not reload them.
            const VoicePasses::MixCall call = passed;
            const VoicePasses::MixedVoice voice = passed.voices[0];
            const std::size_t n = call.count;
            std::size_t i = 0;
            for (; i + Floats::size <= n; i += Floats::size)
                mixAloneAt<toLeft, toRight, kind, Floats> (call, voice, i);
            for (; i < n; ++i)
                mixAloneAt<toLeft, toRight, kind, float> (call, voice, i);
        }

        template <bool toLeft, bool toRight, int kind, class T>
        [[gnu::always_inline]] static void mixAloneAt (const VoicePasses::MixCall& call, const VoicePasses::MixedVoice& voice,
                                                       std::size_t k) noexcept
        {
            // Sums start at 0 and the part is added, as in mixAt, so a lone voice gives (0 + part)
            // * gain bit for bit: a part of -0 comes out as +0 either way.
            std::array<T, 1> left { T (0.0f) }, right { T (0.0f) };
            addOfKind<toLeft, toRight, kind> (voice, k, left, right);
            store<toLeft, toRight> (call, k, left, right);
        }

        template <class T>
        static T load (const float* values) noexcept
        {
            if constexpr (std::is_same_v<T, float>)
                return *values;
            else
                return T::load_unaligned (values);
        }

        // `batches` batches (or one sample) from k of every voice, summed, scaled and stored.
        template <bool toLeft, bool toRight, int kind, class T, std::size_t batches>
        [[gnu::always_inline]] static void mixAt (const VoicePasses::MixCall& call, std::size_t k) noexcept
        {
            std::array<T, batches> left, right;
            left.fill (T (0.0f));
            right.fill (T (0.0f));
            // A float sum depends on its order, so the voices are always added in index order;
            // batches and single samples then sum each sample the same way.
            for (std::size_t v = 0; v < call.voiceCount; ++v)
            {
                const auto& voice = call.voices[v];
                // With one kind for all voices the choice is made at compile time; only mixedKinds
                // pays a switch per voice per step.
                if constexpr (kind != mixedKinds)
                    addOfKind<toLeft, toRight, kind> (voice, k, left, right);
                else
                    switch (kindOf (voice))
                    {
                        case 0: addOfKind<toLeft, toRight, 0> (voice, k, left, right); break;
                        case 1: addOfKind<toLeft, toRight, 1> (voice, k, left, right); break;
                        case 2: addOfKind<toLeft, toRight, 2> (voice, k, left, right); break;
                        case 3: addOfKind<toLeft, toRight, 3> (voice, k, left, right); break;
                        case 4: addOfKind<toLeft, toRight, 4> (voice, k, left, right); break;
                        default: addOfKind<toLeft, toRight, 5> (voice, k, left, right); break;
                    }
            }
            store<toLeft, toRight> (call, k, left, right);
        }

        // The sums of `batches` batches (or one sample) from k, scaled by the gain, into the channels.
        template <bool toLeft, bool toRight, class T, std::size_t batches>
        [[gnu::always_inline]] static void store (const VoicePasses::MixCall& call, std::size_t k, const std::array<T, batches>& left,
                                                  const std::array<T, batches>& right) noexcept
        {
            // Batch b covers samples k + b * width; a single-float step has width 1.
            constexpr std::size_t width = std::is_same_v<T, float> ? 1 : Floats::size;
            const auto storeAt = [] (const T& value, float* out) {
                if constexpr (std::is_same_v<T, float>)
                    *out = value;
                else
                    value.store_unaligned (out);
            };
            // The gain scales the finished sum once, after every voice, as the mix's formula puts
            // it outside the sum.
            const T gain (call.gain);
            for (std::size_t b = 0; b < batches; ++b)
            {
                if constexpr (toLeft)
                    storeAt (left[b] * gain, call.left + k + b * width);
                if constexpr (toRight)
                    storeAt (right[b] * gain, call.right + k + b * width);
            }
        }

        template <bool toLeft, bool toRight, int kind, class T, std::size_t batches>
        [[gnu::always_inline]] static void addOfKind (const VoicePasses::MixedVoice& voice, std::size_t k, std::array<T, batches>& left,
                                                      std::array<T, batches>& right) noexcept
        {
            // kind / 2 is the volume and kind % 2 the pan: kind 5 is a moving, panned volume, kind
            // 2 a held one without pan.
            add<toLeft, toRight, (Volume) (kind / 2), kind % 2 == 1> (voice, k, left, right);
        }

        // One voice's part added to each sum: (samples * clamp (1 -/+ pan)) * volume; the clamp's
        // operand order gives a NaN pan a NaN.
        template <bool toLeft, bool toRight, Volume volumeKind, bool hasPan, class T, std::size_t batches>
        [[gnu::always_inline]] static void add (const VoicePasses::MixedVoice& voice, std::size_t k, std::array<T, batches>& left,
                                                std::array<T, batches>& right) noexcept
        {
            constexpr std::size_t width = std::is_same_v<T, float> ? 1 : Floats::size;
            const T zero (0.0f), one (1.0f), heldVolume (voice.heldVolume);
            // Clamps a channel's pan gain to [0, 1]: pan 0.25 gives 0.75 on the left and clamp
            // (1.25) = 1 on the right; pan -1 gives 1 and 0.
            const auto limited = [&] (const T& g) {
                if constexpr (std::is_same_v<T, float>)
                    return std::max (std::min (g, 1.0f), 0.0f);
                else
                    return xsimd::max (zero, xsimd::min (one, g));
            };
            for (std::size_t b = 0; b < batches; ++b)
            {
                const std::size_t at = k + b * width;
                const T samples = load<T> (voice.samples + at);
                // Without pan the ternary never evaluates the load, so voice.pan may be null;
                // likewise the volume pointer is read only for a moving volume.
                const T pan = hasPan ? load<T> (voice.pan + at) : zero;
                const T volume = volumeKind == Volume::moving ? load<T> (voice.volume + at) : heldVolume;
                const auto into = [&] (T& sum, T value) {
                    // A unity voice is not multiplied; times 1 would change no float, so the value
                    // matches a held volume of 1.
                    if constexpr (volumeKind != Volume::unity)
                        value = value * volume;
                    sum = sum + value;
                };
                if constexpr (toLeft)
                    into (left[b], hasPan ? samples * limited (one - pan) : samples);
                if constexpr (toRight)
                    into (right[b], hasPan ? samples * limited (pan + one) : samples);
            }
        }
    };
    // One input of a pass: its samples, or the first of them where it holds.
    template <class Floats, bool held>
    struct PassInput
    {
        // A held input reads samples[0] here, at construction; an unheld one reads nothing until
        // used, so a null pointer may be passed for an input whose held flag is false and which
        // the pass never reads.
        explicit PassInput (const float* samples) noexcept : values (samples), first (held ? samples[0] : 0.0f), firsts (first) {}

        Floats batchAt (std::size_t k) const noexcept
        {
            if constexpr (held)
                return firsts;
            else
                return Floats::load_unaligned (values + k);
        }
        float at (std::size_t k) const noexcept { return held ? first : values[k]; }

        const float* values;
        float first;
        Floats firsts;
    };

    template <class Arch>
    struct FilterModulationLanes
    {
        using Floats = xsimd::batch<float, Arch>;

        static void write (const VoicePasses::FilterModulationCall& call) noexcept
        {
            // Returns before any PassInput is built, since a held input would read its first value
            // even for an empty block.
            if (call.count == 0)
                return;
            // Without an amount the envelope part is compiled out and envelopeHolds and
            // amountHolds are ignored, so neither the envelope nor the amount pointer is read.
            if (call.envelopeAmount == nullptr)
                call.trackingHolds ? run<false, true, false, false, true> (call) : run<false, true, false, false, false> (call);
            else if (call.tracking == nullptr)
                withEnvelope<false, false> (call);
            else
                call.trackingHolds ? withEnvelope<true, true> (call) : withEnvelope<true, false> (call);
        }

        template <bool tracked, bool trackingHolds>
        static void withEnvelope (const VoicePasses::FilterModulationCall& call) noexcept
        {
            // The two hold flags pick one of four runs, so no test of them is left in the loop.
            if (call.envelopeHolds)
                call.amountHolds ? run<true, tracked, true, true, trackingHolds> (call)
                                 : run<true, tracked, true, false, trackingHolds> (call);
            else
                call.amountHolds ? run<true, tracked, false, true, trackingHolds> (call)
                                 : run<true, tracked, false, false, trackingHolds> (call);
        }

        // Adding to 0 keeps the tracking-only result equal to the full formula with a +0 envelope
        // part: pitch equal to reference with tracking -1 gives 0 * -1 = -0, and 0 + -0 = +0, as a
        // zero envelope part plus -0 would. Untracked, the envelope part stands alone, with no 0
        // added.
        template <bool enveloped, bool tracked, class T>
        static T step (const T& modulation, const T& amount, const T& pitch, const T& tracking, const T& reference) noexcept
        {
            if constexpr (! tracked)
                return (modulation * amount) * T (0.97f);
            else if constexpr (! enveloped)
                return T (0.0f) + (pitch - reference) * tracking;
            else
                return (modulation * amount) * T (0.97f) + (pitch - reference) * tracking;
        }

        // Held inputs are read once, before anything is written (the envelope may be the output).
        template <bool enveloped, bool tracked, bool envelopeHolds, bool amountHolds, bool trackingHolds>
        static void run (const VoicePasses::FilterModulationCall& call) noexcept
        {
            const PassInput<Floats, envelopeHolds> envelope (call.envelope);
            const PassInput<Floats, amountHolds> amount (call.envelopeAmount);
            const PassInput<Floats, trackingHolds> tracking (call.tracking);
            float* const modulation = call.modulation;
            const float* const pitch = call.pitch;
            const std::size_t n = call.count;
            // zeros fill the unused arguments, which step ignores by its template flags; the
            // ternaries on template flags never evaluate the loads of unused pointers.
            const Floats zeros (0.0f), reference (call.reference);
            std::size_t i = 0;
            for (; i + Floats::size <= n; i += Floats::size)
                step<enveloped, tracked> (enveloped ? envelope.batchAt (i) : zeros, enveloped ? amount.batchAt (i) : zeros,
                                          tracked ? Floats::load_unaligned (pitch + i) : zeros,
                                          tracked ? tracking.batchAt (i) : zeros, reference)
                    .store_unaligned (modulation + i);
            // The tail computes the same step on single floats in the same operand order, so it
            // matches the batch lanes.
            for (; i < n; ++i)
                modulation[i] = step<enveloped, tracked> (enveloped ? envelope.at (i) : 0.0f, enveloped ? amount.at (i) : 0.0f,
                                                          tracked ? pitch[i] : 0.0f, tracked ? tracking.at (i) : 0.0f,
                                                          call.reference);
        }
    };

    template <class Arch>
    struct VibratoLanes
    {
        using Floats = xsimd::batch<float, Arch>;

        static void add (const VoicePasses::VibratoCall& call) noexcept
        {
            // An empty block returns before a held amount would read amount[0].
            if (call.count == 0)
                return;
            call.amountHolds ? run<true> (call) : run<false> (call);
        }

        template <bool amountHolds>
        static void run (const VoicePasses::VibratoCall& call) noexcept
        {
            float* const pitch = call.pitch;
            const float* const source = call.source;
            const PassInput<Floats, amountHolds> amount (call.amount);
            const std::size_t n = call.count;
            std::size_t i = 0;
            // pitch is read and written in place; each batch adds source * amount to it, and the
            // tail does the same per sample.
            for (; i + Floats::size <= n; i += Floats::size)
                (Floats::load_unaligned (pitch + i) + Floats::load_unaligned (source + i) * amount.batchAt (i)).store_unaligned (pitch + i);
            for (; i < n; ++i)
                pitch[i] += source[i] * amount.at (i);
        }
    };
}
