// The displays that follow parameters and engine values on the editor's timer.
#include "gui/editor/instrument/IlvexEditor.h"

#include "engine/core/FmParameterIds.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/WaveshaperViewContainer.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace P = FmParameterId;

namespace
{
    // The constructor opens an editor; tests may call reopenEditor to check what a new editor
    // reads when it is built.
    struct LiveDisplaysFixture : ::testing::Test
    {
        LiveDisplaysFixture() { reopenEditor(); }

        void reopenEditor()
        {
            // The old editor is destroyed before the new one is built, so two editors never exist
            // at once over the processor.
            editor.reset();
            editor = std::make_unique<IlvexEditor> (processor);
        }

        // One tick of the editor's timer.
        void tick() { editor->timerCallback(); }

        UIContainer* find (int id) const { return editor->getContainer (id); }

        void set (const juce::String& identifier, float plainValue)
        {
            auto* parameter = processor.parameters.getParameter (identifier);
            // A failed ASSERT returns only from this helper, and the test goes on afterwards.
            ASSERT_NE (parameter, nullptr) << identifier;
            // The plain value is converted to 0..1 and set with notification, as host automation
            // would set it.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        // These find containers by parameter id. dynamic_cast to a reference throws std::bad_cast
        // if the container has another type.
        CurveSequencerContainer& sequencer() { return dynamic_cast<CurveSequencerContainer&> (*find (P::MotionSeqStep01)); }
        WaveshaperWindow& waveshaper() { return dynamic_cast<WaveshaperViewContainer&> (*find (P::WaveshaperView)).window; }
        FilterView& filter() { return dynamic_cast<FilterContainer&> (*find (P::FilterCutoff)).view; }

        const ScopedEditorScale scale { 590.0f };
        TemporaryLocations temporary;
        IlvexProcessor processor { temporary.locations };
        std::unique_ptr<IlvexEditor> editor;
    };

