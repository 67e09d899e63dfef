#pragma once

// The body of the delay's ping-pong step, included only by the units that compile it for one
// instruction set each (PingPong.cpp, PingPongAvx2.cpp); in an anonymous namespace, so no code
// compiled for a wide set is ever shared with a unit built for a narrower one.

#include "engine/effects/PingPong.h"

#include <cstddef>

namespace
{
    template <bool blended>
    void crossTapsLoop (float* __restrict a, float* __restrict b, bool nearIsA, const float* __restrict stereo,
                        const float* __restrict feedback, float* in, float* out, float* __restrict toWrite, std::size_t count,
                        float dryGain, float wetGain) noexcept
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            const float x = in[i];
            const float w = (stereo[i] + 1.0f) * 0.5f;
            const float near = nearIsA ? a[i] : b[i];
            const float far = nearIsA ? b[i] : a[i];
            const float y = (near - far) * w + far;
            if constexpr (blended)
                in[i] = x * dryGain + y * wetGain;
            else
                out[i] = y;
            a[i] *= feedback[i];
            b[i] *= feedback[i];
            toWrite[i] = x + b[i];
        }
    }

    template <bool blended>
    void crossTapsStep (const PingPong::Step& step) noexcept
    {
        crossTapsLoop<blended> (step.a, step.b, step.nearIsA, step.stereo, step.feedback, step.in, step.out, step.toWrite,
                                step.count, step.dryGain, step.wetGain);
    }
}
