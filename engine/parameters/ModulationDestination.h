#pragma once

#include "engine/parameters/ParameterTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class Parameter;
struct ParameterBuffers;
struct ParameterVoiceCopy;

// What a slot reads of one destination while it modulates it: every field of a destination
// but its name. The list builder sets depth, centred, minimum and maximum; the remaining fields
// belong to the voice's routing. A slot keeps a copy of its destination's, so its work reads
// its own record instead of the destination list's.
struct ModulationTarget
{
    std::uint64_t voice = 0;
    float depth = 0.0f;
    bool modulateAsNote = false;
    bool centred = false;
    void* bufferList = nullptr;
    float* buffer = nullptr;
    float minimum = 0.0f;
    float maximum = 0.0f;
    bool modulateAsIndex = false;
    CurveFunction fromNormalised = nullptr;
    CurveFunction toNormalised = nullptr;
    bool modulateAsHz = false;
    Parameter* parameter = nullptr;   // bound by the kernel; null for None, Pitch and Pan
    // The parameter's entry in bufferList and the voice's copy record in it, bound with them so
    // a slot reaches them without looking them up.
    ParameterBuffers* buffers = nullptr;
    ParameterVoiceCopy* voiceCopy = nullptr;
};

// One destination that a modulation source offers.
struct ModulationDestination : ModulationTarget
{
    std::string name; // a parameter identifier, or "None", "Pitch", "Pan"
};

struct ModulationDestinationList
{
    std::vector<ModulationDestination> entries;
    float pitchDepth = 0.12f;
};
