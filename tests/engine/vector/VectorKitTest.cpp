#include "engine/vector/VectorKit.h"
#include "engine/vector/VectorKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace
{
    using limits = std::numeric_limits<float>;

    // Zero of both signs, ordinary, tiny, huge, subnormal and non-finite values.
    const std::vector<float> edgeValues { 0.0f,         -0.0f,         1.0f,         -1.0f,        0.5f,
                                          -2.5f,        1.0e-3f,       123.456f,     -1.0e4f,      88.5f,
                                          -104.0f,      1.0e30f,       -1.0e30f,     limits::max(), -limits::max(),
                                          limits::min(), 1.0e-40f,     -1.0e-40f,    limits::denorm_min(),
                                          limits::infinity(), -limits::infinity(), limits::quiet_NaN() };

    std::vector<float> uniform (std::size_t n, float low, float high, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (low, high);
        std::vector<float> v (n);
        for (auto& x : v)
            x = dist (rng);
        return v;
    }

    // Same value, or both NaN.
    bool same (float a, float b)
    {
        return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (float)) == 0 || (a == b && a != 0.0f);
    }

    std::int64_t ulpDistance (float a, float b)
    {
        auto ordered = [] (float x)
        {
            std::int32_t i;
            std::memcpy (&i, &x, sizeof i);
            return i < 0 ? (std::int64_t) std::numeric_limits<std::int32_t>::min() - i : (std::int64_t) i;
        };
        return std::abs (ordered (a) - ordered (b));
    }

    // Within `ulps` of the C library, or 2^-24 absolute where a result crosses zero; a result
    // the C library gives as subnormal may come out as 0. 0 ulps asks for the same value.
    bool withinUlps (float actual, float expected, int ulps)
    {
        if (same (actual, expected))
            return true;
        if (ulps == 0 || std::isnan (actual) || std::isnan (expected) || std::isinf (actual) || std::isinf (expected))
            return false;
        if (std::fpclassify (expected) == FP_SUBNORMAL && actual == 0.0f)
            return true;
        return ulpDistance (actual, expected) <= ulps || std::abs (actual - expected) <= 0x1p-24f;
    }

    // Every element against `reference`, in a separate output and in place. Finite inputs of
    // magnitude `accurateBelow` and above need only give a value within -1..1.
    template <typename Kit, typename Reference>
    void checkUnary (const char* name, const std::vector<float>& input, Kit kit, Reference reference, int ulps,
                     float accurateBelow = limits::infinity())
    {
        SCOPED_TRACE (name);
        std::vector<float> out (input.size());
        kit (out.data(), input.data(), (int) input.size());
        auto inPlace = input;
        kit (inPlace.data(), inPlace.data(), (int) inPlace.size());

        for (std::size_t i = 0; i < input.size(); ++i)
        {
            if (std::isfinite (input[i]) && std::abs (input[i]) >= accurateBelow)
                ASSERT_LE (std::abs (out[i]), 1.0f) << "x = " << input[i];
            else
                ASSERT_TRUE (withinUlps (out[i], reference (input[i]), ulps))
                    << "x = " << input[i] << ": " << out[i] << ", expected " << reference (input[i]);
            ASSERT_TRUE (same (inPlace[i], out[i])) << "in place, x = " << input[i];
        }
    }

    std::vector<float> withEdges (std::vector<float> values)
    {
        values.insert (values.end(), edgeValues.begin(), edgeValues.end());
        return values;
    }
}

