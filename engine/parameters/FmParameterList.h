#pragma once

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/ModulationDestinations.h"
#include "engine/parameters/ParameterList.h"

#include <array>

// The instrument's parameters: one descriptor per row of fmParameterTable, declared in the
// order the host lists them; every row but the display-only ones is a host parameter.
// Identifiers are host parameter IDs and preset keys, and destination names are preset values:
// none of them may ever change.
class FmParameterList : public ParameterList
{
public:
    static constexpr int parameterCount = FmParameterId::count;

    FmParameterList();

    std::vector<std::int64_t> getGlobalParameterIds() const override { return { 0 }; }
    // Volume, PitchBend, the controller routings, both velocity levels, Tune and Fine.
    std::vector<std::int64_t> getRandomiseExclusions() const override;

private:
    // This table's own copies of the destination lists, which its destination parameters
    // point at. The kernel binds parameters into them, so they must never be shared between
    // instances: one instance's destruction would leave the others reading freed memory.
    std::array<ModulationDestinationList, ModulationSource::count> destinationLists;
};
