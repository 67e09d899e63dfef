#include "engine/vector/VectorKit.h"
#include "engine/vector/BiquadLanes.h"
#include "engine/vector/VectorKernels.h"
#include "engine/vector/WeightedSums.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Plain loops written so that the compiler vectorises them at -O2/-O3. The transcendental
// functions the blocks spend most time in (exp, sin, cos, tanh) run on polynomial or rational
// batch kernels (xsimd's for exp and cos, our own shorter ones for sin and tanh), several times the C
// library's speed; the others call the C library. pow stays there: xsimd's is slower, less
// accurate and wrong at 0 and infinity.
namespace VectorKit
{
    namespace
    {
        using Batch = VectorKernels::Batch;
        constexpr int batchSize = (int) Batch::size;

        using VectorKernels::mapBatches;

        // Two values side by side in double precision.
        using Pair = xsimd::make_sized_batch_t<double, 2>;
        static_assert (! std::is_void_v<Pair>, "the biquad needs a two-lane double batch");

        inline Pair pairOf (double first, double second) noexcept
        {
            alignas (16) const double values[2] { first, second };
            return Pair::load_aligned (values);
        }

        // Lane `index` in both lanes.
        template <std::size_t index>
        inline Pair lane (const Pair& pair) noexcept
        {
            return xsimd::swizzle (pair, xsimd::batch_constant<xsimd::batch<std::uint64_t, Pair::arch_type>, index, index>());
        }

        // Both lanes rounded to float, into two places.
        inline void storeRounded (const Pair& pair, float* first, float* second) noexcept
        {
#if defined(__SSE2__)
            const __m128 rounded = _mm_cvtpd_ps (pair);
            _mm_store_ss (first, rounded);
            _mm_store_ss (second, _mm_shuffle_ps (rounded, rounded, 1));
#else
            alignas (16) double values[2];
            pair.store_aligned (values);
            *first = (float) values[0];
            *second = (float) values[1];
#endif
        }

        inline double firstLane (const Pair& pair) noexcept
        {
            alignas (16) double values[2];
            pair.store_aligned (values);
            return values[0];
        }

        // Truncation is exact, so the batch form gives the C library's values once the sign of a
        // zero result is taken from the input.
        inline Batch truncated (const Batch& x) noexcept { return xsimd::copysign (xsimd::trunc (x), x); }
    }

