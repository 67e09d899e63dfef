/*
 * Evaluates layout rules against the parameter value stored in each condition and switch rule. A
 * condition tests that value against its accepted list, or against zero when the list is empty. A
 * dim rule combines its conditions with any or all, and a switch rule maps its value to one of its
 * groups.
 */
#include "gui/editor/design/LayoutRules.h"

#include <algorithm>
#include <utility>

RuleCondition::RuleCondition (int parameterIndex_, std::vector<int> acceptedValues_)
    : parameterIndex (parameterIndex_), acceptedValues (std::move (acceptedValues_))
{
}

// currentValue is copied through load(), since an atomic member has no copy of its own. Vectors of
// conditions built from initialiser lists rely on this copy.
RuleCondition::RuleCondition (const RuleCondition& other)
    : parameterIndex (other.parameterIndex), acceptedValues (other.acceptedValues), currentValue (other.currentValue.load())
{
}

RuleCondition& RuleCondition::operator= (const RuleCondition& other)
{
    parameterIndex = other.parameterIndex;
    acceptedValues = other.acceptedValues;
    currentValue = other.currentValue.load();
    return *this;
}

bool RuleCondition::holds (bool anyMode) const noexcept
{
    const int value = currentValue.load();
    if (! acceptedValues.empty())
        return std::find (acceptedValues.begin(), acceptedValues.end(), value) != acceptedValues.end();
    // Without a list, -1 holds when anyMode is false but not when it is true, which requires a
    // positive value.
    return anyMode ? value > 0 : value != 0;
}

DimRule::DimRule (std::vector<RuleCondition> conditions_, std::vector<int> targetIds_, bool anyMode_)
    : conditions (std::move (conditions_)), targetIds (std::move (targetIds_)), anyMode (anyMode_)
{
}

bool DimRule::holds() const noexcept
{
    const auto conditionHolds = [this] (const RuleCondition& condition) { return condition.holds (anyMode); };
    // With no conditions, all_of holds and any_of does not.
    return anyMode ? std::any_of (conditions.begin(), conditions.end(), conditionHolds)
                   : std::all_of (conditions.begin(), conditions.end(), conditionHolds);
}

SwitchRule::SwitchRule (int parameterIndex_, std::vector<std::vector<int>> groups_)
    : parameterIndex (parameterIndex_), groups (std::move (groups_))
{
}

const std::vector<int>* SwitchRule::getVisibleGroup() const noexcept
{
    const int value = currentValue.load();
    // A value of 3 with three groups, or any negative value, gives no group.
    return value >= 0 && value < (int) groups.size() ? &groups[(std::size_t) value] : nullptr;
}