TEST (VectorKit, ElementwiseFunctionsMatchTheScalarReference)
{
    using Kit = void (*) (float*, const float*, int) noexcept;
    struct Case
    {
        const char* name;
        Kit kit;
        float (*reference) (float);
        int ulps;
        float low, high; // range of the random part of the input
        float accurateBelow = limits::infinity();
    };
    const Case cases[] = {
        { "abs", VectorKit::abs, [] (float x) { return std::fabs (x); }, 0, -1e6f, 1e6f },
        { "square", VectorKit::square, [] (float x) { return x * x; }, 0, -1e20f, 1e20f },
        { "sqrt", VectorKit::sqrt, [] (float x) { return std::sqrt (x); }, 0, -1.0f, 1e6f },
        { "ln", VectorKit::ln, [] (float x) { return std::log (x); }, 0, -1.0f, 1e6f },
        { "log10", VectorKit::log10, [] (float x) { return std::log10 (x); }, 0, -1.0f, 1e6f },
        { "atan", VectorKit::atan, [] (float x) { return std::atan (x); }, 0, -100.0f, 100.0f },
        { "trunc", VectorKit::trunc, [] (float x) { return std::trunc (x); }, 0, -100.0f, 100.0f },
        { "round", VectorKit::round, [] (float x) { return std::round (x); }, 0, -100.0f, 100.0f },
        { "frac", VectorKit::frac, [] (float x) { return x - std::trunc (x); }, 0, -100.0f, 100.0f },
        { "exp", VectorKit::exp, [] (float x) { return std::exp (x); }, 2, -90.0f, 88.0f },
        { "exp near overflow", VectorKit::exp, [] (float x) { return std::exp (x); }, 3, 88.0f, 89.0f },
        // sin reduces its argument by pi in float arithmetic: exact enough up to 2.5e4, and never
        // outside -1..1 beyond.
        { "sin", VectorKit::sin, [] (float x) { return std::sin (x); }, 2, -2.5e4f, 2.5e4f, 2.5e4f },
        { "cos", VectorKit::cos, [] (float x) { return std::cos (x); }, 2, -1e4f, 1e4f },
        { "sin near zero", VectorKit::sin, [] (float x) { return std::sin (x); }, 2, -7.0f, 7.0f, 2.5e4f },
        { "cos near zero", VectorKit::cos, [] (float x) { return std::cos (x); }, 2, -7.0f, 7.0f },
        // tanh is a rational function: within 9 float steps near 1 (5.2e-7), 3 below 0.01 (4 at
        // the edge values).
        { "tanh", VectorKit::tanh, [] (float x) { return std::tanh (x); }, 9, -12.0f, 12.0f },
        { "tanh small", VectorKit::tanh, [] (float x) { return std::tanh (x); }, 4, -0.01f, 0.01f },
    };

    unsigned seed = 1;
    for (const auto& c : cases)
        checkUnary (c.name, withEdges (uniform (20000, c.low, c.high, seed++)), c.kit, c.reference, c.ulps, c.accurateBelow);
}

TEST (VectorKit, ResultsDoNotDependOnPositionInTheBuffer)
{
    // A value at the ragged end of a buffer goes through the same kernel as one in the middle.
    const auto values = uniform (4099, -20.0f, 20.0f, 9);
    for (auto kit : { VectorKit::exp, VectorKit::sin, VectorKit::cos, VectorKit::cosOfCycles, VectorKit::tanh })
    {
        std::vector<float> whole (values.size());
        kit (whole.data(), values.data(), (int) values.size());
        for (int n : { 1, 2, 3, 5, 7 })
            for (std::size_t start = 0; start + (std::size_t) n <= values.size(); start += 611)
            {
                std::vector<float> piece (n);
                kit (piece.data(), values.data() + start, n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (piece[i], whole[start + i]);
            }
    }
}

TEST (VectorKit, BinaryAndConstantOperationsMatchTheScalarReference)
{
    using Binary = void (*) (float*, const float*, const float*, int) noexcept;
    struct BinaryCase
    {
        const char* name;
        Binary kit;
        float (*reference) (float, float);
    };
    const BinaryCase binaries[] = {
        { "add", VectorKit::add, [] (float a, float b) { return a + b; } },
        { "subtract", VectorKit::subtract, [] (float a, float b) { return a - b; } },
        { "multiply", VectorKit::multiply, [] (float a, float b) { return a * b; } },
        { "divide", VectorKit::divide, [] (float a, float b) { return a / b; } },
        { "minOf", VectorKit::minOf, [] (float a, float b) { return std::min (a, b); } },
        { "maxOf", VectorKit::maxOf, [] (float a, float b) { return std::max (a, b); } },
        { "pow", VectorKit::pow, [] (float a, float b) { return std::pow (a, b); } },
    };

    // Every pair of edge values, plus random pairs.
    std::vector<float> a, b;
    for (float x : edgeValues)
        for (float y : edgeValues)
        {
            a.push_back (x);
            b.push_back (y);
        }
    const auto ra = uniform (5000, -50.0f, 50.0f, 3), rb = uniform (5000, -4.0f, 4.0f, 4);
    a.insert (a.end(), ra.begin(), ra.end());
    b.insert (b.end(), rb.begin(), rb.end());
    const int n = (int) a.size();

    for (const auto& c : binaries)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> out (a.size());
        c.kit (out.data(), a.data(), b.data(), n);
        auto intoA = a, intoB = b;
        c.kit (intoA.data(), intoA.data(), b.data(), n);
        c.kit (intoB.data(), a.data(), intoB.data(), n);
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_TRUE (same (out[i], c.reference (a[i], b[i]))) << a[i] << ", " << b[i] << " gave " << out[i];
            ASSERT_TRUE (same (intoA[i], out[i]) && same (intoB[i], out[i])) << a[i] << ", " << b[i];
        }
    }

    using WithConstant = void (*) (float*, const float*, float, int) noexcept;
    struct ConstantCase
    {
        const char* name;
        WithConstant kit;
        float (*reference) (float, float);
    };
    const ConstantCase constants[] = {
        { "addConstant", VectorKit::addConstant, [] (float x, float c) { return x + c; } },
        { "subtractConstant", VectorKit::subtractConstant, [] (float x, float c) { return x - c; } },
        { "multiplyConstant", VectorKit::multiplyConstant, [] (float x, float c) { return x * c; } },
        { "divideConstant", VectorKit::divideConstant, [] (float x, float c) { return x / c; } },
        { "powConstant", VectorKit::powConstant, [] (float x, float c) { return std::pow (x, c); } },
        { "constantDivide", [] (float* d, const float* s, float c, int count) noexcept { VectorKit::constantDivide (d, c, s, count); },
          [] (float x, float c) { return c / x; } },
        { "constantSubtract",
          [] (float* d, const float* s, float c, int count) noexcept { VectorKit::constantSubtract (d, c, s, count); },
          [] (float x, float c) { return c - x; } },
    };

    const auto input = withEdges (uniform (300, -50.0f, 50.0f, 5));
    for (const auto& c : constants)
        for (float constant : edgeValues)
        {
            SCOPED_TRACE (testing::Message() << c.name << " with " << constant);
            std::vector<float> out (input.size());
            c.kit (out.data(), input.data(), constant, (int) input.size());
            auto inPlace = input;
            c.kit (inPlace.data(), inPlace.data(), constant, (int) inPlace.size());
            for (std::size_t i = 0; i < input.size(); ++i)
            {
                ASSERT_TRUE (same (out[i], c.reference (input[i], constant))) << input[i] << " gave " << out[i];
                ASSERT_TRUE (same (inPlace[i], out[i]));
            }
        }
}

