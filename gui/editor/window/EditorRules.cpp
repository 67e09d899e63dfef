/*
 * Carries parameter values into the dimming and switching rules and applies them to containers.
 * The constructor builds, for each parameter id, a list of watches that point at each condition's
 * or switch rule's stored value and its changed flag. parameterChanged writes the rounded value
 * through those pointers and raises the flag; apply later takes each raised flag and dims, shows
 * or hides containers. The watches point into the rules, so the rules must outlive this object and
 * their condition lists must not reallocate once it is built.
 */
#include "gui/editor/window/EditorRules.h"

#include "gui/toolkit/UIContainer.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A rule may name an id that has no container; the caller skips it on null.
    UIContainer* find (const EditorRules::ContainerMap& containers, int id)
    {
        const auto it = containers.find (id);
        return it != containers.end() ? it->second.get() : nullptr;
    }
}

// A negative parameterCount gives an empty table, so every change is then ignored.
EditorRules::EditorRules (std::vector<DimRule*> dims, std::vector<SwitchRule*> switches, int parameterCount)
    : dimRules (std::move (dims)), switchRules (std::move (switches)),
      watchesById ((std::size_t) std::max (0, parameterCount))
{
    // A condition on an id outside the table gets no watch and takes values only from readAll.
    const auto watches = [this] (int id) -> std::vector<Watch>* { return id >= 0 && id < (int) watchesById.size() ? &watchesById[(std::size_t) id] : nullptr; };

    // Every condition and every switch rule on a parameter follows it: one left out would
    // decide with a stale value.
    for (auto* rule : dimRules)
        for (auto& condition : rule->conditions)
            if (auto* list = watches (condition.parameterIndex))
                list->push_back ({ &condition.currentValue, &rule->changed });

    for (auto* rule : switchRules)
        if (auto* list = watches (rule->parameterIndex))
            list->push_back ({ &rule->currentValue, &rule->changed });
}

// For example, 2.5 gives 3, -2.5 gives -3 and 0.49 gives 0, while an infinite value gives 0 rather
// than a clamped bound.
int EditorRules::ruleValue (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;
    // The clamp keeps the rounded long within int before the cast.
    return (int) std::lround (std::clamp (value, -1.0e9f, 1.0e9f));
}

// An id outside the table is ignored.
void EditorRules::parameterChanged (int parameterId, float value) noexcept
{
    if (parameterId < 0 || parameterId >= (int) watchesById.size())
        return;
    const int whole = ruleValue (value);
    for (const auto& watch : watchesById[(std::size_t) parameterId])
    {
        // The value goes first and the flag is released after it, so the acquire exchange in
        // applyDimRule or applySwitchRule that sees the flag also sees this value.
        watch.value->store (whole, std::memory_order_relaxed);
        watch.changed->store (true, std::memory_order_release);
    }
}

void EditorRules::apply (const ContainerMap& containers)
{
    // Dim rules run before switch rules, so a container's dimming is settled before its visibility
    // changes.
    for (auto* rule : dimRules)
        applyDimRule (*rule, containers);
    for (auto* rule : switchRules)
        applySwitchRule (*rule, containers);
}

void EditorRules::applyDimRule (DimRule& rule, const ContainerMap& containers)
{
    // Cleared before the values are read: a change that arrives meanwhile raises it again.
    if (! rule.changed.exchange (false, std::memory_order_acquire))
        return;
    const bool dim = ! rule.holds();
    // Only containers whose dimming differs are touched.
    for (const int id : rule.targetIds)
        if (auto* container = find (containers, id); container != nullptr && container->dimmed != dim)
            container->setDimmed (dim);
}

void EditorRules::applySwitchRule (SwitchRule& rule, const ContainerMap& containers)
{
    if (! rule.changed.exchange (false, std::memory_order_acquire))
        return;
    // With no visible group, every container in every group is hidden. The test is by id, so a
    // container listed in several groups gets the same answer each time.
    const auto* shown = rule.getVisibleGroup();
    const auto isShown = [shown] (int id) { return shown != nullptr && std::find (shown->begin(), shown->end(), id) != shown->end(); };

    for (const auto& group : rule.groups)
        for (const int id : group)
            if (auto* container = find (containers, id))
                container->setVisible (isShown (id));
}
