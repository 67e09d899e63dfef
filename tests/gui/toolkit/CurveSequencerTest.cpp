/*
 * Tests a step-sequencer container built from sixteen step-value parameters and, optionally,
 * sixteen curve-kind parameters. The fixture builds a processor from that parameter list, creates
 * the container through ContainerBuilder, attaches it to the processor's state, sizes it and
 * refreshes it. Tests then press, drag and click at points derived from the grid's geometry. They
 * check the step's own atomic fields and the host's plain values together, so each gesture is
 * verified on both sides. setUpAsTheEditor must run before any test that relies on snapping or on
 * a step count other than sixteen.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/ContainerBuilder.h"
#include "gui/toolkit/CurveSequencerContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    // Sixteen step values (0..1) and, when asked, sixteen curve kinds (0..4).
    class SequencerParameterList : public ParameterList
    {
    public:
        // Ids 0..15 are step values and 16..31 are kinds, so the kind of step k is always id 16 +
        // k; the tests rely on this mapping.
        explicit SequencerParameterList (bool withKinds) : ParameterList (withKinds ? 32 : 16)
        {
            for (int i = 0; i < 16; ++i)
                addParameter (i, "Step" + number (i), 0.0f, 1.0f, 0.5f, ParameterKind::Number);
            // withKinds is part of the loop condition, so without kinds this loop runs zero times
            // and the list holds only the sixteen values.
            for (int i = 0; withKinds && i < 16; ++i)
                addParameter (16 + i, "Kind" + number (i), 0.0f, 4.0f, 0.0f, ParameterKind::Integer, { ParameterFlag::Stepped });
        }

        std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }

        // One-based and zero-padded to two digits: i = 2 gives "03" and i = 11 gives "12", which
        // matches the "Step03" and "Kind12" names the right-click test expects.
        static std::string number (int i) { return juce::String (i + 1).paddedLeft ('0', 2).toStdString(); }
    };

    struct CurveSequencerFixture : ::testing::Test
    {
        // TEST_F fixtures use the default and get kinds; CurveSequencerWithoutKinds passes false.
        explicit CurveSequencerFixture (bool withKinds = true)
            : processor (std::make_unique<SequencerParameterList> (withKinds)),
              container (create (processor, withKinds ? 32 : 16))
        {
            container->attach (processor.parameters);
            container->setBounds (0, 0, 480, 300);
            container->refresh();
        }

        // Descriptor 0 is the container's own parameter and 1..descriptors-1 are linked, so with
        // kinds there are 31 linked descriptors. The dynamic_cast yields null if the builder made
        // another type, which the first test asserts against.
        static std::unique_ptr<CurveSequencerContainer> create (ControlsProcessor& p, int descriptors)
        {
            std::vector<ParameterBase*> linked;
            for (int i = 1; i < descriptors; ++i)
                linked.push_back (p.descriptor (i));
            ContainerBuilder builder;
            auto* built = builder.createContainer (p.descriptor (0), "SEQUENCE", ContainerType::CurveSequencer, linked, {}, {});
            return std::unique_ptr<CurveSequencerContainer> (dynamic_cast<CurveSequencerContainer*> (built));
        }

        // What the instrument's editor sets up.
        void setUpAsTheEditor (int steps = 16)
        {
            // 25 lines at k/24, from 0 to 1 inclusive, so adjacent lines are 1/24 apart.
            std::vector<CurveSequencerGridLabel> lines;
            for (int k = 0; k <= 24; ++k)
                lines.push_back ({ (float) k / 24.0f, "", false, 0.4f });
            grid().setGridLabels (lines);
            grid().snapCentre = 0.5f;
            grid().snapToLines = true;
            // The grid and the container both hold a step count; both are set before resized() so
            // the layout uses the new count.
            grid().stepCount = steps;
            container->stepCount = steps;
            for (auto& step : container->steps)
                step->baseLevel = 0.5f;
            container->resized();
        }

        CurveSequencerGrid& grid() { return container->grid; }
        CurveSequencerStep& step (int k) { return *container->steps[(size_t) k]; }
        // With kinds curveArea is 0.88, so the curves use the top 88% of the grid and the footers
        // sit below.
        float curveHeight() { return container->curveArea * (float) grid().getHeight(); }
        // A point in the container over step k at a value (0..1) of the curve area.
        juce::Point<float> valuePoint (int k, float value)
        {
            // Each column is grid width / stepCount wide; the point is at the column centre. y
            // runs downwards, so value 1 maps to the top of the grid and value 0 to the bottom of
            // the curve area.
            const float w = (float) grid().getWidth() / (float) grid().stepCount;
            return grid().getPosition().toFloat() + juce::Point<float> (w * ((float) k + 0.5f), (1.0f - value) * curveHeight());
        }
        juce::Point<float> footerPoint (int k)
        {
            const float w = (float) grid().getWidth() / (float) grid().stepCount;
            // Midway between the bottom of the curve area and the grid bottom, i.e. the centre of
            // the footer band: at curveArea 0.88 this is 0.94 of the grid height.
            const float y = 0.5f * (curveHeight() + (float) grid().getHeight());
            return grid().getPosition().toFloat() + juce::Point<float> (w * ((float) k + 0.5f), y);
        }
        // Plain values: 0..1 for steps and 0..4 for kinds.
        float hostValue (int id) { return processor.plainValue (id); }

        // Members are constructed in declaration order, so the scale is in force before processor
        // and container exist, and processor exists before create() reads its descriptors.
        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;
        std::unique_ptr<CurveSequencerContainer> container;
    };

    struct CurveSequencerWithoutKinds : CurveSequencerFixture
    {
        CurveSequencerWithoutKinds() : CurveSequencerFixture (false) {}
    };
}

TEST_F (CurveSequencerFixture, BuildsSixteenStepsWithFootersUnderTheGrid)
{
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->steps.size(), 16u);
    // With kinds, 12% of the height goes to the footers.
    EXPECT_FLOAT_EQ (container->curveArea, 0.88f);
    EXPECT_TRUE (container->refreshOnTimer);
    // The grid is the last child and so receives mouse events over the steps.
    EXPECT_EQ (container->getChildComponent (container->getNumChildComponents() - 1), &grid()) << "the grid lies on top";
    // Seven labels before setUpAsTheEditor replaces them.
    EXPECT_EQ (grid().getGridLabels().size(), 7u);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (step (k).kindDescriptor, processor.descriptor (16 + k));
        EXPECT_GT (step (k).footer.getHeight(), 0);
    }
}

TEST_F (CurveSequencerWithoutKinds, WithoutKindsTheCurvesFillTheHeight)
{
    // Without kind parameters no footer space is reserved.
    EXPECT_FLOAT_EQ (container->curveArea, 1.0f);
    for (auto& s : container->steps)
    {
        EXPECT_EQ (s->kindDescriptor, nullptr);
        EXPECT_EQ (s->footer.getHeight(), 0);
    }
}

// Each click is taken on the same container, so the step values carry over from one iteration to
// the next.
TEST_F (CurveSequencerFixture, SnapsEveryHeightToTheNearestOfTwentyFiveLines)
{
    setUpAsTheEditor();
    EXPECT_TRUE (grid().drawsLinesAsOnePath());
    GuiTest::SyntheticMouse mouse (*container);
    for (int k = 0; k <= 24; ++k)
    {
        // Just under half a line's distance above or below line k, inside the range.
        const float offset = (k % 2 == 0 ? 1.0f : -1.0f) * 0.018f;
        const float clicked = juce::jlimit (0.001f, 0.999f, (float) k / 24.0f + offset);
        const int column = k % 16;
        mouse.click (valuePoint (column, clicked));
        SCOPED_TRACE (k);
        EXPECT_NEAR (step (column).value.load(), (float) k / 24.0f, 1.0e-5f);
        EXPECT_NEAR (hostValue (column), (float) k / 24.0f, 1.0e-5f);
    }
}

TEST_F (CurveSequencerFixture, WithoutSnapAClickSetsTheClickedHeight)
{
    GuiTest::SyntheticMouse mouse (*container);
    mouse.click (valuePoint (3, 0.3f));
    // The tolerance is one pixel expressed in value units.
    EXPECT_NEAR (step (3).value.load(), 0.3f, 1.0f / curveHeight());
    EXPECT_NEAR (hostValue (3), 0.3f, 1.0f / curveHeight());
}

// The step before the changed one takes the changed step's start as its endValue, wrapping from
// step 0 to the last active step. A kind-3 step starts at 1 regardless of its value.
TEST_F (CurveSequencerFixture, EndValuesFollowTheNextStep)
{
    struct Case
    {
        int steps;
        int changed;
        int previous;
        int changedKind;
        float value;
        float endValue;
    };
    const Case cases[] = {
        { 16, 0, 15, 0, 0.2f, 0.2f },
        { 16, 5, 4, 1, 0.7f, 0.7f },
        { 16, 9, 8, 3, 0.3f, 1.0f }, // a falling step starts at the top
        { 8, 0, 7, 4, 0.9f, 0.9f },
        { 8, 7, 6, 0, 0.1f, 0.1f },
        { 8, 3, 2, 3, 0.6f, 1.0f },
    };
    // The same container serves every case; each case resets the step count through
    // setUpAsTheEditor.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.steps << " steps, step " << c.changed);
        setUpAsTheEditor (c.steps);
        // setValueNotifyingHost takes a normalised value, so the plain kind is converted first;
        // step values already span 0..1, so 174 passes the value directly.
        processor.host (16 + c.changed).setValueNotifyingHost (processor.host (16 + c.changed).convertTo0to1 ((float) c.changedKind));
        processor.host (c.changed).setValueNotifyingHost (c.value);
        container->refresh();
        EXPECT_FLOAT_EQ (step (c.previous).endValue, c.endValue);
        // refresh() clears the changed step's dirty flag after propagating its start.
        EXPECT_FALSE (step (c.changed).dirty.load());
    }
}

TEST_F (CurveSequencerFixture, EightStepsShowTwiceAsWideAndPressesStayOnThem)
{
    setUpAsTheEditor (8);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (step (k).isVisible(), k < 8) << k;
    EXPECT_NEAR ((float) step (0).getWidth(), (float) grid().getWidth() / 8.0f, 1.0f);
    // Positions past either edge clamp to the first or last active step, here 0 and 7.
    EXPECT_EQ (grid().stepIndexAt ((float) grid().getWidth() - 1.0f), 7);
    EXPECT_EQ (grid().stepIndexAt (1.0e6f), 7);
    EXPECT_EQ (grid().stepIndexAt (-5.0f), 0);
}

// A footer click adds one to the kind, wrapping 4 to 0. A drag copies the pressed step's starting
// kind, uncycled, to every footer it crosses, including the release footer. Returning to the
// pressed footer before release still cycles it, while footers passed on the way keep the copied
// kind.
TEST_F (CurveSequencerFixture, FooterClicksCycleAndDragsCopyTheKind)
{
    struct Case
    {
        const char* name;
        int startKind;
        int press;
        std::vector<int> dragThrough;
        int release;
        std::vector<std::pair<int, int>> expected; // step, kind
    };
    const Case cases[] = {
        { "click", 0, 2, {}, 2, { { 2, 1 }, { 1, 0 }, { 3, 0 } } },
        { "click wraps", 4, 2, {}, 2, { { 2, 0 } } },
        { "drag right copies", 3, 1, { 2, 3 }, 4, { { 1, 3 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 0 } } },
        { "drag left copies", 2, 9, { 8 }, 7, { { 9, 2 }, { 8, 2 }, { 7, 2 }, { 10, 0 } } },
        { "out and back cycles", 1, 5, { 6 }, 5, { { 5, 2 }, { 6, 1 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every kind is reset to 0 so each case starts from the same state.
        for (int k = 0; k < 16; ++k)
            processor.host (16 + k).setValueNotifyingHost (0.0f);
        auto& pressed = processor.host (16 + c.press);
        pressed.setValueNotifyingHost (pressed.convertTo0to1 ((float) c.startKind));
        GuiTest::SyntheticMouse mouse (*container);
        mouse.press (footerPoint (c.press));
        for (int k : c.dragThrough)
            mouse.drag (footerPoint (k));
        // The release position is reached by a drag event first, as a real pointer would, before
        // the release.
        mouse.drag (footerPoint (c.release));
        mouse.release (footerPoint (c.release));
        for (const auto& [k, kind] : c.expected)
        {
            EXPECT_EQ (step (k).curveKind.load(), kind) << "step " << k;
            EXPECT_EQ (step (k).footer.curveKind.load(), kind) << "step " << k;
            EXPECT_FLOAT_EQ (hostValue (16 + k), (float) kind) << "step " << k;
        }
        // Values stay at the parameter default of 0.5.
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ (step (k).value.load(), 0.5f) << "footer gestures leave values alone";
    }
}

TEST_F (CurveSequencerFixture, RepeatedFooterClicksCycleThroughEveryKind)
{
    GuiTest::SyntheticMouse mouse (*container);
    // Starting from the default kind 0, five clicks run through 1, 2, 3, 4 and back to 0.
    for (int expected : { 1, 2, 3, 4, 0 })
    {
        mouse.click (footerPoint (6));
        EXPECT_EQ (step (6).curveKind.load(), expected);
    }
}

TEST_F (CurveSequencerFixture, ADragIsOneUndoTransaction)
{
    GuiTest::SyntheticMouse mouse (*container);
    // The state is written before the history is cleared, so the pre-gesture values form the base
    // that undo returns to.
    processor.parameters.copyState();
    processor.undo().clearUndoHistory();
    mouse.press (valuePoint (0, 0.9f));
    processor.parameters.copyState(); // the state's timer writes the tree between drag events
    for (int k = 1; k < 4; ++k)
    {
        // Each drag lands on a new column and sets it to 0.1 * k, so steps 0..3 all move well away
        // from 0.5.
        mouse.drag (valuePoint (k, 0.1f * (float) k));
        processor.parameters.copyState();
    }
    mouse.release (valuePoint (3, 0.3f));
    for (int k = 0; k < 4; ++k)
        EXPECT_GT (std::abs (hostValue (k) - 0.5f), 0.05f) << k;

    // A single undo restores all four steps, and nothing is left to undo.
    processor.undo().undo();
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (hostValue (k), 0.5f, 1.0e-5f) << k;
    EXPECT_FALSE (processor.undo().canUndo()) << "press, drags and release made one transaction";
}

TEST_F (CurveSequencerFixture, RightClicksAskForTheValueOrTheKindOfTheStep)
{
    RecordingContainerDelegate owner;
    container->delegate = &owner;
    GuiTest::SyntheticMouse mouse (*container);
    // A right-click over the curve area reports the step-value parameter; over a footer it reports
    // the kind parameter, id 16 + 11 = 27.
    mouse.rightClick (valuePoint (2, 0.5f));
    mouse.rightClick (footerPoint (11));
    ASSERT_EQ (owner.calls.size(), 2u);
    EXPECT_EQ (owner.calls[0][0].name, "Step03");
    EXPECT_EQ (owner.calls[0][0].parameter, processor.descriptor (2));
    EXPECT_EQ (owner.calls[1][0].name, "Kind12");
    EXPECT_EQ (owner.calls[1][0].parameter, processor.descriptor (27));
    EXPECT_FLOAT_EQ (step (2).value.load(), 0.5f) << "a right press edits nothing";
}

TEST_F (CurveSequencerFixture, TheHighlightFadesOverItsLengthAndHoldsWhileDimmed)
{
    // With length 4 the level falls by 0.2 per refresh while undimmed. Dimming is set before tick
    // 2 and lifted before tick 4, so ticks 2 and 3 hold at 0.6 and the level reaches 0 at tick 6.
    step (4).startHighlight (4.0f);
    std::vector<float> levels;
    for (int tick = 0; tick < 7; ++tick)
    {
        if (tick == 2)
            container->setDimmed (true);
        if (tick == 4)
            container->setDimmed (false);
        container->refresh();
        levels.push_back (step (4).highlightLevel);
    }
    const std::vector<float> expected { 0.8f, 0.6f, 0.6f, 0.6f, 0.4f, 0.2f, 0.0f };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (levels[i], expected[i], 1.0e-6f) << "tick " << i;
    // At tick 6 the level is already 0, but the highlight becomes inactive only on the next
    // refresh.
    container->refresh();
    EXPECT_FALSE (step (4).highlightActive);
    EXPECT_FLOAT_EQ (step (4).highlightLevel, 0.0f);
}

TEST_F (CurveSequencerFixture, AHighlightOfNoLengthShowsNothing)
{
    // Zero, negative, NaN and infinite lengths each leave the highlight inactive at level 0 after
    // one refresh.
    for (float length : { 0.0f, -3.0f, std::nanf (""), INFINITY })
    {
        step (1).startHighlight (length);
        container->refresh();
        EXPECT_FALSE (step (1).highlightActive) << length;
        EXPECT_EQ (step (1).highlightLevel, 0.0f) << length;
    }
}

TEST_F (CurveSequencerFixture, GroupColoursAlternate)
{
    struct Case
    {
        float grouping;
        int length;
    };
    // Grouping maps to a group length: 1→1, 2→2, 0.5→2, 0.25→1, and 0.01, 0 or -1 all give one
    // group of 16.
    for (const auto& c : { Case { 1.0f, 1 }, Case { 2.0f, 2 }, Case { 0.5f, 2 }, Case { 0.25f, 1 }, Case { 0.01f, 16 }, Case { 0.0f, 16 }, Case { -1.0f, 16 } })
    {
        container->stepGrouping = c.grouping;
        // The accent colour is set after the grouping changes so that every step is recoloured
        // with the new group length.
        container->setAccentColour (juce::Colour (0xffff6759));
        EXPECT_EQ (container->colourGroupLength(), c.length) << c.grouping;
        for (int k = 0; k < 16; ++k)
        {
            // Even-numbered groups take the accent colour and odd-numbered groups the second
            // colour; the footer always matches its step.
            const auto expected = (k / c.length) % 2 == 0 ? juce::Colour (0xffff6759) : juce::Colour (0xffc44f44);
            EXPECT_EQ (step (k).colour, expected) << c.grouping << " step " << k;
            EXPECT_EQ (step (k).footer.colour, expected);
        }
    }
}

TEST (CurveSequencerStep, CurveEndsByKind)
{
    struct Case
    {
        int kind;
        float start, end;
    };
    // With value 0.3 and next 0.8: kind 0 stays flat, kinds 1 and 4 run from value to next, kind 2
    // rises from value to 1, kind 3 falls from 1 to value, and an unknown kind 9 behaves as 0.
    for (const auto& c : { Case { 0, 0.3f, 0.3f }, Case { 1, 0.3f, 0.8f }, Case { 2, 0.3f, 1.0f }, Case { 3, 1.0f, 0.3f },
                           Case { 4, 0.3f, 0.8f }, Case { 9, 0.3f, 0.3f } })
    {
        const auto [start, end] = CurveSequencerStep::curveEnds (c.kind, 0.3f, 0.8f);
        EXPECT_FLOAT_EQ (start, c.start) << c.kind;
        EXPECT_FLOAT_EQ (end, c.end) << c.kind;
    }
}

TEST (CurveSequencerStepFooter, IconsStayInsideTheFooter)
{
    for (int kind = 0; kind <= 4; ++kind)
    {
        const auto icon = CurveSequencerStepFooter::createIcon (kind, 30.0f, 20.0f);
        EXPECT_FALSE (icon.isEmpty()) << kind;
        EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 30.0f, 20.0f).contains (icon.getBounds())) << kind;
    }
    // Kinds outside 0..4 produce no icon.
    EXPECT_TRUE (CurveSequencerStepFooter::createIcon (5, 30.0f, 20.0f).isEmpty());
    // The rising line of kind 2: from the bottom left to the top right of the icon box.
    const auto rising = elementsOf (CurveSequencerStepFooter::createIcon (2, 30.0f, 20.0f));
    ASSERT_EQ (rising.size(), 2u);
    // The points are inset by a quarter of each side: 30/4 = 7.5 and 3·30/4 = 22.5 across, 3·20/4
    // = 15 and 20/4 = 5 down.
    EXPECT_EQ (rising[0].point, juce::Point<float> (7.5f, 15.0f));
    EXPECT_EQ (rising[1].point, juce::Point<float> (22.5f, 5.0f));
}

TEST (CurveSequencerHardening, FewerDescriptorsAndUnresolvedParametersStayInBounds)
{
    ScopedEditorScale scale (590.0f);
    // This processor has no kind parameters, so only ids 0..15 resolve.
    ControlsProcessor processor (std::make_unique<SequencerParameterList> (false));
    // Descriptors the state does not know, one with an empty range.
    Parameter stranger (0, "Stranger", makeNumericRange (0.0f, 1.0f, ParameterKind::Number), 0.5f, 0);
    Parameter flat (1, "Flat", makeNumericRange (1.0f, 1.0f, ParameterKind::Number), 1.0f, 0);

    struct Case
    {
        const char* name;
        Parameter* own;
        std::vector<Parameter*> linked;
        size_t steps;
    };
    // The step count is one for the container's own parameter plus one per linked entry, null
    // entries included: 1 + 4 = 5, 1 + 0 = 1, 1 + 2 = 3.
    const Case cases[] = {
        { "five of the state's", processor.descriptor (0), { processor.descriptor (1), processor.descriptor (2), processor.descriptor (3), processor.descriptor (4) }, 5 },
        { "one null", nullptr, {}, 1 },
        { "unresolved", &stranger, { &flat, nullptr }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Built directly rather than through ContainerBuilder, so null and foreign descriptors
        // reach the constructor unchanged.
        CurveSequencerContainer container (c.own, c.linked, "SEQ");
        ASSERT_EQ (container.steps.size(), c.steps);
        container.attach (processor.parameters);
        container.setBounds (0, 0, 320, 200);
        container.setAccentColour (juce::Colour (0xff54bd61));
        RecordingContainerDelegate owner;
        container.delegate = &owner;

        GuiTest::SyntheticMouse mouse (container);
        const auto area = container.grid.getBounds().toFloat();
        // Pressing at x and releasing at 1 - x makes the drags cross the grid left to right,
        // through the middle and right to left.
        for (float x : { 0.02f, 0.5f, 0.98f })
        {
            mouse.press (area.getRelativePoint (x, 0.2f));
            mouse.drag (area.getRelativePoint (1.0f - x, 0.9f));
            mouse.release (area.getRelativePoint (1.0f - x, 0.9f));
            mouse.rightClick (area.getRelativePoint (x, 0.5f));
        }
        processor.host (0).setValueNotifyingHost (0.25f);
        for (auto& step : container.steps)
        {
            container.stepValueChanged (step->index, step->value);
            step->startHighlight (0.0f);
        }
        // Indexes below zero and past the last step go through the same path as valid ones; the
        // checks below require every step to stay finite and within 0..1.
        container.stepValueChanged (-1, 0.5f);
        container.stepValueChanged (99, 0.5f);
        container.refresh();
        for (auto& step : container.steps)
        {
            EXPECT_TRUE (std::isfinite (step->value.load())) << step->index;
            EXPECT_GE (step->value.load(), 0.0f);
            EXPECT_LE (step->value.load(), 1.0f);
            EXPECT_TRUE (std::isfinite (step->endValue)) << step->index;
            EXPECT_TRUE (std::isfinite (step->highlightLevel)) << step->index;
        }
        // Painting after the gestures exercises drawing with unresolved and empty-range
        // parameters.
        GuiTest::render (container);
    }
}

TEST_F (CurveSequencerFixture, DrawsCurvesFillsAndRandomBars)
{
    setUpAsTheEditor();
    for (int k = 0; k < 16; ++k)
    {
        // Values ramp evenly from 0 at step 0 to 1 at step 15.
        processor.host (k).setValueNotifyingHost ((float) k / 15.0f);
        step (k).randomness = 0.3f;
    }
    container->setAccentColour (juce::Colour (0xff00b8f8));
    container->refresh();
    step (5).startHighlight (12.0f);
    container->refresh();
    const auto image = GuiTest::render (*container);
    GuiTest::writeSnapshot (image, "curve-sequencer");

    // Step 15 stands at 1: between the top and the base level its area is filled.
    const auto filled = step (15).getBounds().toFloat().getCentre().translated (-(float) step (15).getWidth() / 4.0f, -curveHeight() / 4.0f);
    EXPECT_FALSE (GuiTest::near (GuiTest::pixel (image, filled), GuiTest::background, 8)) << GuiTest::hex (GuiTest::pixel (image, filled));
    // Step 0 stands at 0: above the base level and away from the lines nothing is drawn.
    const auto empty = step (0).getBounds().toFloat().getTopLeft().translated ((float) step (0).getWidth() / 4.0f, curveHeight() * 0.1f);
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, empty), GuiTest::background, 8)) << GuiTest::hex (GuiTest::pixel (image, empty));

    container->setDimmed (true);
    GuiTest::writeSnapshot (GuiTest::render (*container), "curve-sequencer-dimmed");
}

// Host automation of the steps arrives on the audio thread while the editor refreshes; the
// ThreadSanitizer run checks that the listeners only record values.
TEST (ConcurrentParameterChange, CurveSequencerStepsFollowAnotherThread)
{
    ScopedEditorScale scale (590.0f);
    ControlsProcessor processor (std::make_unique<SequencerParameterList> (true));
    std::vector<Parameter*> linked;
    for (int i = 1; i < 32; ++i)
        linked.push_back (processor.descriptor (i));
    CurveSequencerContainer container (processor.descriptor (0), linked, "SEQ");
    container.attach (processor.parameters);
    container.setBounds (0, 0, 320, 200);

    // Each round sets step round % 16 to round / 200 and its kind to round % 5. Step 7 is last
    // touched in round 199 = 12·16 + 7, which gives value 199/200 and kind 199 % 5 = 4.
    std::thread audio ([&] {
        for (int round = 0; round < 200; ++round)
        {
            processor.host (round % 16).setValueNotifyingHost ((float) round / 200.0f);
            auto& kind = processor.host (16 + round % 16);
            kind.setValueNotifyingHost (kind.convertTo0to1 ((float) (round % 5)));
        }
    });
    // The refreshes run while the other thread is still writing.
    for (int tick = 0; tick < 50; ++tick)
        container.refresh();
    audio.join();
    // A refresh after join picks up the final writes before the checks.
    container.refresh();

    EXPECT_NEAR (container.steps[7]->value.load(), 199.0f / 200.0f, 1.0e-6f) << "round 199 sets step 8";
    EXPECT_EQ (container.steps[7]->curveKind.load(), 4);
    EXPECT_EQ (container.steps[7]->footer.curveKind.load(), 4);
    // Step 7 has kind 4, which starts at its own value, so step 6's endValue equals that value.
    EXPECT_FLOAT_EQ (container.steps[6]->endValue, 199.0f / 200.0f);
}
