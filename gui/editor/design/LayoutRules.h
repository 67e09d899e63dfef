#pragma once

#include <atomic>
#include <vector>

// Rule records are read by the editor's timer on the message thread while its parameter
// listener, on whichever thread changed a parameter, writes the current values and raises
// the changed flags; those fields are therefore atomic. The design owns every rule.

// One test of one parameter's value, taken as a whole number.
struct RuleCondition
{
    RuleCondition (int parameterIndex, std::vector<int> acceptedValues);
    RuleCondition (const RuleCondition& other);
    RuleCondition& operator= (const RuleCondition& other);

    // With accepted values: the value is one of them. Without: the value is not 0 in a rule
    // that needs every condition, greater than 0 in a rule that needs any one.
    bool holds (bool anyMode) const noexcept;

    int parameterIndex;
    std::vector<int> acceptedValues;
    std::atomic<int> currentValue { 0 };
};

// Dims its targets unless its conditions hold: all of them, or with anyMode at least one.
struct DimRule
{
    DimRule (std::vector<RuleCondition> conditions, std::vector<int> targetIds, bool anyMode);
    DimRule (const DimRule&) = delete;
    DimRule& operator= (const DimRule&) = delete;

    bool holds() const noexcept;

    std::vector<RuleCondition> conditions;
    std::vector<int> targetIds;
    const bool anyMode;
    std::atomic<bool> changed { false };
};

// Shows group k of its containers while its parameter's value is k, and hides the others.
struct SwitchRule
{
    SwitchRule (int parameterIndex, std::vector<std::vector<int>> groups);
    SwitchRule (const SwitchRule&) = delete;
    SwitchRule& operator= (const SwitchRule&) = delete;

    // The group to show, or null for a value outside the groups (all of them stay hidden).
    const std::vector<int>* getVisibleGroup() const noexcept;

    const int parameterIndex;
    const std::vector<std::vector<int>> groups;
    std::atomic<bool> changed { false };
    std::atomic<int> currentValue { 0 };
};