TEST (VectorKit, AccumulateFillRampAndCopy)
{
    const auto a = uniform (333, -3.0f, 3.0f, 6), b = uniform (333, -3.0f, 3.0f, 7);
    const int n = (int) a.size();

    auto acc = uniform (333, -1.0f, 1.0f, 8);
    auto accConstant = acc;
    const auto start = acc;
    VectorKit::multiplyAccumulate (acc.data(), a.data(), b.data(), n);
    VectorKit::multiplyConstantAccumulate (accConstant.data(), a.data(), -0.75f, n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (acc[i], start[i] + a[i] * b[i]);
        ASSERT_EQ (accConstant[i], start[i] + a[i] * -0.75f);
    }

    // dst += dst * b, element by element.
    auto self = a;
    VectorKit::multiplyAccumulate (self.data(), self.data(), b.data(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (self[i], a[i] + a[i] * b[i]);

    std::vector<float> buffer (n, 7.0f);
    VectorKit::fill (buffer.data(), -2.5f, n - 1);
    EXPECT_EQ (buffer[n - 2], -2.5f);
    EXPECT_EQ (buffer[n - 1], 7.0f);
    VectorKit::zero (buffer.data(), n);
    for (float x : buffer)
        ASSERT_EQ (x, 0.0f);

    VectorKit::ramp (buffer.data(), 1.0f, 0.25f, n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (buffer[i], 1.0f + (float) i * 0.25f);

    // Overlapping copies move the data as memmove does.
    std::vector<float> shifted (a);
    VectorKit::copy (shifted.data() + 1, shifted.data(), n - 1);
    for (int i = 1; i < n; ++i)
        ASSERT_EQ (shifted[i], a[i - 1]);

    // Nothing happens for empty or negative counts.
    auto untouched = a;
    VectorKit::fill (untouched.data(), 1.0f, 0);
    VectorKit::zero (untouched.data(), -4);
    VectorKit::copy (untouched.data(), b.data(), -1);
    VectorKit::exp (untouched.data(), untouched.data(), 0);
    EXPECT_EQ (untouched, a);
}

TEST (VectorKit, ReductionsClampAndThresholds)
{
    const std::vector<float> v { 3.0f, -7.0f, 9.0f, 9.0f, -9.5f, 0.0f, 1.0e-40f };
    const int n = (int) v.size();
    EXPECT_EQ (VectorKit::min (v.data(), n), -9.5f);
    EXPECT_EQ (VectorKit::max (v.data(), n), 9.0f);
    EXPECT_EQ (VectorKit::maxAbs (v.data(), n), 9.5f);
    int index = -1;
    EXPECT_EQ (VectorKit::maxWithIndex (v.data(), n, index), 9.0f);
    EXPECT_EQ (index, 2); // the first of two equal maxima
    float low = 0.0f, high = 0.0f;
    VectorKit::minMax (v.data(), n, low, high);
    EXPECT_EQ (low, -9.5f);
    EXPECT_EQ (high, 9.0f);

    const std::vector<float> negative { -3.0f, -1.0f, -2.0f };
    EXPECT_EQ (VectorKit::max (negative.data(), 3), -1.0f);
    EXPECT_EQ (VectorKit::maxWithIndex (negative.data(), 3, index), -1.0f);
    EXPECT_EQ (index, 1);

    for (int empty : { 0, -3 })
    {
        index = 5;
        EXPECT_EQ (VectorKit::min (v.data(), empty), 0.0f);
        EXPECT_EQ (VectorKit::max (v.data(), empty), 0.0f);
        EXPECT_EQ (VectorKit::maxAbs (v.data(), empty), 0.0f);
        EXPECT_EQ (VectorKit::maxWithIndex (v.data(), empty, index), 0.0f);
        EXPECT_EQ (index, 0);
    }

    std::vector<float> out (v.size());
    VectorKit::clamp (out.data(), v.data(), -1.0f, 5.0f, n);
    EXPECT_EQ (out, (std::vector<float> { 3.0f, -1.0f, 5.0f, 5.0f, -1.0f, 0.0f, 1.0e-40f }));
    VectorKit::clamp (out.data(), v.data(), 2.0f, 1.0f, n); // low above high: everything at low
    for (float x : out)
        ASSERT_EQ (x, 2.0f);

    VectorKit::thresholdLessThan (out.data(), v.data(), 0.0f, -0.5f, n);
    EXPECT_EQ (out, (std::vector<float> { 3.0f, -0.5f, 9.0f, 9.0f, -0.5f, 0.0f, 1.0e-40f }));
    VectorKit::thresholdGreaterThan (out.data(), v.data(), 3.0f, 4.0f, n);
    EXPECT_EQ (out, (std::vector<float> { 3.0f, -7.0f, 4.0f, 4.0f, -9.5f, 0.0f, 1.0e-40f }));
}

TEST (VectorKit, ScaleKeepingFiniteZeroesEveryFaultWhereverItLies)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float fault;
        float first, second;
    };
    // A fault in the input, or a finite value a factor carries past the float range (one at a
    // time: the factors are not multiplied together first).
    const Case cases[] = { { "NaN", nan, 0.5f, 1.0f },
                           { "infinity", inf, 0.5f, 0.25f },
                           { "minus infinity", -inf, 0.5f, 1.0f },
                           { "first overflows", 3.0e38f, 4.0f, 0.25f },
                           { "second overflows", 3.0e38f, 1.0f, 3.0f },
                           { "none", 0.25f, 0.5f, 3.0f } };
    for (const auto& c : cases)
        for (const int n : { 1, 3, 8, 13 })
            for (int at = 0; at < n; ++at)
            {
                std::vector<float> data ((std::size_t) n + 1, 1.5f);
                data[(std::size_t) at] = c.fault;
                const float scaled = c.fault * c.first * c.second;
                const bool faulty = ! std::isfinite (scaled);
                ASSERT_EQ (VectorKit::scaleKeepingFinite (data.data(), c.first, c.second, n), faulty)
                    << c.name << " at " << at << " of " << n;
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (data[(std::size_t) i], i == at ? (faulty ? 0.0f : scaled) : 1.5f * c.first * c.second)
                        << c.name << " at " << at << " of " << n << ", sample " << i;
                ASSERT_EQ (data[(std::size_t) n], 1.5f); // nothing written past the end
            }
}

// isConstantZero answers what minMax would say of a buffer starting at 0 (NaNs passed over), for
// a value off zero in a batch or in the tail.
TEST (VectorKit, IsConstantZeroAgreesWithMinMax)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : { 1, 16, 37 })
        for (int at = 0; at < n; ++at)
            for (float value : { 0.0f, -0.0f, nan, 1.0e-30f, -2.0f })
            {
                std::vector<float> v ((std::size_t) n, 0.0f);
                v[(std::size_t) at] = value;
                float low = 0.0f, high = 0.0f;
                VectorKit::minMax (v.data(), n, low, high);
                const bool expected = v[0] == 0.0f && low == high;
                EXPECT_EQ (VectorKit::isConstantZero (v.data(), n), expected) << n << ", " << value << " at " << at;
            }
    EXPECT_TRUE (VectorKit::isConstantZero (nullptr, 0));
}

