#pragma once

#include "engine/parameters/Parameter.h"

#include <array>
#include <vector>

// The parameters of one band of the multiband compressor; any of them may be missing.
struct MultibandBandDescriptors
{
    Parameter* lowerThreshold = nullptr;
    Parameter* upperThreshold = nullptr;
    Parameter* lowerRatio = nullptr;
    Parameter* upperRatio = nullptr;
    bool fourParameters = false;
};

// The three bands' parameters out of one list in band order: exactly twelve give four per
// band (lower threshold, upper threshold, lower ratio, upper ratio); any other count gives two
// per band (lower then upper threshold) from the first six, and a short list leaves the
// missing ones empty.
std::array<MultibandBandDescriptors, 3> splitMultibandDescriptors (const std::vector<Parameter*>&);
