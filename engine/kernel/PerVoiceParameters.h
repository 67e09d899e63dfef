#pragma once

#include "engine/parameters/FmParameterTable.h"

#include <array>
#include <cstddef>

// Parameters whose values differ per voice (modulated per voice, or displayed for the voice
// holding the newest note): the rows of fmParameterTable marked per voice, in table order.
struct PerVoiceParameter
{
    int id;
    bool perVoice;
};

inline constexpr std::array<PerVoiceParameter, fmPerVoiceParameterCount> perVoiceParameterTable = [] {
    std::array<PerVoiceParameter, fmPerVoiceParameterCount> table {};
    std::size_t next = 0;
    for (const auto& row : fmParameterTable)
        if (row.perVoice)
            table[next++] = { row.id, true };
    return table;
}();