// Against the exact cosine of each float (its whole cycles taken off in double precision, which
// is exact): a dense sweep of two cycles and the same fractions far out, where 2 pi x rounded in
// float would be off by far more. Whole, half and quarter cycles come out exact.
TEST (VectorKit, CosOfCyclesIsWithinEightTenthsOfAMillionthAtAnyDepth)
{
    std::vector<float> x;
    constexpr int steps = 1 << 20;
    for (float offset : { 0.0f, 3.0f, -17.0f, 1000.0f, -65536.0f, 3.0e6f })
        for (int i = -steps; i <= steps; i += offset == 0.0f ? 1 : 61)
            x.push_back (offset + (float) i / steps);
    const std::size_t swept = x.size();
    for (float exact : { 0.0f, 0.25f, 0.5f, 0.75f, -1.25f, 40.5f, 0x1p22f + 0.5f, 0x1p23f + 1.0f, 1.0e30f, limits::max() })
    {
        x.push_back (exact);
        x.push_back (-exact);
    }

    std::vector<float> y (x.size());
    VectorKit::cosOfCycles (y.data(), x.data(), (int) x.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double cycles = (double) x[i];
        const double exact = std::cos (2.0 * std::numbers::pi * (cycles - std::nearbyint (cycles)));
        worst = std::max (worst, std::abs (y[i] - exact));
        ASSERT_LE (std::abs (y[i]), 1.0f) << "x = " << x[i];
        if (i >= swept)
        {
            ASSERT_EQ (y[i], std::round (exact)) << "x = " << x[i];
        }
    }
    // The polynomial's degree 7 gives 8.08e-7 at worst over every float distance from a whole cycle.
    EXPECT_LE (worst, 8.1e-7);

    const float nonFinite[] = { limits::infinity(), -limits::infinity(), limits::quiet_NaN() };
    float out[3];
    VectorKit::cosOfCycles (out, nonFinite, 3);
    for (float value : out)
        EXPECT_TRUE (std::isnan (value));
}

