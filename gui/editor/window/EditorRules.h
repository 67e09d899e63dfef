#pragma once

#include "gui/editor/design/LayoutRules.h"

#include <map>
#include <memory>
#include <vector>

class UIContainer;

// The dimming and switching rules as an editor applies them. A parameter change, on whichever
// thread made it, only stores the rule value and raises the rule's changed flag; `apply`, on
// the message thread, dims, shows and hides containers for the rules that changed. The rules
// belong to the design and the sections.
class EditorRules
{
public:
    using ContainerMap = std::map<int, std::unique_ptr<UIContainer>>;

    // `parameterCount`: the ids 0 to parameterCount - 1 that changes may name.
    EditorRules (std::vector<DimRule*> dimRules, std::vector<SwitchRule*> switchRules, int parameterCount);

    // The whole number a rule compares: nearest, halves away from zero; 0 for a value that is
    // not a number.
    static int ruleValue (float value) noexcept;

    // Any thread, without allocating or locking. Every condition and switch rule on the
    // parameter takes the value.
    void parameterChanged (int parameterId, float value) noexcept;
    // Every condition and every switch rule reads its parameter, all rules count as changed.
    template <typename ValueOf>
    void readAll (ValueOf valueOf)
    {
        for (auto* rule : dimRules)
        {
            for (auto& condition : rule->conditions)
                condition.currentValue.store (ruleValue (valueOf (condition.parameterIndex)));
            rule->changed.store (true);
        }
        for (auto* rule : switchRules)
        {
            rule->currentValue.store (ruleValue (valueOf (rule->parameterIndex)));
            rule->changed.store (true);
        }
    }

    // Message thread: applies every rule whose changed flag is raised, dim rules first. A rule
    // target without a container is skipped.
    void apply (const ContainerMap& containers);

    const std::vector<DimRule*> dimRules;
    const std::vector<SwitchRule*> switchRules;

private:
    struct Watch
    {
        std::atomic<int>* value;
        std::atomic<bool>* changed;
    };

    void applyDimRule (DimRule&, const ContainerMap&);
    void applySwitchRule (SwitchRule&, const ContainerMap&);

    // By parameter id: the rule values a change of that parameter writes. Built once.
    std::vector<std::vector<Watch>> watchesById;
};
