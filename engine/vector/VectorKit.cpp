#include "VectorKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

// Plain loops written so that the compiler vectorises them at -O2/-O3. Transcendental
// functions call the C library, which keeps results identical to the scalar reference.
namespace VectorKit
{
    void init() noexcept {}

    void fill (float* dst, float value, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = value;
    }

    void zero (float* dst, int n) noexcept
    {
        if (n > 0)
            std::memset (dst, 0, sizeof (float) * (std::size_t) n);
    }

    void copy (float* dst, const float* src, int n) noexcept
    {
        if (n > 0 && dst != src)
            std::memmove (dst, src, sizeof (float) * (std::size_t) n);
    }

    void ramp (float* dst, float start, float slope, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = start + (float) i * slope;
    }

#define ILVEX_BINARY_OP(name, expr)                                                    \
    void name (float* dst, const float* a, const float* b, int n) noexcept              \
    {                                                                                   \
        for (int i = 0; i < n; ++i)                                                     \
            dst[i] = (expr);                                                            \
    }

    ILVEX_BINARY_OP (add, a[i] + b[i])
    ILVEX_BINARY_OP (subtract, a[i] - b[i])
    ILVEX_BINARY_OP (multiply, a[i] * b[i])
    ILVEX_BINARY_OP (divide, a[i] / b[i])
    ILVEX_BINARY_OP (minOf, std::min (a[i], b[i]))
    ILVEX_BINARY_OP (maxOf, std::max (a[i], b[i]))
    ILVEX_BINARY_OP (pow, std::pow (a[i], b[i]))
#undef ILVEX_BINARY_OP

#define ILVEX_CONSTANT_OP(name, expr)                                                  \
    void name (float* dst, const float* src, float c, int n) noexcept                   \
    {                                                                                   \
        for (int i = 0; i < n; ++i)                                                     \
            dst[i] = (expr);                                                            \
    }

    ILVEX_CONSTANT_OP (addConstant, src[i] + c)
    ILVEX_CONSTANT_OP (subtractConstant, src[i] - c)
    ILVEX_CONSTANT_OP (multiplyConstant, src[i] * c)
    ILVEX_CONSTANT_OP (divideConstant, src[i] / c)
    ILVEX_CONSTANT_OP (powConstant, std::pow (src[i], c))
#undef ILVEX_CONSTANT_OP

    void constantDivide (float* dst, float c, const float* src, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = c / src[i];
    }

    void constantSubtract (float* dst, float c, const float* src, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = c - src[i];
    }

    void multiplyAccumulate (float* dst, const float* a, const float* b, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] += a[i] * b[i];
    }

    void multiplyConstantAccumulate (float* dst, const float* a, float c, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] += a[i] * c;
    }

#define ILVEX_UNARY_OP(name, expr)                                                     \
    void name (float* dst, const float* src, int n) noexcept                            \
    {                                                                                   \
        for (int i = 0; i < n; ++i)                                                     \
            dst[i] = (expr);                                                            \
    }

    ILVEX_UNARY_OP (abs, std::fabs (src[i]))
    ILVEX_UNARY_OP (square, src[i] * src[i])
    ILVEX_UNARY_OP (sqrt, std::sqrt (src[i]))
    ILVEX_UNARY_OP (exp, std::exp (src[i]))
    ILVEX_UNARY_OP (ln, std::log (src[i]))
    ILVEX_UNARY_OP (log10, std::log10 (src[i]))
    ILVEX_UNARY_OP (sin, std::sin (src[i]))
    ILVEX_UNARY_OP (cos, std::cos (src[i]))
    ILVEX_UNARY_OP (tanh, std::tanh (src[i]))
    ILVEX_UNARY_OP (atan, std::atan (src[i]))
    ILVEX_UNARY_OP (trunc, std::trunc (src[i]))
    ILVEX_UNARY_OP (round, std::round (src[i]))
    ILVEX_UNARY_OP (frac, src[i] - std::trunc (src[i]))
#undef ILVEX_UNARY_OP

    float min (const float* src, int n) noexcept
    {
        if (n <= 0)
            return 0.0f;
        float m = src[0];
        for (int i = 1; i < n; ++i)
            m = std::min (m, src[i]);
        return m;
    }

    float max (const float* src, int n) noexcept
    {
        if (n <= 0)
            return 0.0f;
        float m = src[0];
        for (int i = 1; i < n; ++i)
            m = std::max (m, src[i]);
        return m;
    }

    float maxAbs (const float* src, int n) noexcept
    {
        float m = 0.0f;
        for (int i = 0; i < n; ++i)
            m = std::max (m, std::fabs (src[i]));
        return m;
    }

    float maxWithIndex (const float* src, int n, int& index) noexcept
    {
        index = 0;
        if (n <= 0)
            return 0.0f;
        float m = src[0];
        for (int i = 1; i < n; ++i)
        {
            if (src[i] > m)
            {
                m = src[i];
                index = i;
            }
        }
        return m;
    }

    void minMax (const float* src, int n, float& minimum, float& maximum) noexcept
    {
        minimum = min (src, n);
        maximum = max (src, n);
    }

    void clamp (float* dst, const float* src, float low, float high, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = std::max (std::min (src[i], high), low);
    }

    void thresholdLessThan (float* dst, const float* src, float level, float value, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = src[i] < level ? value : src[i];
    }

    void thresholdGreaterThan (float* dst, const float* src, float level, float value, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            dst[i] = src[i] > level ? value : src[i];
    }

    void flushDenormals (float* dst, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            if (std::fpclassify (dst[i]) == FP_SUBNORMAL)
                dst[i] = 0.0f;
    }

    void biquad (float* dst, const float* src, int n, const BiquadTaps& taps, BiquadState& state) noexcept
    {
        const double b0 = taps.b0, b1 = taps.b1, b2 = taps.b2, a1 = taps.a1, a2 = taps.a2;
        double s1 = state.s1, s2 = state.s2;
        constexpr float smallestNormal = std::numeric_limits<float>::min();

        for (int i = 0; i < n; ++i)
        {
            const double x = src[i];
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;

            const auto out = (float) y;
            dst[i] = std::fabs (out) < smallestNormal ? 0.0f : out;
        }

        // About -600 dB: nothing audible is lost, and a decaying tail ends instead of
        // creeping through the subnormal range.
        constexpr double silence = 1.0e-30;
        state.s1 = std::fabs (s1) < silence ? 0.0 : s1;
        state.s2 = std::fabs (s2) < silence ? 0.0 : s2;
    }

    float* allocateAligned (std::size_t count)
    {
        const std::size_t bytes = ((sizeof (float) * std::max<std::size_t> (count, 1) + 63) / 64) * 64;
        auto* p = static_cast<float*> (std::aligned_alloc (64, bytes));
        if (p == nullptr)
            throw std::bad_alloc();
        std::memset (p, 0, bytes);
        return p;
    }

    void releaseAligned (float* data) noexcept
    {
        std::free (data);
    }
}