    void exp (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return VectorKernels::exp (x); });
    }

    void sin (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return VectorKernels::sin (x); });
    }

    void cos (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return VectorKernels::cos (x); });
    }

    void cosOfCycles (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return VectorKernels::cosOfCycles (x); });
    }

    void tanh (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return VectorKernels::tanh (x); });
    }

    void trunc (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return truncated (x); });
    }

    void frac (float* dst, const float* src, int n) noexcept
    {
        mapBatches (dst, src, n, [] (const Batch& x) { return x - truncated (x); });
    }

    void init() noexcept {}

    void fill (float* dst, float value, int n) noexcept
    {
        // A positive 0 is all zero bytes: the C library's wide memset writes it in fewer steps.
        if (std::bit_cast<std::uint32_t> (value) == 0)
        {
            zero (dst, n);
            return;
        }
        // Four batches a step: the loop's own counting costs less than its stores.
        const Batch values (value);
        int i = 0;
        for (; i + 4 * batchSize <= n; i += 4 * batchSize)
            for (int k = 0; k < 4; ++k)
                values.store_unaligned (dst + i + k * batchSize);
        for (; i < n; ++i)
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

    bool scaleKeepingFinite (float* data, float first, float second, int n) noexcept
    {
        // A value is finite exactly when subtracting it from itself gives 0.
        const Batch scale (first), rescale (second);
        Batch::batch_bool_type faults (false);
        int i = 0;
        for (; i + batchSize <= n; i += batchSize)
        {
            const Batch y = Batch::load_unaligned (data + i) * scale * rescale;
            const auto finite = (y - y) == Batch (0.0f);
            faults = faults || ! finite;
            xsimd::select (finite, y, Batch (0.0f)).store_unaligned (data + i);
        }
        bool fault = xsimd::any (faults);
        for (; i < n; ++i)
        {
            data[i] = data[i] * first * second;
            if (! std::isfinite (data[i]))
            {
                data[i] = 0.0f;
                fault = true;
            }
        }
        return fault;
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
    ILVEX_UNARY_OP (ln, std::log (src[i]))
    ILVEX_UNARY_OP (log10, std::log10 (src[i]))
    ILVEX_UNARY_OP (atan, std::atan (src[i]))
    ILVEX_UNARY_OP (round, std::round (src[i]))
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
        // With a NaN in its first operand the batch max takes the second, so NaNs are passed
        // over here as by the scalar loop (the effects' silence checks run on every block).
        Batch peaks (0.0f);
        int i = 0;
        for (; i + batchSize <= n; i += batchSize)
            peaks = xsimd::max (xsimd::abs (Batch::load_unaligned (src + i)), peaks);

        alignas (64) float lanes[batchSize];
        peaks.store_aligned (lanes);
        float m = *std::max_element (lanes, lanes + batchSize);
        for (; i < n; ++i)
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

    bool isConstantZero (const float* src, int n) noexcept
    {
        if (n <= 0)
            return true;
        if (src[0] != 0.0f)
            return false;

        const Batch zero (0.0f);
        auto nonZero = zero != zero;
        int i = 0;
        for (; i + batchSize <= n; i += batchSize)
        {
            const auto x = Batch::load_unaligned (src + i);
            nonZero = nonZero | ((x != zero) & (x == x));
        }
        if (xsimd::any (nonZero))
            return false;
        for (; i < n; ++i)
            if (src[i] != 0.0f && src[i] == src[i])
                return false;
        return true;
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

#if defined(__SSE__) || defined(__x86_64__)
    // MXCSR: flush-to-zero (bit 15) and denormals-are-zero (bit 6).
    ScopedFlushToZero::ScopedFlushToZero() noexcept : previous (_mm_getcsr())
    {
        _mm_setcsr ((unsigned int) previous | 0x8040u);
    }

    ScopedFlushToZero::~ScopedFlushToZero()
    {
        _mm_setcsr ((unsigned int) previous);
    }
#elif defined(__aarch64__)
    // FPCR: flush-to-zero (bit 24).
    ScopedFlushToZero::ScopedFlushToZero() noexcept
    {
        asm volatile ("mrs %0, fpcr" : "=r"(previous));
        const unsigned long long flushing = previous | (1ull << 24);
        asm volatile ("msr fpcr, %0" : : "r"(flushing));
    }

    ScopedFlushToZero::~ScopedFlushToZero()
    {
        asm volatile ("msr fpcr, %0" : : "r"(previous));
    }
#else
    ScopedFlushToZero::ScopedFlushToZero() noexcept = default;
    ScopedFlushToZero::~ScopedFlushToZero() = default;
#endif

    void biquad (float* dst, const float* src, int n, const BiquadTaps& taps, BiquadState& state) noexcept
    {
        if (n <= 0)
            return;

        const double b0 = taps.b0, b1 = taps.b1, b2 = taps.b2, a1 = taps.a1, a2 = taps.a2;

        // The first two outputs still draw on the delay values the previous call left.
        const double x0 = src[0];
        const double y0 = b0 * x0 + state.s1;
        dst[0] = (float) y0;

        double s1 = 0.0, s2 = 0.0;
        if (n == 1)
        {
            s1 = b1 * x0 - a1 * y0 + state.s2;
            s2 = b2 * x0 - a2 * y0;
        }
        else
        {
            const double x1 = src[1];
            const double y1 = b0 * x1 + b1 * x0 - a1 * y0 + state.s2;
            dst[1] = (float) y1;

            // From there on the same section in direct form I, two samples a step: the second
            // is written in terms of the outputs before the first, so the recursion through
            // earlier outputs is one multiply and add per pair instead of two per sample. The
            // pair's two outputs are worked out side by side, each with the very operations
            // (and order) it would take alone:
            //   ya = ((ffA + 0 * ffA) - a2 * yOlder) - a1 * yPrevious
            //   yb = ((ffB - a1 * ffA) + c2 * yOlder) + c1 * yPrevious
            const double c1 = a1 * a1 - a2, c2 = a1 * a2;
            const Pair taps0 (b0), taps1 (b1), taps2 (b2);
            const Pair onFirst = pairOf (0.0, -a1), onOlder = pairOf (-a2, c2), onPrevious = pairOf (-a1, c1);
            double xPrevious = x1, xOlder = x0;
            Pair older (y0), previous (y1);
            int i = 2;
            for (; i + 1 < n; i += 2)
            {
                const double xa = src[i], xb = src[i + 1];
                const Pair feedForward = taps0 * pairOf (xa, xb) + taps1 * pairOf (xPrevious, xa) + taps2 * pairOf (xOlder, xPrevious);
                const Pair y = ((feedForward + onFirst * lane<0> (feedForward)) + onOlder * older) + onPrevious * previous;
                xOlder = xa;
                xPrevious = xb;
                older = lane<0> (y);
                previous = lane<1> (y);
                storeRounded (y, dst + i, dst + i + 1);
            }
            double yOlder = firstLane (older), yPrevious = firstLane (previous);

            if (i < n)
            {
                const double x = src[i];
                const double y = (b0 * x + b1 * xPrevious + b2 * xOlder - a2 * yOlder) - a1 * yPrevious;
                xOlder = xPrevious;
                xPrevious = x;
                yOlder = yPrevious;
                yPrevious = y;
                dst[i] = (float) y;
            }

            s1 = b1 * xPrevious - a1 * yPrevious + (b2 * xOlder - a2 * yOlder);
            s2 = b2 * xPrevious - a2 * yPrevious;
        }

        // About -600 dB: nothing audible is lost, and a decaying tail ends instead of
        // creeping towards the subnormal range.
        constexpr double silence = 1.0e-30;
        state.s1 = std::fabs (s1) < silence ? 0.0 : s1;
        state.s2 = std::fabs (s2) < silence ? 0.0 : s2;
    }

    void biquadTogether (const BiquadSection* sections, int count, int n) noexcept
    {
        if (n <= 0)
            return;
        BiquadLaneGroups<Pair::arch_type>::run (sections, count, n);
    }

    void chunkWeightedSums (const float* source, const float* addend, const double* wFirst, const double* wSecond,
                            int longest, int n, int every, WeightedSums* sums) noexcept
    {
#if defined(__SSE2__)
        chunkWeightedSumsFor<SumWidth::sse2> (source, addend, wFirst, wSecond, longest, n, every, sums);
#else
        chunkWeightedSumsFor<SumWidth::plain> (source, addend, wFirst, wSecond, longest, n, every, sums);
#endif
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
