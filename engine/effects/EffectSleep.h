#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Lets an effect stop working while nothing it could output would be heard: its input is below
// the silence level (-120 dBFS) and has been for settleSamples, so the filters ahead of and
// behind its delay memory have rung out, and the owner says its memory holds nothing louder.
// The first block whose input carries sound wakes it; since everything it holds is silent, the
// output then matches that of an effect that never slept, without a click.
class EffectSleep
{
public:
    static constexpr float silenceLevel = 1.0e-6f;
    static constexpr std::int64_t settleSamples = 2048;

    static bool isSilent (std::span<float* const> channels, std::size_t count) noexcept;

    // Decides for one block, before it is processed; true when the block may be skipped.
    bool sleepsThrough (std::span<float* const> channels, std::size_t count, bool holdsSound) noexcept;

    bool isAsleep() const noexcept { return asleep; }

    // False keeps the effect running through silence: the reference its sleep is measured by.
    bool allowed = true;
    // After a reset or a switch the decision starts over.
    void wake() noexcept;

private:
    std::int64_t silentSamples = 0;
    bool asleep = false;
};
