/*
 * Builds ParameterRange values and fills a ParameterList with descriptors. The make helpers set
 * bounds, kind and OR-ed flags; choice and sync-rate ranges span indices 0..size-1. Each add
 * method constructs a descriptor and stores it in the id-indexed table through store; host
 * parameters are also appended to hostParameters in call order. store aborts on a bad declaration,
 * so a finished list has unique, in-range ids.
 */
#include "engine/parameters/ParameterList.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace
{
    // An empty list gives 0, ParameterFlag::None.
    int orFlags (FlagList flags)
    {
        int result = 0;
        for (auto f : flags)
            result |= f;
        return result;
    }
}

ParameterRange makeNumericRange (float minimum, float maximum, int kind, FlagList flags, float scale)
{
    ParameterRange range;
    range.minimum = minimum;
    range.maximum = maximum;
    range.kind = kind;
    range.flags = orFlags (flags);
    range.scale = scale;
    return range;
}

ParameterRange makeChoiceRange (std::vector<float> choiceValues, FlagList flags, IndexTextFunction indexText)
{
    ParameterRange range;
    range.minimum = 0.0f;
    // The range covers indices, not the values; an empty list gives a maximum of -1.
    range.maximum = (float) choiceValues.size() - 1.0f;
    range.kind = ParameterKind::Integer;
    range.flags = orFlags (flags);
    range.choiceValues = std::move (choiceValues);
    range.indexText = indexText;
    return range;
}

SyncRateRange makeSyncRateRange (std::vector<RatePair> ratePairs, bool sort, FlagList flags)
{
    // Sorted by the ratio as a double; stable, so equal ratios such as (1, 2) and (2, 4) keep
    // their given order.
    if (sort)
        std::stable_sort (ratePairs.begin(), ratePairs.end(), [] (const RatePair& a, const RatePair& b)
                          { return (double) a.first / a.second < (double) b.first / b.second; });

    SyncRateRange range;
    range.minimum = 0.0f;
    range.maximum = (float) ratePairs.size() - 1.0f;
    range.kind = ParameterKind::Integer;
    range.flags = orFlags (flags);
    for (const auto& pair : ratePairs)
        range.choiceValues.push_back ((float) pair.first / (float) pair.second);
    range.ratePairs = std::move (ratePairs);
    return range;
}

ParameterRange makeDestinationRange (ModulationDestinationList* list)
{
    ParameterRange range;
    range.minimum = 0.0f;
    // A null list yields a 0..0 range with no names or destinations.
    range.maximum = list != nullptr ? (float) list->entries.size() - 1.0f : 0.0f;
    range.kind = ParameterKind::Integer;
    range.flags = ParameterFlag::Stepped | ParameterFlag::DestinationIndex;
    range.destinations = list;
    if (list != nullptr)
        for (const auto& entry : list->entries)
            range.choiceNames.push_back (entry.name);
    return range;
}

ParameterRange withCurve (ParameterRange range, ParameterCurves::Pair curve)
{
    range.fromNormalised = curve.fromNormalised;
    range.toNormalised = curve.toNormalised;
    return range;
}

ParameterList::ParameterList (int parameterCount)
    : parametersById ((std::size_t) std::max (parameterCount, 0))
{
}

Parameter* ParameterList::getParameter (int id) const noexcept
{
    // The cast yields null for a ParameterUI, and getDescriptor yields null for an id outside the
    // table or an unfilled slot.
    return dynamic_cast<Parameter*> (getDescriptor (id));
}

ParameterBase* ParameterList::getDescriptor (int id) const noexcept
{
    if (id < 0 || id >= size())
        return nullptr;
    return parametersById[(std::size_t) id].get();
}

Parameter* ParameterList::findHostParameter (const std::string& identifier) const noexcept
{
    // A linear search in registration order; the first name match wins.
    for (auto* p : hostParameters)
        if (p->name == identifier)
            return p;
    return nullptr;
}

Parameter& ParameterList::addParameter (int id, const std::string& name, float minimum, float maximum,
                                        float defaultValue, int kind, FlagList flags, float scale)
{
    auto parameter = std::make_unique<Parameter> (id, name, makeNumericRange (minimum, maximum, kind, flags, scale),
                                                  defaultValue, 0);
    // The reference stays valid after the move, since only the unique_ptr moves, not the object.
    auto& result = *parameter;
    registerParameter (std::move (parameter));
    return result;
}

Parameter& ParameterList::addRangedParameter (int id, const std::string& name, const ParameterRange& range,
                                              float defaultValue, int displaySize)
{
    auto parameter = std::make_unique<Parameter> (id, name, range, defaultValue, displaySize);
    auto& result = *parameter;
    registerParameter (std::move (parameter));
    return result;
}

SyncRateParameter& ParameterList::addSyncRateParameter (int id, const std::string& name, const SyncRateRange& range,
                                                        RatePair defaultPair, int displaySize)
{
    auto parameter = std::make_unique<SyncRateParameter> (id, name, range, defaultPair, displaySize);
    auto& result = *parameter;
    registerParameter (std::move (parameter));
    return result;
}

// Display-only descriptors go into the id table but not hostParameters, so findHostParameter and
// getParameter never return them.
ParameterUI& ParameterList::addUIParameter (int id, const std::string& name, int displaySize)
{
    auto descriptor = std::make_unique<ParameterUI> (id, name, displaySize);
    auto& result = *descriptor;
    store (std::move (descriptor));
    return result;
}

void ParameterList::registerParameter (std::unique_ptr<Parameter> parameter)
{
    // The raw pointer is taken before the move and appended only after store returns, since store
    // aborts on a bad declaration.
    auto* raw = parameter.get();
    store (std::move (parameter));
    hostParameters.push_back (raw);
}

void ParameterList::store (std::unique_ptr<ParameterBase> descriptor)
{
    // Identifiers are host parameter IDs and preset keys; ':' would break both.
    if (descriptor->name.find (':') != std::string::npos || descriptor->id < 0 || descriptor->id >= size()
        || parametersById[(std::size_t) descriptor->id] != nullptr)
    {
        // Rejected: a name containing ':', an id outside 0..size-1, or an id already taken. The
        // assert stops debug builds; abort also stops builds without asserts.
        assert (false && "invalid parameter declaration");
        std::abort();
    }

    parametersById[(std::size_t) descriptor->id] = std::move (descriptor);
}
