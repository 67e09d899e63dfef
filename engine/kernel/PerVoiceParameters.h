#pragma once

#include <array>

// Parameters whose values differ per voice (modulated per voice, or displayed for the voice
// holding the newest note).
struct PerVoiceParameter
{
    int id;
    bool perVoice;
};

inline constexpr std::array<PerVoiceParameter, 60> perVoiceParameterTable {{
    { 7, true },   { 74, true },  { 75, true },  { 76, true },  { 31, true },  { 32, true },
    { 33, true },  { 34, true },  { 36, true },  { 37, true },  { 38, true },  { 40, true },
    { 42, true },  { 43, true },  { 44, true },  { 45, true },  { 47, true },  { 48, true },
    { 49, true },  { 51, true },  { 53, true },  { 54, true },  { 55, true },  { 56, true },
    { 58, true },  { 59, true },  { 60, true },  { 62, true },  { 64, true },  { 65, true },
    { 66, true },  { 67, true },  { 69, true },  { 70, true },  { 71, true },  { 73, true },
    { 81, true },  { 82, true },  { 88, true },  { 86, true },  { 87, true },  { 85, true },
    { 91, true },  { 92, true },  { 96, true },  { 97, true },  { 99, true },  { 120, true },
    { 121, true }, { 123, true }, { 125, true }, { 127, true }, { 113, true }, { 111, true },
    { 119, true }, { 117, true }, { 103, true }, { 101, true }, { 107, true }, { 109, true },
}};