// The waveshaper's sine in half cycles against the exact sine of each float (whole half cycles
// taken off in double, exactly): every float in [1/4, 1/2] (where the polynomial's error peaks),
// a dense sweep of two cycles, the same fractions far out, and the values that must come out
// exact. The error measured is 7.4e-7, the polynomial's own; the round is kept under 7.5e-7.
TEST (VectorKernels, SinOfHalfCyclesIsWithinThreeQuartersOfAMillionthAtAnyDepth)
{
    using VectorKernels::Batch;
    std::vector<float> x;
    for (float f = 0.25f; f <= 0.5f; f = std::nextafter (f, 1.0f))
        x.push_back (f);
    constexpr int steps = 1 << 20;
    for (float offset : { 0.0f, 3.0f, -17.0f, 1000.0f, -65536.0f, 3.0e6f })
        for (int i = -2 * steps; i <= 2 * steps; i += offset == 0.0f ? 1 : 61)
            x.push_back (offset + (float) i / steps);
    x.resize ((x.size() + VectorKernels::batchSize - 1) / VectorKernels::batchSize * VectorKernels::batchSize, 0.0f);

    double worst = 0.0;
    alignas (64) float y[VectorKernels::batchSize];
    for (std::size_t i = 0; i < x.size(); i += VectorKernels::batchSize)
    {
        VectorKernels::sinOfHalfCycles (Batch::load_unaligned (x.data() + i)).store_aligned (y);
        for (std::size_t l = 0; l < VectorKernels::batchSize; ++l)
        {
            const double h = (double) x[i + l];
            const double whole = std::nearbyint (h);
            const double exact = std::sin (std::numbers::pi * (h - whole)) * (std::fmod (whole, 2.0) == 0.0 ? 1.0 : -1.0);
            worst = std::max (worst, std::abs (y[l] - exact));
            ASSERT_LE (std::abs (y[l]), 1.0f) << "h = " << x[i + l];
        }
    }
    EXPECT_LE (worst, 7.5e-7);

    const auto lane = [] (float h) { return VectorKernels::firstLane (VectorKernels::sinOfHalfCycles (Batch (h))); };
    for (float whole : { 0.0f, 1.0f, -1.0f, 2.0f, 41.0f, -1000.0f, 0x1p23f - 1.0f, 0x1p23f + 2.0f, 3.0e9f, 1.0e30f, limits::max() })
    {
        ASSERT_EQ (lane (whole), 0.0f) << whole;
        ASSERT_EQ (lane (-whole), 0.0f) << whole;
    }
    // Half cycles alternate in sign however far out they lie.
    EXPECT_GT (lane (0.5f), 0.999999f);
    EXPECT_LT (lane (1.5f), -0.999999f);
    EXPECT_EQ (lane (-0.5f), -lane (0.5f));
    EXPECT_EQ (lane (0x1p22f + 0.5f), lane (0.5f));
    EXPECT_EQ (lane (0x1p22f + 1.5f), lane (1.5f));
    for (float nonFinite : { limits::infinity(), -limits::infinity(), limits::quiet_NaN() })
        EXPECT_TRUE (std::isnan (lane (nonFinite)));
}

