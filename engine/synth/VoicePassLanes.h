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
    template <class Arch>
    struct VoiceMixLanes
    {
        using Floats = xsimd::batch<float, Arch>;
        // Samples summed over every voice in registers before the channels are written.
        static constexpr std::size_t chunkBatches = 4;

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
            const std::size_t n = call.count;
            constexpr std::size_t chunk = chunkBatches * Floats::size;
            std::size_t i = 0;
            for (; i + chunk <= n; i += chunk)
                mixAt<toLeft, toRight, Floats, chunkBatches> (call, i);
            for (; i + Floats::size <= n; i += Floats::size)
                mixAt<toLeft, toRight, Floats, 1> (call, i);
            for (; i < n; ++i)
                mixAt<toLeft, toRight, float, 1> (call, i);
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
        template <bool toLeft, bool toRight, class T, std::size_t batches>
        static void mixAt (const VoicePasses::MixCall& call, std::size_t k) noexcept
        {
            std::array<T, batches> left, right;
            left.fill (T (0.0f));
            right.fill (T (0.0f));
            for (std::size_t v = 0; v < call.voiceCount; ++v)
            {
                const auto& voice = call.voices[v];
                if (voice.volume != nullptr)
                    voice.pan != nullptr ? add<toLeft, toRight, true, true> (voice, k, left, right)
                                         : add<toLeft, toRight, true, false> (voice, k, left, right);
                else
                    voice.pan != nullptr ? add<toLeft, toRight, false, true> (voice, k, left, right)
                                         : add<toLeft, toRight, false, false> (voice, k, left, right);
            }
            constexpr std::size_t width = std::is_same_v<T, float> ? 1 : Floats::size;
            const auto store = [] (const T& value, float* out) {
                if constexpr (std::is_same_v<T, float>)
                    *out = value;
                else
                    value.store_unaligned (out);
            };
            const T gain (call.gain);
            for (std::size_t b = 0; b < batches; ++b)
            {
                if constexpr (toLeft)
                    store (left[b] * gain, call.left + k + b * width);
                if constexpr (toRight)
                    store (right[b] * gain, call.right + k + b * width);
            }
        }

        // One voice's part added to each sum: (samples * clamp (1 -/+ pan)) * volume; the clamp's
        // operand order gives a NaN pan a NaN.
        template <bool toLeft, bool toRight, bool hasVolume, bool hasPan, class T, std::size_t batches>
        static void add (const VoicePasses::MixedVoice& voice, std::size_t k, std::array<T, batches>& left,
                         std::array<T, batches>& right) noexcept
        {
            constexpr std::size_t width = std::is_same_v<T, float> ? 1 : Floats::size;
            const T zero (0.0f), one (1.0f);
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
                const T pan = hasPan ? load<T> (voice.pan + at) : zero;
                const T volume = hasVolume ? load<T> (voice.volume + at) : one;
                const auto into = [&] (T& sum, T value) {
                    if constexpr (hasVolume)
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
    template <class Arch>
    struct FilterModulationLanes
    {
        using Floats = xsimd::batch<float, Arch>;

        static void write (const VoicePasses::FilterModulationCall& call) noexcept
        {
            if (call.envelopeAmount == nullptr)
                run<false, true, false> (call);
            else if (call.tracking == nullptr)
                call.envelopeHolds ? run<true, false, true> (call) : run<true, false, false> (call);
            else
                call.envelopeHolds ? run<true, true, true> (call) : run<true, true, false> (call);
        }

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

        // A held envelope is read once, before anything is written (it may be the output).
        template <bool enveloped, bool tracked, bool envelopeHolds>
        static void run (const VoicePasses::FilterModulationCall& call) noexcept
        {
            float* const modulation = call.modulation;
            const float* const envelope = call.envelope;
            const float* const amount = call.envelopeAmount;
            const float* const pitch = call.pitch;
            const float* const tracking = call.tracking;
            const std::size_t n = call.count;
            const auto load = [] (const float* values, bool used, std::size_t k) {
                return used ? Floats::load_unaligned (values + k) : Floats (0.0f);
            };
            const float heldEnvelope = envelopeHolds && n > 0 ? envelope[0] : 0.0f;
            const Floats heldEnvelopes (heldEnvelope);
            const Floats reference (call.reference);
            std::size_t i = 0;
            for (; i + Floats::size <= n; i += Floats::size)
                step<enveloped, tracked> (envelopeHolds ? heldEnvelopes : load (envelope, enveloped, i), load (amount, enveloped, i),
                                          load (pitch, tracked, i), load (tracking, tracked, i), reference)
                    .store_unaligned (modulation + i);
            for (; i < n; ++i)
                modulation[i] = step<enveloped, tracked> (envelopeHolds ? heldEnvelope : enveloped ? envelope[i]
                                                                                                   : 0.0f,
                                                          enveloped ? amount[i] : 0.0f, tracked ? pitch[i] : 0.0f,
                                                          tracked ? tracking[i] : 0.0f, call.reference);
        }
    };

    template <class Arch>
    struct VibratoLanes
    {
        using Floats = xsimd::batch<float, Arch>;

        static void add (const VoicePasses::VibratoCall& call) noexcept
        {
            float* const pitch = call.pitch;
            const float* const source = call.source;
            const float* const amount = call.amount;
            const std::size_t n = call.count;
            std::size_t i = 0;
            for (; i + Floats::size <= n; i += Floats::size)
                (Floats::load_unaligned (pitch + i) + Floats::load_unaligned (source + i) * Floats::load_unaligned (amount + i))
                    .store_unaligned (pitch + i);
            for (; i < n; ++i)
                pitch[i] += source[i] * amount[i];
        }
    };
}
