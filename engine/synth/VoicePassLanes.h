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

        enum Flags : unsigned
        {
            starts = 1,
            ends = 2,
            hasVolume = 4,
            hasPan = 8,
            hasLeft = 16,
            hasRight = 32,
        };

        static void add (const VoicePasses::MixCall& call) noexcept
        {
            const unsigned flags = (call.starts ? starts : 0u) | (call.ends ? ends : 0u) | (call.volume != nullptr ? hasVolume : 0u)
                                   | (call.pan != nullptr ? hasPan : 0u) | (call.left != nullptr ? hasLeft : 0u)
                                   | (call.right != nullptr ? hasRight : 0u);
            static constexpr auto variants = variantsOf (std::make_integer_sequence<unsigned, 64> {});
            variants[flags](call);
        }

        // One sample or one batch: (voice * clamp (1 -/+ pan)) * volume added to the channel
        // (to 0 when it starts), then scaled; the clamp's operand order gives a NaN pan a NaN.
        template <unsigned flags, class T>
        static void step (const T& voice, const T& pan, const T& volume, float* left, float* right, float gain) noexcept
        {
            const T zero (0.0f), one (1.0f);
            const auto limited = [&] (const T& g) {
                if constexpr (std::is_same_v<T, float>)
                    return std::max (std::min (g, 1.0f), 0.0f);
                else
                    return xsimd::max (zero, xsimd::min (one, g));
            };
            const auto into = [&] (float* out, T value) {
                if constexpr ((flags & hasVolume) != 0)
                    value = value * volume;
                T sum;
                if constexpr ((flags & starts) != 0)
                    sum = zero + value;
                else if constexpr (std::is_same_v<T, float>)
                    sum = *out + value;
                else
                    sum = T::load_unaligned (out) + value;
                if constexpr ((flags & ends) != 0)
                    sum = sum * T (gain);
                if constexpr (std::is_same_v<T, float>)
                    *out = sum;
                else
                    sum.store_unaligned (out);
            };
            if constexpr ((flags & hasLeft) != 0)
                into (left, (flags & hasPan) != 0 ? voice * limited (one - pan) : voice);
            if constexpr ((flags & hasRight) != 0)
                into (right, (flags & hasPan) != 0 ? voice * limited (pan + one) : voice);
        }

        template <unsigned flags>
        static void run (const VoicePasses::MixCall& call) noexcept
        {
            // Locals, so the stores into the channels need not reload the call.
            const float* const voice = call.voice;
            const float* const pan = call.pan;
            const float* const volume = call.volume;
            float* const left = call.left;
            float* const right = call.right;
            const float gain = call.gain;
            const std::size_t n = call.count;
            // A channel the flags leave out is null: never offset.
            const auto at = [] (float* channel, unsigned has, std::size_t k) { return (flags & has) != 0 ? channel + k : nullptr; };
            std::size_t i = 0;
            for (; i + Floats::size <= n; i += Floats::size)
                step<flags> (Floats::load_unaligned (voice + i),
                             (flags & hasPan) != 0 ? Floats::load_unaligned (pan + i) : Floats (0.0f),
                             (flags & hasVolume) != 0 ? Floats::load_unaligned (volume + i) : Floats (1.0f),
                             at (left, hasLeft, i), at (right, hasRight, i), gain);
            for (; i < n; ++i)
                step<flags> (voice[i], (flags & hasPan) != 0 ? pan[i] : 0.0f, (flags & hasVolume) != 0 ? volume[i] : 1.0f,
                             at (left, hasLeft, i), at (right, hasRight, i), gain);
        }

        template <unsigned... flags>
        static constexpr std::array<VoicePasses::Mix, sizeof...(flags)> variantsOf (std::integer_sequence<unsigned, flags...>) noexcept
        {
            return { &run<flags>... };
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