// tanh against the exact tanh of each float over a dense sweep of both signs, out past where the
// limit holds it (measured worst: 5.19e-7, at 7.58), never above 1, odd.
TEST (VectorKernels, TanhIsWithinAboutHalfAMillionthEverywhere)
{
    using VectorKernels::Batch;
    std::vector<float> x;
    constexpr int steps = 1 << 16;
    for (int i = -12 * steps; i <= 12 * steps; ++i)
        x.push_back ((float) i / steps);
    for (float far : { 1.0e4f, 1.0e30f, limits::max(), limits::infinity() })
    {
        x.push_back (far);
        x.push_back (-far);
    }
    x.resize ((x.size() + VectorKernels::batchSize - 1) / VectorKernels::batchSize * VectorKernels::batchSize, 0.0f);

    double worst = 0.0;
    alignas (64) float y[VectorKernels::batchSize], negated[VectorKernels::batchSize];
    for (std::size_t i = 0; i < x.size(); i += VectorKernels::batchSize)
    {
        const auto batch = Batch::load_unaligned (x.data() + i);
        VectorKernels::tanh (batch).store_aligned (y);
        VectorKernels::tanh (-batch).store_aligned (negated);
        for (std::size_t l = 0; l < VectorKernels::batchSize; ++l)
        {
            worst = std::max (worst, std::abs (y[l] - std::tanh ((double) x[i + l])));
            ASSERT_LE (std::abs (y[l]), 1.0f) << "x = " << x[i + l];
            ASSERT_EQ (negated[l], -y[l]) << "x = " << x[i + l];
        }
    }
    EXPECT_LE (worst, 5.2e-7);
    EXPECT_TRUE (std::isnan (VectorKernels::firstLane (VectorKernels::tanh (Batch (limits::quiet_NaN())))));
}

// The cosine's whole-cycle reduction: on SSE2 an integer conversion stands in for the rounding
// instruction, which must not change a single result, around 2^23 and 2^31 included.
TEST (VectorKernels, NearestWholeRoundsAsTheCLibraryDoes)
{
    std::vector<float> x { 0.0f, -0.0f, 0.5f, 1.5f, 2.5f, -2.5f, 0.49999997f, 0x1p23f - 0.5f, 0x1p23f - 1.5f, 0x1p23f,
                           0x1p23f + 2.0f, 0x1p31f - 128.0f, 0x1p31f, 3.0e9f, 1.0e30f, limits::max(), limits::denorm_min(),
                           limits::infinity(), limits::quiet_NaN() };
    std::mt19937 random (7);
    std::uniform_real_distribution<float> spread (-40.0f, 40.0f);
    for (int i = 0; i < 1000; ++i)
        x.push_back (std::ldexp (spread (random), (int) (random() % 30)));
    for (std::size_t i = 0, n = x.size(); i < n; ++i)
        x.push_back (-x[i]);
    x.resize ((x.size() + VectorKernels::batchSize - 1) / VectorKernels::batchSize * VectorKernels::batchSize, 0.0f);

    for (std::size_t i = 0; i < x.size(); i += VectorKernels::batchSize)
    {
        alignas (64) float whole[VectorKernels::batchSize];
        VectorKernels::nearestWhole (VectorKernels::Batch::load_unaligned (x.data() + i)).store_aligned (whole);
        for (std::size_t l = 0; l < VectorKernels::batchSize; ++l)
        {
            const float expected = std::nearbyint (x[i + l]);
            if (std::isnan (expected))
                ASSERT_TRUE (std::isnan (whole[l]));
            else
                ASSERT_EQ (whole[l], expected) << "x = " << x[i + l];
        }
    }
}

