#pragma once

#include <vector>

// An upper and a lower threshold in dB on a vertical scale from -60 dB (bottom) to 0 dB
// (top), dragged by the mouse's height: one drag moves one threshold or both by the same
// amount, each clamped to the scale, and a threshold pushed past the other carries it along,
// so the upper one never ends below the lower one.
class ThresholdDrag
{
public:
    static constexpr float range = 60.0f;

    enum class Target
    {
        upper,
        lower,
        both
    };

    struct Thresholds
    {
        float upper = 0.0f;
        float lower = 0.0f;
    };

    // clamp((v + 60) / 60, 0, 1): where a level lies on the scale.
    static float proportionOf (float decibels) noexcept;
    // 1 - y / height, the scale's proportion at a mouse height (0 for an empty view).
    static float proportionAt (float y, float height) noexcept;
    // The level under a mouse height, clamped to the scale.
    static float levelAt (float y, float height) noexcept;
    // What a press at the level moves: the upper threshold when the level is above it or
    // within 3 dB of it, else the lower one likewise, else both.
    static Target targetAt (float level, Thresholds) noexcept;

    // Starts a drag at the mouse's scale proportion from the thresholds' current values.
    void begin (Target, float pressProportion, Thresholds current);
    void end() { entries.clear(); }
    bool isDragging() const noexcept { return ! entries.empty(); }

    // The thresholds with the mouse at the given proportion.
    Thresholds valuesAt (float proportion, Thresholds current) const;

private:
    struct Entry
    {
        bool upper;
        float start;
    };

    std::vector<Entry> entries;
    float pressProportion = 0.0f;
};
