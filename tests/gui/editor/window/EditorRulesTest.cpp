/*
 * Tests the editor's parameter rules against five bare containers, with no editor or processor
 * around them. parameterChanged or readAll stores a rounded value into every matching rule
 * condition and marks the rule changed. apply then sets dimming or visibility on the containers of
 * a ContainerMap and clears those marks. So each test calls parameterChanged or readAll first and
 * apply second. DimRule dims its targets while its conditions do not hold; SwitchRule shows the
 * target group picked by its value.
 */
#include "gui/editor/window/EditorRules.h"
#include "gui/toolkit/UIContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The smallest concrete UIContainer: attach binds to nothing, so only the dimmed and visible
    // flags that the rules set are tested.
    struct PlainContainer : UIContainer
    {
        PlainContainer() : UIContainer ("plain") {}
        void attach (juce::AudioProcessorValueTreeState&) override {}
    };

    // Containers 10 to 14 as rule targets; parameter ids 0 to 4 as rule inputs.
    struct RulesFixture : ::testing::Test
    {
        RulesFixture()
        {
            // Every container starts visible and undimmed, so any change a case sees comes from
            // the rules alone.
            for (int id = 10; id <= 14; ++id)
            {
                containers[id] = std::make_unique<PlainContainer>();
                containers[id]->setVisible (true);
            }
        }

        bool dimmed (int id) const { return containers.at (id)->dimmed; }
        bool visible (int id) const { return containers.at (id)->isVisible(); }

        EditorRules::ContainerMap containers;
    };
}

