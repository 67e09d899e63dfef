#pragma once

#include <cstdint>

// The engine's own random generator: one per kernel, seedable so renders are repeatable, and
// never shared between threads. nextInt() has the range of the C library's rand().
class RandomSource
{
public:
    static constexpr int maxValue = 32767;

    explicit RandomSource (std::uint32_t seed = 1) noexcept { setSeed (seed); }

    void setSeed (std::uint32_t seed) noexcept { state = (std::uint64_t) seed * 0x9E3779B97F4A7C15ull + 1; }

    // 0 .. maxValue inclusive
    int nextInt() noexcept { return (int) (next() >> 49); }

    // 0 .. 1 inclusive, as nextInt() / maxValue
    float nextUnit() noexcept { return (float) nextInt() / (float) maxValue; }

private:
    std::uint64_t next() noexcept
    {
        // splitmix64: small, fast and well distributed
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t state = 0;
};
