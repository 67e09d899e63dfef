#pragma once

#include "engine/parameters/ModulationDestination.h"
#include "engine/parameters/ParameterTypes.h"

#include "engine/core/LinearRamp.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The value record used to declare a parameter.
struct ParameterRange
{
    float minimum = 0.0f;
    float maximum = 1.0f;
    int kind = ParameterKind::Number;
    int flags = ParameterFlag::None;
    float scale = 1.0f;
    std::vector<float> choiceValues;
    std::vector<std::string> choiceNames;
    ModulationDestinationList* destinations = nullptr;
    CurveFunction fromNormalised = nullptr;
    CurveFunction toNormalised = nullptr;
    IndexTextFunction indexText = nullptr;
};

using RatePair = std::pair<int, int>; // bar fraction: numerator, denominator

struct SyncRateRange : ParameterRange
{
    std::vector<RatePair> ratePairs;
};

// The smoothing state of one parameter: a LinearRamp unless the parameter is stepped.
struct ParameterRamp
{
    std::unique_ptr<LinearRamp> linearRamp;
    float value = 0.0f;
    bool roundToInteger = false;
};

class ParameterBase
{
public:
    ParameterBase (int id, std::string name, int displaySize);
    virtual ~ParameterBase() = default;

    const int id;
    const std::string name;
    const int displaySize;
};

// A display-only descriptor: the engine publishes its value, the host never sees it.
class ParameterUI : public ParameterBase
{
public:
    using ParameterBase::ParameterBase;
};

class Parameter : public ParameterBase
{
public:
    Parameter (int id, std::string name, const ParameterRange& range, float defaultValue, int displaySize);

    virtual std::string getText (float value) const;

    // Index of the choice value equal to `value`, else of the nearest one (ties keep the
    // earlier index). The choice values are sorted, ascending or descending.
    float getChoiceIndex (float value, float startIndex) const noexcept;

    float toNormalisedValue (float value) const noexcept;
    float fromNormalisedValue (float normalised) const noexcept;

    float clampToRange (float value) const noexcept;
    bool hasFlag (int flag) const noexcept { return (flags & flag) != 0; }
    bool isStepped() const noexcept { return hasFlag (ParameterFlag::Stepped); }

    // Text of a number with the given decimals: below 1 in magnitude on both bounds, two
    // decimals and no leading zero (.25, -.25). Always '.' as the separator.
    std::string formatNumber (float value, int decimals) const;

    const float minimum;
    const float maximum;
    const float defaultValue;
    const int kind;
    const int flags;
    const float scale;
    const std::vector<float> choiceValues;
    const std::vector<std::string> choiceNames;
    float choiceIndex = 0.0f;
    ModulationDestinationList* const destinations;
    const CurveFunction fromNormalised;
    const CurveFunction toNormalised;
    const IndexTextFunction indexText;
    ParameterRamp ramp;
    float lastChoiceIndex = 0.0f;

protected:
    Parameter (int id, std::string name, const ParameterRange& range, float defaultValue, int displaySize, bool roundIntegers);
};

// A tempo-synced rate: the value is an index into bar fractions.
class SyncRateParameter : public Parameter
{
public:
    SyncRateParameter (int id, std::string name, const SyncRateRange& range, RatePair defaultPair, int displaySize);

    std::string getText (float value) const override;

    const std::vector<RatePair> ratePairs;
};

// "Off", "1bar", "2bars", "3/16".
std::string rateText (int numerator, int denominator);