TEST (EditorRules, RuleValuesAreRoundedTheSameWayOnEveryPath)
{
    struct Case
    {
        float value;
        int expected;
    };
    // Halves round away from zero (0.5 gives 1, 2.5 gives 3, -0.5 gives -1), 1e12 is held at
    // 1000000000, and NaN and infinity give 0.
    const Case cases[] { { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 1 }, { 0.7f, 1 }, { 1.0f, 1 }, { 2.5f, 3 }, { -0.5f, -1 }, { -0.7f, -1 }, { 1.0e12f, 1000000000 }, { std::numeric_limits<float>::quiet_NaN(), 0 }, { std::numeric_limits<float>::infinity(), 0 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (EditorRules::ruleValue (c.value), c.expected) << c.value;

        // A new rule pair for each case, each on parameter 0, is read once through the listener
        // path and once through readAll.
        DimRule dim ({ { 0, {} } }, {}, false);
        SwitchRule switching (0, {});
        EditorRules fromListener ({ &dim }, { &switching }, 1);
        fromListener.parameterChanged (0, c.value);
        EXPECT_EQ (dim.conditions[0].currentValue.load(), c.expected) << c.value;
        EXPECT_EQ (switching.currentValue.load(), c.expected) << c.value;

        // Overwriting with 99 first means the value read next can only have come from readAll.
        dim.conditions[0].currentValue = 99;
        fromListener.readAll ([&c] (int) { return c.value; });
        EXPECT_EQ (dim.conditions[0].currentValue.load(), c.expected) << c.value;
    }
}

TEST_F (RulesFixture, ADimRuleDimsItsTargetsWhileItDoesNotHold)
{
    // An empty value set holds for 1 and not for 0. A set such as {2, 3} holds only for values in
    // it, so 0, 1 and 4 dim container 12.
    DimRule onSwitch ({ { 0, {} } }, { 10, 11 }, false);
    DimRule onChoice ({ { 1, { 2, 3 } } }, { 12 }, false);
    EditorRules rules ({ &onSwitch, &onChoice }, {}, 5);

    struct Case
    {
        int parameter;
        float value;
        int target;
        bool dim;
    };
    const Case cases[] { { 0, 0.0f, 10, true }, { 0, 1.0f, 10, false }, { 0, 0.0f, 11, true }, { 1, 0.0f, 12, true }, { 1, 1.0f, 12, true }, { 1, 2.0f, 12, false }, { 1, 3.0f, 12, false }, { 1, 4.0f, 12, true } };
    for (const auto& c : cases)
    {
        rules.parameterChanged (c.parameter, c.value);
        rules.apply (containers);
        EXPECT_EQ (dimmed (c.target), c.dim) << c.parameter << " = " << c.value;
        // apply has cleared the changed marks that parameterChanged set.
        EXPECT_FALSE (onSwitch.changed || onChoice.changed);
    }
    // Container 13 is no rule's target and keeps its starting state.
    EXPECT_FALSE (dimmed (13));
}

TEST_F (RulesFixture, AChangeReachesEveryConditionAndRuleOnItsParameter)
{
    DimRule first ({ { 0, {} } }, { 10 }, false);
    // With its last argument true, one holding condition out of two is enough. At 5 the first
    // condition, wanting 1, fails, yet container 11 stays undimmed.
    DimRule second ({ { 0, { 1 } }, { 0, { 5 } } }, { 11 }, true);
    DimRule other ({ { 1, {} } }, { 12 }, false);
    other.conditions[0].currentValue = 1;
    EditorRules rules ({ &first, &second, &other }, {}, 5);

    rules.parameterChanged (0, 5.0f);
    EXPECT_EQ (first.conditions[0].currentValue, 5);
    EXPECT_EQ (second.conditions[0].currentValue, 5);
    EXPECT_EQ (second.conditions[1].currentValue, 5);
    EXPECT_TRUE (first.changed && second.changed);
    EXPECT_FALSE (other.changed);

    rules.apply (containers);
    EXPECT_FALSE (dimmed (10));
    EXPECT_FALSE (dimmed (11));
    // A rule that did not change is left alone, even where its state and its targets disagree.
    EXPECT_FALSE (dimmed (12));
}

TEST_F (RulesFixture, ASwitchRuleShowsTheGroupOfItsValueAndNothingOutsideItsGroups)
{
    // Value 0 shows group {10, 11}, value 1 shows {12}. Values 2 and -1 have no group, so every
    // container in the rule's groups is hidden.
    SwitchRule rule (2, { { 10, 11 }, { 12 } });
    SwitchRule later (2, { { 13 } });
    EditorRules rules ({}, { &rule, &later }, 5);

    struct Case
    {
        float value;
        bool shown10, shown11, shown12;
    };
    const Case cases[] { { 0.0f, true, true, false }, { 1.0f, false, false, true }, { 2.0f, false, false, false }, { -1.0f, false, false, false } };
    for (const auto& c : cases)
    {
        rules.parameterChanged (2, c.value);
        rules.apply (containers);
        EXPECT_EQ (visible (10), c.shown10) << c.value;
        EXPECT_EQ (visible (11), c.shown11) << c.value;
        EXPECT_EQ (visible (12), c.shown12) << c.value;
    }
    // A second switch rule on the parameter follows it too.
    EXPECT_FALSE (visible (13));
    rules.parameterChanged (2, 0.0f);
    rules.apply (containers);
    EXPECT_TRUE (visible (13));
}

TEST_F (RulesFixture, TargetsWithoutContainersAndUnknownParametersAreSkipped)
{
    DimRule dim ({ { 0, {} } }, { 10, 99, -1 }, false);
    SwitchRule switching (0, { { 98 }, { 11 } });
    EditorRules rules ({ &dim }, { &switching }, 5);

    // Ids 7 and -3 lie outside the inputs 0 to 4 and mark no rule changed.
    rules.parameterChanged (7, 1.0f);
    rules.parameterChanged (-3, 1.0f);
    EXPECT_FALSE (dim.changed || switching.changed);

    // Reading 0 everywhere leaves the dim rule failing, which dims 10, and selects switch group 0.
    // That shows container 98, which has no entry, so 11 is hidden; targets 99, -1 and 98 are
    // passed over.
    rules.readAll ([] (int) { return 0.0f; });
    rules.apply (containers);
    EXPECT_TRUE (dimmed (10));
    EXPECT_FALSE (visible (11));
}
