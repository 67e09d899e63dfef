#pragma once

#include "ParameterList.h"

// The instrument's parameter table.
class FmParameterList : public ParameterList
{
public:
    static constexpr int parameterCount = 1;

    FmParameterList();

    std::vector<std::int64_t> getGlobalParameterIds() const override { return { 0 }; }
};
