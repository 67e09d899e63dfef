#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// A short list of operator indices (0..3), stored in place so that algorithm records can be
// copied and read on the audio thread without allocating.
class FmOperatorList
{
public:
    static constexpr std::size_t capacity = 4;

    constexpr FmOperatorList() = default;
    constexpr FmOperatorList (std::initializer_list<std::uint64_t> operators)
    {
        for (auto index : operators)
            if (count < capacity)
                indices[count++] = index;
    }

    constexpr std::size_t size() const noexcept { return count; }
    constexpr bool empty() const noexcept { return count == 0; }
    constexpr std::uint64_t operator[] (std::size_t position) const noexcept { return indices[position]; }
    constexpr const std::uint64_t* begin() const noexcept { return indices.data(); }
    constexpr const std::uint64_t* end() const noexcept { return indices.data() + count; }

private:
    std::array<std::uint64_t, capacity> indices {};
    std::size_t count = 0;
};

// One routing of the four operators. Operator 3 is never modulated by another operator, and
// every modulator has a higher index than the operator it modulates, so rendering 3, 2, 1, 0
// always has the modulators ready.
struct FmAlgorithm
{
    // Operators summed into the phase-modulation input of operators 0, 1 and 2.
    std::array<FmOperatorList, 3> modulators;
    // Operators summed, unscaled, into the voice signal.
    FmOperatorList carriers;
    // The operator that modulates itself; it ignores its modulator list.
    std::uint64_t feedbackOperator = 3;
};

inline constexpr std::size_t fmAlgorithmCount = 11;

// Indexed by the value of the "Algorithm" parameter.
inline constexpr std::array<FmAlgorithm, fmAlgorithmCount> fmAlgorithms { {
    { { FmOperatorList { 1 }, FmOperatorList { 2 }, FmOperatorList { 3 } }, { 0 }, 3 },
    { { FmOperatorList { 1 }, FmOperatorList { 2, 3 }, FmOperatorList {} }, { 0 }, 3 },
    { { FmOperatorList { 1, 3 }, FmOperatorList { 2 }, FmOperatorList {} }, { 0 }, 2 },
    { { FmOperatorList { 1, 2 }, FmOperatorList { 3 }, FmOperatorList { 3 } }, { 0 }, 3 },
    { { FmOperatorList { 2 }, FmOperatorList { 2 }, FmOperatorList { 3 } }, { 0, 1 }, 3 },
    { { FmOperatorList {}, FmOperatorList { 2 }, FmOperatorList { 3 } }, { 0, 1 }, 3 },
    { { FmOperatorList { 1, 2, 3 }, FmOperatorList {}, FmOperatorList {} }, { 0 }, 3 },
    { { FmOperatorList { 2 }, FmOperatorList { 3 }, FmOperatorList {} }, { 0, 1 }, 3 },
    { { FmOperatorList { 3 }, FmOperatorList { 3 }, FmOperatorList { 3 } }, { 0, 1, 2 }, 3 },
    { { FmOperatorList {}, FmOperatorList {}, FmOperatorList { 3 } }, { 0, 1, 2 }, 3 },
    { { FmOperatorList {}, FmOperatorList {}, FmOperatorList {} }, { 0, 1, 2, 3 }, 3 },
} };

// The record for an "Algorithm" value: truncated toward zero and kept inside the table, so a
// modulated or out-of-range value can never index past it.
inline const FmAlgorithm& fmAlgorithmForValue (float value) noexcept
{
    if (! (value > 0.0f))
        return fmAlgorithms[0];
    if (value >= (float) (fmAlgorithmCount - 1))
        return fmAlgorithms[fmAlgorithmCount - 1];
    return fmAlgorithms[(std::size_t) value];
}