    juce::String stepIdentifier (int step)
    {
        // Pads to two digits: 1 gives "MotionSeqStep01", 16 gives "MotionSeqStep16".
        return juce::String ("MotionSeqStep") + (step < 10 ? "0" : "") + juce::String (step);
    }
}

TEST_F (LiveDisplaysFixture, TheSequencerGridHasTwentyFiveLinesAndFillsTowardsTheMiddle)
{
    auto& steps = sequencer();
    const auto& lines = steps.grid.getGridLabels();
    ASSERT_EQ (lines.size(), 25u);
    for (size_t k = 0; k < lines.size(); ++k)
    {
        // Positions run 0, 1/24 … 1, which gives 25 lines with 24 gaps.
        EXPECT_FLOAT_EQ (lines[k].position, (float) k / 24.0f);
        EXPECT_TRUE (lines[k].text.isEmpty());
        EXPECT_FALSE (lines[k].labelBelowLine);
        EXPECT_FLOAT_EQ (lines[k].opacity, 0.4f);
    }
    // Snapping centres on 0.5, and every step's fill starts from 0.5.
    EXPECT_FLOAT_EQ (steps.grid.snapCentre, 0.5f);
    for (auto& step : steps.steps)
        EXPECT_FLOAT_EQ (step->baseLevel, 0.5f);
}

TEST_F (LiveDisplaysFixture, ShorteningTheSequenceEndsEachCurveWhereTheShorterCycleContinues)
{
    auto& steps = sequencer();
    for (int step = 1; step <= 16; ++step)
        set (stepIdentifier (step), (float) step / 20.0f);

    struct Case
    {
        int firstStepKind;
        float expectedEndOfStep8;
    };
    for (const auto& c : { Case { 0, 0.05f }, Case { 3, 1.0f } })
    {
        steps.steps[0]->curveKind = c.firstStepKind;
        // Setting 16 and ticking first makes the later 8 a real change in every case.
        set ("MotionSeqLength", 16.0f);
        tick();
        set ("MotionSeqLength", 8.0f);
        EXPECT_EQ (steps.stepCount, 16) << "nothing changes before the timer";
        tick();

        EXPECT_EQ (steps.stepCount, 8);
        EXPECT_EQ (steps.grid.stepCount, 8);
        // A step ends at the next step's value, and the last step wraps to step 1. At length 8
        // with kind 0, step 8 ends at step 1's 0.05; with kind 3 it ends at 1.0. Step 4 ends at
        // step 5's 0.25.
        EXPECT_NEAR (steps.steps[7]->endValue, c.expectedEndOfStep8, 1.0e-6f) << c.firstStepKind;
        EXPECT_NEAR (steps.steps[3]->endValue, 0.25f, 1.0e-6f);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (steps.steps[(size_t) k]->isVisible(), k < 8) << k;
    }

    steps.steps[0]->curveKind = 0;
    set ("MotionSeqLength", 16.0f);
    tick();
    EXPECT_EQ (steps.stepCount, 16);
    // Back at 16, step 8 ends at step 9's 0.45 and step 16 wraps to step 1's 0.05.
    EXPECT_NEAR (steps.steps[7]->endValue, 0.45f, 1.0e-6f);
    EXPECT_NEAR (steps.steps[15]->endValue, 0.05f, 1.0e-6f);
}

TEST_F (LiveDisplaysFixture, ALengthOutsideTheStepsThereAreIsKeptWithinThem)
{
    // applyLength is called on the display directly, with no tick in between.
    MotionSequencerDisplay display (sequencer());
    struct Case
    {
        float length;
        int steps;
    };
    // Lengths are held within 1 to 16 and rounded with halves up (8.4 → 8, 8.5 → 9). NaN and
    // infinity give 16.
    for (const auto& c : { Case { 20.0f, 16 }, Case { 17.0f, 16 }, Case { 0.0f, 1 }, Case { -3.0f, 1 }, Case { 8.4f, 8 },
                           Case { 8.5f, 9 }, Case { std::numeric_limits<float>::quiet_NaN(), 16 },
                           Case { std::numeric_limits<float>::infinity(), 16 } })
    {
        display.applyLength (c.length);
        EXPECT_EQ (sequencer().stepCount, c.steps) << c.length;
        EXPECT_EQ (sequencer().grid.stepCount, c.steps) << c.length;
    }
}

TEST_F (LiveDisplaysFixture, RandomnessInPercentReachesTheContainerAndEveryStep)
{
    // 50 percent arrives as 0.5 on the container and on each step.
    set ("MotionSeqRandomness", 50.0f);
    tick();
    EXPECT_FLOAT_EQ (sequencer().randomness, 0.5f);
    for (auto& step : sequencer().steps)
        EXPECT_FLOAT_EQ (step->randomness, 0.5f);
}

TEST_F (LiveDisplaysFixture, GridSnapIsTakenAtConstructionAndFollowsTheSwitchOnTheTimer)
{
    // The switch's starting value is read when the editor is built.
    EXPECT_FALSE (sequencer().grid.snapToLines);
    set ("MotionSeqGridSnap", 1.0f);
    // The parameter changed, but the grid waits for the tick.
    EXPECT_FALSE (sequencer().grid.snapToLines);
    tick();
    EXPECT_TRUE (sequencer().grid.snapToLines);

    reopenEditor();
    // A new editor reads the switch as it is built.
    EXPECT_TRUE (sequencer().grid.snapToLines);
}

TEST_F (LiveDisplaysFixture, TheWaveshaperStrengthMattersOnlyWhileOnWithAlgorithmTwoOrThree)
{
    auto& strength = *find (P::WaveshaperStrength);
    struct Case
    {
        float state, algorithm;
        bool dimmed;
    };
    // Strength counts only with the state at 1 and the algorithm at 2 or 3. Every other pair dims
    // it, including algorithms 0 and 8.
    for (const auto& c : { Case { 1, 1, true }, Case { 1, 2, false }, Case { 1, 3, false }, Case { 0, 3, true },
                           Case { 0, 2, true }, Case { 1, 8, true }, Case { 1, 0, true } })
    {
        set ("WaveshaperState", c.state);
        set ("WaveshaperAlgorithm", c.algorithm);
        tick();
        EXPECT_EQ (strength.dimmed, c.dimmed) << c.state << " " << c.algorithm;
        // The waveshaper window follows the algorithm even while strength is dimmed.
        EXPECT_EQ (waveshaper().algorithm, (int) c.algorithm);
        EXPECT_EQ (IlvexLiveDisplays::usesStrength (c.state, c.algorithm), ! c.dimmed);
    }

    // A new editor shows the state it opens over before its first tick (its containers are new:
    // look them up again).
    set ("WaveshaperAlgorithm", 2.0f);
    set ("WaveshaperState", 0.0f);
    reopenEditor();
    // No tick has run: the new editor took the state while it was being built.
    EXPECT_TRUE (find (P::WaveshaperStrength)->dimmed);
    set ("WaveshaperState", 1.0f);
    reopenEditor();
    EXPECT_FALSE (find (P::WaveshaperStrength)->dimmed);
    // A NaN algorithm is never 2 or 3.
    EXPECT_FALSE (IlvexLiveDisplays::usesStrength (1.0f, std::numeric_limits<float>::quiet_NaN()));
}

TEST_F (LiveDisplaysFixture, TheFilterPadFollowsTheTypeAndTheSecondStage)
{
    // Ending on 0 makes each step a change from the type before.
    for (int type : { 1, 2, 3, 0 })
    {
        set ("FilterType", (float) type);
        tick();
        EXPECT_EQ (filter().filterType, type);
    }
    set ("DoubleFilter", 1.0f);
    tick();
    EXPECT_EQ (filter().stageCount, 2);
    set ("DoubleFilter", 0.0f);
    tick();
    EXPECT_EQ (filter().stageCount, 1);

    struct Case
    {
        float value;
        int type;
    };
    // Rounds with halves up (2.4 → 2, 2.6 → 3, 0.5 → 1). Values outside 0 to 3, and NaN, give 0.
    for (const auto& c : { Case { 4.0f, 0 }, Case { -1.0f, 0 }, Case { 2.4f, 2 }, Case { 2.6f, 3 }, Case { 0.5f, 1 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
        EXPECT_EQ (IlvexLiveDisplays::filterTypeFor (c.value), c.type) << c.value;
}

TEST_F (LiveDisplaysFixture, TheCurrentStepFlashesOnceWhenItMovesToAStepThatExists)
{
    MotionSequencerDisplay display (sequencer());
    auto& steps = sequencer().steps;
    // Shown (a dimmed sequencer holds its flashes), no flash and no repaint pending.
    sequencer().setDimmed (false);
    for (auto& step : steps)
    {
        step->highlightActive = false;
        step->dirty = false;
    }
    const auto anyFlash = [&steps] {
        return std::any_of (steps.begin(), steps.end(), [] (auto& step) { return step->highlightActive; });
    };

    // -1 means no step is playing: nothing flashes, and the shown step is -1.
    display.showCurrentStep (-1.0f);
    EXPECT_FALSE (anyFlash());
    EXPECT_EQ (display.getShownStep(), -1);

    display.showCurrentStep (3.0f);
    ASSERT_TRUE (steps[3]->highlightActive);
    // The flash starts with length 12.
    EXPECT_FLOAT_EQ (steps[3]->highlightLength, 12.0f);
    for (int tick = 0; tick < 5; ++tick)
    {
        sequencer().refresh();
        display.showCurrentStep (3.0f);
    }
    // Each refresh advances the running flash. Showing the same step again does not restart it, so
    // five refreshes reach 5.
    EXPECT_EQ (steps[3]->highlightCount, 5) << "the same step on later ticks flashes only once";

    // 16 is past the last index, 15. These values, like NaN, flash no step.
    for (const float outside : { 16.0f, 200.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        steps[3]->highlightActive = false;
        display.showCurrentStep (outside);
        EXPECT_FALSE (anyFlash()) << outside;
    }

    // Back on step 3 while its last flash still fades: it flashes again from the start.
    steps[3]->highlightActive = true;
    display.showCurrentStep (3.0f);
    // The count back at 0 shows the flash began again.
    EXPECT_EQ (steps[3]->highlightCount, 0);
}

TEST_F (LiveDisplaysFixture, TheWaveshaperWindowShowsTheValuesTheEnginePlays)
{
    // Twenty blocks run before the tick, which then reads what the engine published.
    processor.prepareToPlay (48000.0, 256);
    set ("WaveshaperOffset", 50.0f);
    set ("WaveshaperDepth", 0.25f);
    set ("WaveshaperPeriod", 0.75f);
    set ("WaveshaperStrength", 0.5f);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
        processor.processBlock (buffer, midi);

    tick();
    // The offset is set as 50 and shown as 0.5.
    EXPECT_NEAR (waveshaper().offset, 0.5f, 1.0e-3f);
    EXPECT_NEAR (waveshaper().depth, 0.25f, 1.0e-3f);
    EXPECT_NEAR (waveshaper().period, 0.75f, 1.0e-3f);
    EXPECT_NEAR (waveshaper().strength, 0.5f, 1.0e-3f);
}

TEST_F (LiveDisplaysFixture, BeforeAnyAudioTheDisplaysShowWhatTheKnobsSetAndNoPlayingStep)
{
    // The Standalone without an audio device: the processor has run no block.
    editor->setSize (1400, 590);
    auto& waveshaperContainer = *find (P::WaveshaperView);
    auto& filterContainer = *find (P::FilterCutoff);
    set ("WaveshaperState", 1.0f);
    set ("WaveshaperOffset", 50.0f);
    set ("WaveshaperDepth", 0.25f);
    set ("WaveshaperPeriod", 0.75f);
    set ("WaveshaperStrength", 0.5f);
    set ("FilterState", 1.0f);
    set ("FilterCutoff", 900.0f);
    set ("FilterResonance", 4.0f);
    tick();
    EXPECT_NEAR (waveshaper().offset, 0.5f, 1.0e-3f);
    EXPECT_NEAR (waveshaper().depth, 0.25f, 1.0e-3f);
    EXPECT_NEAR (waveshaper().period, 0.75f, 1.0e-3f);
    EXPECT_NEAR (waveshaper().strength, 0.5f, 1.0e-3f);
    for (const auto& step : sequencer().steps)
        EXPECT_FALSE (step->highlightActive) << "no step plays before audio runs";
    // Rendered before any audio; compared after the engine has run.
    const auto waveshaperBefore = GuiTest::render (waveshaperContainer);
    const auto filterBefore = GuiTest::render (filterContainer);
    GuiTest::writeSnapshot (waveshaperBefore, "waveshaper-before-audio");
    GuiTest::writeSnapshot (filterBefore, "filter-before-audio");

    // Once the engine plays, it publishes the same values: nothing on either display moves.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
        processor.processBlock (buffer, midi);
    tick();
    EXPECT_FALSE (GuiTest::differ (GuiTest::render (waveshaperContainer), waveshaperBefore));
    EXPECT_FALSE (GuiTest::differ (GuiTest::render (filterContainer), filterBefore));
}

TEST_F (LiveDisplaysFixture, ChangesFromAnotherThreadReachTheDisplaysOnlyOnTheTimer)
{
    std::atomic<bool> done { false };
    // Many conflicting changes race the ticks on the main thread. The final settings, type 2 and
    // length 5, are made last, before done is set.
    std::thread automation ([this, &done] {
        for (int i = 0; i < 2000; ++i)
        {
            set ("FilterType", (float) (i % 4));
            set ("MotionSeqLength", (float) (1 + i % 16));
            set ("WaveshaperAlgorithm", (float) (i % 9));
            set ("MotionSeqGridSnap", (float) (i % 2));
        }
        set ("FilterType", 2.0f);
        set ("MotionSeqLength", 5.0f);
        done = true;
    });
    // The loop can stop before a tick that follows the final settings, so one more tick is made
    // after the join.
    while (! done)
        tick();
    automation.join();

    tick();
    EXPECT_EQ (filter().filterType, 2);
    EXPECT_EQ (sequencer().stepCount, 5);
}