// exp2 and the note frequency built on it: within 1e-7 and 1.5e-7 of the exact value over their
// whole range, exact where the result is a power of two (times 440 Hz), the ends of the float
// range and of the note range handled, NaN kept.
TEST (VectorKernels, Exp2AndNoteFrequencyStayWithinAFewTenthsOfAMillionth)
{
    using VectorKernels::Batch;
    const auto lane = [] (auto kernel, float x) { return VectorKernels::firstLane (kernel (Batch (x))); };
    const auto exp2 = [] (const Batch& x) { return VectorKernels::exp2 (x); };
    const auto noteHz = [] (const Batch& x) { return VectorKernels::frequencyOfNote (x); };

    struct Sweep
    {
        const char* name;
        float low, high;
        Batch (*kernel) (const Batch&);
        long double (*exact) (long double);
        double tolerance;
    };
    const auto exact2 = [] (long double x) { return std::exp2 (x); };
    const auto exactHz = [] (long double note) { return 440.0L * std::exp2 ((note - 69.0L) / 12.0L); };
    const Sweep sweeps[] = {
        { "exp2", -126.0f, 127.99f, exp2, exact2, 1.0e-7 },
        { "note", -1500.0f, 1499.0f, noteHz, exactHz, 1.5e-7 },
        { "played note", -24.0f, 160.0f, noteHz, exactHz, 1.5e-7 },
    };
    for (const auto& sweep : sweeps)
    {
        const auto x = uniform (1 << 20, sweep.low, sweep.high, 21);
        double worst = 0.0;
        alignas (64) float y[VectorKernels::batchSize];
        for (std::size_t i = 0; i + VectorKernels::batchSize <= x.size(); i += VectorKernels::batchSize)
        {
            sweep.kernel (Batch::load_unaligned (x.data() + i)).store_aligned (y);
            for (std::size_t j = 0; j < VectorKernels::batchSize; ++j)
                worst = std::max (worst, (double) std::abs ((long double) y[j] / sweep.exact (x[i + j]) - 1.0L));
        }
        EXPECT_LE (worst, sweep.tolerance) << sweep.name;
    }

    for (int k = -149; k <= 127; ++k)
        ASSERT_EQ (lane (exp2, (float) k), std::ldexp (1.0f, k)) << k;
    for (int octave = -10; octave <= 10; ++octave)
        ASSERT_EQ (lane (noteHz, 69.0f + 12.0f * (float) octave), std::ldexp (440.0f, octave)) << octave;

    EXPECT_EQ (lane (exp2, 128.0f), limits::infinity());
    EXPECT_EQ (lane (exp2, 1.0e30f), limits::infinity());
    EXPECT_EQ (lane (exp2, -151.0f), 0.0f);
    EXPECT_EQ (lane (exp2, -limits::infinity()), 0.0f);
    EXPECT_TRUE (std::isnan (lane (exp2, limits::quiet_NaN())));
    // Notes beyond the range are limited to it; no note overflows.
    EXPECT_EQ (lane (noteHz, 1.0e9f), lane (noteHz, 1499.0f));
    EXPECT_TRUE (std::isfinite (lane (noteHz, 1499.0f)));
    EXPECT_EQ (lane (noteHz, -limits::infinity()), lane (noteHz, -1500.0f));
    EXPECT_GT (lane (noteHz, -1500.0f), 0.0f);
    EXPECT_TRUE (std::isnan (lane (noteHz, limits::quiet_NaN())));
}

// The silence check stops early: a single sample at the level, in a batch or in the tail, on
// either sign, must still be found, and NaNs count as silence as maxAbs treats them.
TEST (VectorKernels, AnyAbsAtLeastFindsOneSampleAnywhere)
{
    constexpr float level = 1.0e-6f;
    for (std::size_t n : { 1u, 16u, 37u })
        for (std::size_t at = 0; at < n; ++at)
            for (float loud : { level, -level, 2.0f })
            {
                std::vector<float> v (n, 0.5f * level);
                v[0] = std::numeric_limits<float>::quiet_NaN();
                EXPECT_FALSE (VectorKernels::anyAbsAtLeast (v.data(), n, level)) << n;
                v[at] = loud;
                EXPECT_TRUE (VectorKernels::anyAbsAtLeast (v.data(), n, level)) << n << ", at " << at;
            }
    EXPECT_FALSE (VectorKernels::anyAbsAtLeast (nullptr, 0, level));
}

