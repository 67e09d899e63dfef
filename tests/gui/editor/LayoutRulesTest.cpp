/*
 * Tests the rules that dim or swap the editor's controls. A RuleCondition compares one parameter's
 * current value with its accepted values. A DimRule combines its conditions in all or any mode to
 * decide whether its targets are active. A SwitchRule picks one group of parameters to show from
 * its current value. The helpers below copy a parameter value into each condition and switch
 * watching it, then read off dimming and visibility, so the instrument's own rules can be checked
 * without an editor.
 */
#include "gui/editor/design/IlvexDesign.h"

#include "engine/core/FmParameterIds.h"

#include <gtest/gtest.h>

namespace P = FmParameterId;

namespace
{
    bool conditionHolds (std::vector<int> accepted, int value, bool anyMode)
    {
        RuleCondition condition (7, std::move (accepted));
        condition.currentValue = value;
        return condition.holds (anyMode);
    }
}

TEST (RuleCondition, HoldsForAcceptedValuesOrByTheRulesMode)
{
    struct Case
    {
        std::vector<int> accepted;
        int value;
        bool holdsInAllMode;
        bool holdsInAnyMode;
    };
    // With no accepted values, a positive value holds in both modes, zero in neither, and a
    // negative value only in all mode. With accepted values, only the listed values hold, zero
    // included when listed.
    const Case cases[] {
        { {}, -1, true, false }, { {}, 0, false, false }, { {}, 1, true, true },  { {}, 5, true, true },
        { { 2, 3 }, 2, true, true }, { { 2, 3 }, 3, true, true }, { { 2, 3 }, 0, false, false },
        { { 2, 3 }, 1, false, false }, { { 2, 3 }, 4, false, false }, { { 0 }, 0, true, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (conditionHolds (c.accepted, c.value, false), c.holdsInAllMode) << c.value;
        EXPECT_EQ (conditionHolds (c.accepted, c.value, true), c.holdsInAnyMode) << c.value;
    }
}

TEST (DimRule, WithoutConditionsHoldsOnlyWhenEveryConditionIsNeeded)
{
    // The third argument picks any mode. An empty condition list holds in all mode and never in
    // any mode.
    EXPECT_TRUE (DimRule ({}, { 1 }, false).holds());
    EXPECT_FALSE (DimRule ({}, { 1 }, true).holds());
}

TEST (DimRule, NeedsEveryOrAnyCondition)
{
    // Condition one accepts any positive value and condition two only 0. With both at 1, just the
    // first holds, so any mode holds, while all mode needs the second set to 0.
    DimRule all ({ { 1, {} }, { 2, { 0 } } }, { 3 }, false);
    DimRule any ({ { 1, {} }, { 2, { 0 } } }, { 3 }, true);
    for (auto* rule : { &all, &any })
    {
        rule->conditions[0].currentValue = 1;
        rule->conditions[1].currentValue = 1;
    }
    EXPECT_FALSE (all.holds());
    EXPECT_TRUE (any.holds());
    all.conditions[1].currentValue = 0;
    EXPECT_TRUE (all.holds());
}

TEST (SwitchRule, ShowsTheGroupOfItsValueAndNoneOutsideThem)
{
    SwitchRule rule (3, { { 10, 11 }, { 12 } });
    // A fresh rule shows its first group before any value is written.
    EXPECT_EQ (*rule.getVisibleGroup(), (std::vector<int> { 10, 11 }));
    rule.currentValue = 1;
    EXPECT_EQ (*rule.getVisibleGroup(), (std::vector<int> { 12 }));
    for (const int outside : { 2, -1 })
    {
        rule.currentValue = outside;
        EXPECT_EQ (rule.getVisibleGroup(), nullptr);
    }
}

namespace
{
    // Sets every condition and switch watching `id` to `value`, as the editor's listener does.
    void setValue (IlvexDesign& design, int id, int value)
    {
        for (auto* rule : design.getDimRules())
            for (auto& condition : rule->conditions)
                if (condition.parameterIndex == id)
                    condition.currentValue = value;
        for (auto* rule : design.getSwitchRules())
            if (rule->parameterIndex == id)
                rule->currentValue = value;
    }

    // Whether `id` ends up dimmed: a target of any rule that does not hold.
    bool isDimmed (IlvexDesign& design, int id)
    {
        // A parameter that no rule targets is never dimmed, and a single failing rule among
        // several targeting it is enough.
        for (auto* rule : design.getDimRules())
            for (const int target : rule->targetIds)
                if (target == id && ! rule->holds())
                    return true;
        return false;
    }

    bool isShown (IlvexDesign& design, int id)
    {
        // Shown means listed in the group currently visible for some switch. A parameter in no
        // switch group counts as not shown.
        for (auto* rule : design.getSwitchRules())
            if (const auto* group = rule->getVisibleGroup())
                for (const int member : *group)
                    if (member == id)
                        return true;
        return false;
    }
}

TEST (IlvexRules, ArpeggiatorShowsItsSyncRateInBothSyncedModes)
{
    IlvexDesign design;
    for (const int mode : { 0, 1, 2 })
    {
        setValue (design, P::ArpeggiatorSyncMode, mode);
        EXPECT_EQ (isShown (design, P::ArpeggiatorFreeRate), mode == 0) << mode;
        EXPECT_EQ (isShown (design, P::ArpeggiatorSyncRate), mode != 0) << mode;
    }
}

TEST (IlvexRules, LfoShowsItsSyncRateAndOffsetOnlyInBeatMode)
{
    IlvexDesign design;
    for (const int mode : { 0, 1, 2 })
    {
        setValue (design, P::Lfo2SyncMode, mode);
        EXPECT_EQ (isShown (design, P::Lfo2SyncRate), mode == 1) << mode;
        EXPECT_EQ (isShown (design, P::Lfo2FreeRate), mode != 1) << mode;
        EXPECT_EQ (isDimmed (design, P::Lfo2SyncOffset), mode != 1) << mode;
    }
}

TEST (IlvexRules, OperatorModeSwitchesRatioAgainstFixedFrequency)
{
    IlvexDesign design;
    setValue (design, P::Operator3Mode, 1);
    EXPECT_TRUE (isShown (design, P::Operator3FixedFrequency));
    EXPECT_TRUE (isShown (design, P::Operator3Multiplier));
    EXPECT_FALSE (isShown (design, P::Operator3Coarse));
    EXPECT_FALSE (isShown (design, P::Operator3Fine));
    // Operator 1's switch is never written, so it keeps showing its first group while operator 3
    // moves to its second.
    EXPECT_TRUE (isShown (design, P::Operator1Coarse));
}

TEST (IlvexRules, MotionResetAndDispatchOnlyActWhenTriggeredByNotes)
{
    IlvexDesign design;
    setValue (design, P::MotionSeqState, 1);
    setValue (design, P::MotionSeqMode, 1);
    EXPECT_TRUE (isDimmed (design, P::MotionSeqArpReset));
    EXPECT_TRUE (isDimmed (design, P::MotionSeqDispatch));
    EXPECT_FALSE (isDimmed (design, P::MotionSeqLength));
    EXPECT_FALSE (isDimmed (design, P::MotionSeqState));
    setValue (design, P::MotionSeqMode, 0);
    EXPECT_FALSE (isDimmed (design, P::MotionSeqArpReset));
}

TEST (IlvexRules, DelayStereoNeedsTheDelayAndPingPong)
{
    IlvexDesign design;
    for (const int state : { 0, 1 })
        for (const int pingPong : { 0, 1 })
        {
            setValue (design, P::DelayState, state);
            setValue (design, P::DelayPingPong, pingPong);
            // Stereo is dimmed in three of the four combinations and is active only with both set.
            EXPECT_EQ (isDimmed (design, P::DelayStereo), ! (state && pingPong)) << state << pingPong;
        }
}

TEST (IlvexRules, RetriggerIsUndimmedOnlyWhilePolyModeIsOff)
{
    IlvexDesign design;
    setValue (design, P::PolyMode, 1);
    EXPECT_TRUE (isDimmed (design, P::Retrigger));
    setValue (design, P::PolyMode, 0);
    EXPECT_FALSE (isDimmed (design, P::Retrigger));
}

TEST (IlvexRules, EveryCallHandsOutTheSameRulesAndEveryDesignItsOwn)
{
    IlvexDesign first;
    IlvexDesign second;
    EXPECT_EQ (first.getDimRules(), first.getDimRules());
    EXPECT_EQ (first.getSwitchRules(), first.getSwitchRules());
    // Counts of the instrument's rules; adding or removing a rule in IlvexDesign changes them.
    EXPECT_EQ (first.getDimRules().size(), 13u);
    EXPECT_EQ (first.getSwitchRules().size(), 9u);
    EXPECT_NE (first.getDimRules().front(), second.getDimRules().front());

    // State written into one design's rules stays there.
    setValue (first, P::FilterState, 1);
    EXPECT_FALSE (isDimmed (first, P::FilterCutoff));
    // The second design's filter state keeps its initial value, under which cutoff stays dimmed.
    EXPECT_TRUE (isDimmed (second, P::FilterCutoff));
}

TEST (IlvexRules, ModuleSwitchesAreNeverTheirOwnTargets)
{
    IlvexDesign design;
    // Covers every dim rule, not only module switches: no target may appear among the parameters
    // its own conditions watch.
    for (const auto* rule : design.getDimRules())
        for (const auto& condition : rule->conditions)
            for (const int target : rule->targetIds)
                EXPECT_NE (target, condition.parameterIndex);
}
