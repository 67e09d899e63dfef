/*
 * Tests the shared helpers of the extra GUI layer against an ExtraProcessor: the rounding rule,
 * finding and writing host parameters through HostParameterAccess, mapping between proportions and
 * plain values, ParameterSlots that carry value changes from any thread to the GUI,
 * PublishedValues that copy what the kernel publishes, and the extended container factory. Each
 * fixture test gets a fresh processor and works on its AudioProcessorValueTreeState. Tests that
 * check undo call copyState before each undo and clear the history first, so only the writes under
 * test can be undone.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"

#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/HostParameterAccess.h"
#include "gui/extra/ParameterSlots.h"
#include "gui/extra/PublishedValues.h"
#include "gui/extra/Rounding.h"
#include "gui/toolkit/SliderContainer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
    using Id = ExtraParameterList::Id;

    struct HelpersFixture : ::testing::Test
    {
        ExtraProcessor processor;
        // Bound to a member of processor, so processor must stay declared first to be constructed
        // before this reference is taken.
        juce::AudioProcessorValueTreeState& state = processor.parameters;
    };
}

TEST (Rounding, HalvesGoAwayFromZeroAndTheIntRangeHolds)
{
    struct Case
    {
        double value;
        int rounded;
        int truncated;
    };
    // Halves round away from zero and truncation goes toward zero, so -2.5 gives -3 and -2. Values
    // past the int range saturate at INT_MAX or INT_MIN, and NaN gives 0 for both.
    const Case cases[] = {
        { 0.5, 1, 0 },
        { 1.5, 2, 1 },
        { 2.5, 3, 2 },
        { -0.5, -1, 0 },
        { -2.5, -3, -2 },
        { 4.6, 5, 4 },
        { -4.6, -5, -4 },
        { 0.49, 0, 0 },
        { 1.0e20, INT_MAX, INT_MAX },
        { -1.0e20, INT_MIN, INT_MIN },
        { std::numeric_limits<double>::infinity(), INT_MAX, INT_MAX },
        { std::numeric_limits<double>::quiet_NaN(), 0, 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (roundHalfAwayFromZero (c.value), c.rounded) << c.value;
        EXPECT_EQ (truncateToInt (c.value), c.truncated) << c.value;
    }
    // Only asserts that the two rules disagree at 2.5, where this one gives 3.
    EXPECT_NE (roundHalfAwayFromZero (2.5), juce::roundToInt (2.5)) << "the rule differs from JUCE's on purpose";
}

TEST_F (HelpersFixture, LookUpsWithoutStateDescriptorOrParameterGiveNothing)
{
    // A descriptor with no matching ID in the state, so find has to report nothing for it.
    ParameterUI stranger (0, "NotAHostParameter", 0);
    EXPECT_EQ (HostParameterAccess::find (nullptr, processor.descriptor (Id::amount)), nullptr);
    EXPECT_EQ (HostParameterAccess::find (&state, (const ParameterBase*) nullptr), nullptr);
    EXPECT_EQ (HostParameterAccess::find (&state, &stranger), nullptr);
    EXPECT_EQ (HostParameterAccess::find (&state, juce::String()), nullptr);
    EXPECT_EQ (HostParameterAccess::find (&state, processor.descriptor (Id::amount)), &processor.host (Id::amount));

    // With no parameter, plainValue hands back the fallback it was given.
    EXPECT_FLOAT_EQ (HostParameterAccess::plainValue (nullptr, 3.0f), 3.0f);
    EXPECT_FALSE (HostParameterAccess::assign (&state, nullptr, 1.0f));
    juce::Component view;
    DragGesture drag (view);
    EXPECT_FALSE (HostParameterAccess::assignWithinAction (nullptr, 1.0f, drag));
    // Opening an action on a null state must leave no undo step behind, as the next check shows.
    HostParameterAccess::beginAction (nullptr);
    EXPECT_FALSE (processor.undo().canUndo());
}

TEST_F (HelpersFixture, AssignmentReachesEveryKindOfHostParameterAsOneUndoStep)
{
    struct Case
    {
        int id;
        float value;
        const char* kind;
    };
    // One parameter of each kind, to show assign handles integer, boolean and float parameters
    // alike.
    const Case cases[] = {
        { Id::byteFlags, 37.0f, "integer" },
        { Id::switchA, 1.0f, "on/off" },
        { Id::level, -6.5f, "float" },
    };
    for (const auto& c : cases)
    {
        processor.undo().clearUndoHistory();
        // Value to come back to after the undo below.
        const float before = processor.plainValue (c.id);
        // Counts the assignments that reach the host parameter, so a skipped write is visible as
        // no increase.
        AssignmentCounter counter (processor.host (c.id));
        EXPECT_TRUE (HostParameterAccess::assign (&state, &processor.host (c.id), c.value)) << c.kind;
        EXPECT_FLOAT_EQ (processor.plainValue (c.id), c.value) << c.kind;
        EXPECT_EQ (counter.count, 1) << c.kind;

        // Writing the value the parameter already holds returns false and sends nothing to the
        // host.
        EXPECT_FALSE (HostParameterAccess::assign (&state, &processor.host (c.id), c.value)) << c.kind << ": unchanged value skipped";
        EXPECT_EQ (counter.count, 1) << c.kind;

        processor.parameters.copyState();
        processor.undo().undo();
        EXPECT_FLOAT_EQ (processor.plainValue (c.id), before) << c.kind;
        // One undo restores the old value and leaves nothing more, so the accepted write was a
        // single step.
        EXPECT_FALSE (processor.undo().canUndo()) << c.kind << ": one step only";
    }
}

TEST_F (HelpersFixture, TheWritesOfOneDragAreOneUndoStep)
{
    auto* amount = &processor.host (Id::amount);
    juce::Component view;
    DragGesture drag (view);
    // The action is opened before the drag starts, so all writes inside the drag are grouped into
    // the one step undone below.
    HostParameterAccess::beginAction (&state);
    drag.start();
    for (float v : { 0.3f, 0.5f, 0.9f })
        EXPECT_TRUE (HostParameterAccess::assignWithinAction (amount, v, drag));
    // NaN is refused and the last accepted value stays.
    EXPECT_FALSE (HostParameterAccess::assignWithinAction (amount, std::nanf (""), drag));
    drag.end();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::amount), 0.9f);

    processor.parameters.copyState();
    processor.undo().undo();
    // 0.25 is the starting value of amount, the same value the slots test reads right after
    // attaching.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::amount), 0.25f);
    EXPECT_FALSE (processor.undo().canUndo());
}

TEST_F (HelpersFixture, ProportionsAreHeldToTheRange)
{
    auto& level = processor.host (Id::level);
    struct Case
    {
        float proportion;
        float value;
    };
    // Level spans -60 to 12, so proportion 0.5 gives -60 + 0.5 * 72 = -24. Proportions below 0 or
    // above 1 clamp to the ends, and NaN gives the minimum.
    for (const auto& c : { Case { 0.0f, -60.0f }, Case { 1.0f, 12.0f }, Case { 0.5f, -24.0f }, Case { -3.0f, -60.0f },
                           Case { 7.0f, 12.0f }, Case { std::nanf (""), -60.0f } })
        EXPECT_FLOAT_EQ (HostParameterAccess::valueAtProportion (level, c.proportion), c.value) << c.proportion;
    EXPECT_FLOAT_EQ (HostParameterAccess::proportionOf (level, -24.0f), 0.5f);
    // A value above the range maps to proportion 1.
    EXPECT_FLOAT_EQ (HostParameterAccess::proportionOf (level, 100.0f), 1.0f);
}

TEST_F (HelpersFixture, SlotsTakeChangesFromAnyThreadAndKeepEmptySlotsForMissingParameters)
{
    ParameterSlots slots;
    // Four slots: a null entry gives an empty slot, and amount appears twice to test which slot a
    // change reaches.
    slots.attach (state, { processor.descriptor (Id::amount), nullptr, processor.descriptor (Id::byteFlags), processor.descriptor (Id::amount) });
    ASSERT_EQ (slots.size(), 4u);
    EXPECT_EQ (slots.host (1), nullptr);
    // An index past the size gives null rather than failing.
    EXPECT_EQ (slots.host (9), nullptr);
    EXPECT_FALSE (slots.take (9).has_value());

    // The current values wait after attaching.
    EXPECT_FLOAT_EQ (slots.take (0).value_or (-1.0f), 0.25f);
    EXPECT_FALSE (slots.take (1).has_value());
    EXPECT_FLOAT_EQ (slots.take (2).value_or (-1.0f), 0.0f);
    // Slot 3 is drained as well, so nothing stays pending.
    slots.take (3);
    EXPECT_FALSE (slots.anyPending());

    // 200 writes from another thread; only the last one, 200, should be waiting afterwards.
    std::thread audio ([this] {
        for (int i = 1; i <= 200; ++i)
            processor.setPlain (Id::byteFlags, (float) i);
    });
    audio.join();
    EXPECT_FLOAT_EQ (slots.take (2).value_or (-1.0f), 200.0f) << "only the latest of many changes waits";
    EXPECT_FALSE (slots.take (2).has_value());

    processor.setPlain (Id::amount, 0.75f);
    EXPECT_FLOAT_EQ (slots.take (0).value_or (-1.0f), 0.75f) << "a parameter listed twice reaches its first slot";
    EXPECT_FALSE (slots.take (3).has_value());

    // Once detached, changes are no longer queued.
    slots.detach();
    processor.setPlain (Id::amount, 0.5f);
    EXPECT_FALSE (slots.anyPending());
}

TEST_F (HelpersFixture, PublishedValuesAreCopiedAndNeverWrittenBack)
{
    // Binding a descriptor that publishes nothing leaves the object unbound, and reads give 0.
    PublishedValues unbound;
    unbound.bind (state, processor.anyDescriptor (Id::silent));
    EXPECT_FALSE (unbound.isBound());
    EXPECT_FALSE (unbound.pull());
    EXPECT_FLOAT_EQ (unbound[0], 0.0f);

    PublishedValues lamp;
    // Bound with a size of 2.
    lamp.bind (state, processor.anyDescriptor (Id::lamp), 2);
    ASSERT_TRUE (lamp.isBound());
    // pull returns true only when the copied values changed; before anything is published it
    // returns false.
    EXPECT_FALSE (lamp.pull());
    processor.kernel().publish (Id::lamp, 0.8f);
    EXPECT_TRUE (lamp.pull());
    EXPECT_FLOAT_EQ (lamp[0], 0.8f);
    EXPECT_FLOAT_EQ (lamp[1], 0.0f) << "past the published size reads 0";
    EXPECT_FLOAT_EQ (lamp[5], 0.0f);
    EXPECT_FALSE (lamp.pull()) << "unchanged";
    // The processor still holds 0.8, so pulling and reading did not alter the published value.
    EXPECT_FLOAT_EQ (processor.publishedValue (Id::lamp), 0.8f);
}

TEST_F (HelpersFixture, TheExtendedFactoryLeavesTheToolkitTypesToTheToolkitAndNeverThrows)
{
    ExtraContainerBuilder builder;
    // A plain Slider type is built by the toolkit's own SliderContainer.
    std::unique_ptr<UIContainer> slider (builder.createContainer (processor.descriptor (Id::amount), "AMOUNT", ContainerType::Slider, {}, {}, {}));
    EXPECT_NE (dynamic_cast<SliderContainer*> (slider.get()), nullptr);
    // Unknown type numbers up to UINT_MAX return null instead of throwing.
    for (unsigned type : { 33u, 1000u, UINT_MAX })
        EXPECT_EQ (builder.createContainer (processor.descriptor (Id::amount), "X", type, {}, {}, {}), nullptr) << type;
}