// Inside the scope a result that would be subnormal is zero, and so is a subnormal operand;
// afterwards the thread computes with subnormals again.
TEST (VectorKit, FlushToZeroHoldsForItsScopeOnly)
{
    volatile float tiny = limits::min();
    volatile float half = 0.5f;
    volatile float subnormal = limits::denorm_min();
    {
        const VectorKit::ScopedFlushToZero flushToZero;
        EXPECT_EQ (tiny * half, 0.0f);
        EXPECT_EQ (subnormal + 0.0f, 0.0f);
    }
    EXPECT_EQ (std::fpclassify (tiny * half), FP_SUBNORMAL);
}

TEST (VectorKit, AlignedStorage)
{
    for (std::size_t count : { 0u, 1u, 17u, 4096u })
    {
        float* p = VectorKit::allocateAligned (count);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 64, 0u);
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ (p[i], 0.0f);
        VectorKit::releaseAligned (p);
    }
    VectorKit::releaseAligned (nullptr);
}

namespace
{
    // The transposed direct form II in double, one sample at a time: its two delay values
    // are what a section hands from one set of taps to the next.
    struct ReferenceSection
    {
        double s1 = 0.0, s2 = 0.0;

        float step (const VectorKit::BiquadTaps& t, float input)
        {
            const double x = input;
            const double y = t.b0 * x + s1;
            s1 = t.b1 * x - t.a1 * y + s2;
            s2 = t.b2 * x - t.a2 * y;
            return (float) y;
        }
    };
}

TEST (VectorKit, BiquadMatchesAScalarReferenceAcrossCallsAndTapChanges)
{
    const VectorKit::BiquadTaps tapSets[] = {
        { 0.0046f, 0.0092f, 0.0046f, -1.8614f, 0.8798f }, // low-pass
        { 0.9f, -1.8f, 0.9f, -1.79f, 0.81f },             // high-pass
        { 0.3f, 0.0f, -0.3f, -0.2f, 0.4f },               // band-pass
        { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },                 // pass-through
    };
    const auto input = uniform (6000, -1.0f, 1.0f, 12);

    std::mt19937 rng (2);
    for (int round = 0; round < 30; ++round)
    {
        VectorKit::BiquadState state;
        ReferenceSection reference;
        std::vector<float> output (input.size());
        std::size_t start = 0;
        std::uniform_int_distribution<int> lengths (0, 300);
        std::uniform_int_distribution<int> pick (0, 3);

        // Calls of every length including 0, 1 and 2, each with possibly new taps; the delay
        // values carry over whatever the taps.
        while (start < input.size())
        {
            const auto n = std::min<std::size_t> ((std::size_t) lengths (rng), input.size() - start);
            const auto& taps = tapSets[pick (rng)];
            const bool inPlace = (round % 2) == 1;
            if (inPlace)
            {
                std::copy (input.begin() + (long) start, input.begin() + (long) (start + n), output.begin() + (long) start);
                VectorKit::biquad (output.data() + start, output.data() + start, (int) n, taps, state);
            }
            else
            {
                VectorKit::biquad (output.data() + start, input.data() + start, (int) n, taps, state);
            }

            for (std::size_t i = start; i < start + n; ++i)
            {
                const float expected = reference.step (taps, input[i]);
                ASSERT_NEAR (output[i], expected, 1e-5f * std::max (1.0f, std::abs (expected)))
                    << "round " << round << " at " << i;
            }
            start += n;
        }
    }
}

TEST (VectorKit, BiquadNeverEmitsSubnormalsUnderFlushToZero)
{
    // A slowly decaying resonance, started at a level whose tail crosses the subnormal range.
    const VectorKit::BiquadTaps ringing { 1.0f, 0.0f, 0.0f, -1.99f, 0.9901f };
    VectorKit::BiquadState state;
    std::vector<float> data (200000, 0.0f);
    data[0] = 1.0e-20f;
    data[5] = limits::denorm_min();
    const VectorKit::ScopedFlushToZero flushToZero;
    for (std::size_t start = 0; start < data.size(); start += 1000)
        VectorKit::biquad (data.data() + start, data.data() + start, 1000, ringing, state);

    for (float x : data)
        ASSERT_NE (std::fpclassify (x), FP_SUBNORMAL);
    EXPECT_EQ (state.s1, 0.0);
    EXPECT_EQ (state.s2, 0.0);
}
