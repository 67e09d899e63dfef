#include "engine/synth/PolySynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace
{
    // A voice whose loudness the test decides.
    class FakeVoice : public MonoSynth
    {
    public:
        bool isSilent() const override { return silent; }
        void renderToOutput (float*, std::size_t, int) override {}
        bool updateActive() override { return ! silent || lastNoteIsOn() || ! pendingNotes.empty(); }
        void releaseEnvelopes() override { fastReleased = true; }

        bool silent = true;
        bool fastReleased = false;
    };

    struct PolyFixture : ::testing::Test
    {
        ParameterBufferList buffers;
        PolySynth<FakeVoice> synth { 14, buffers };
        NotesState notes;

        PolyFixture()
        {
            synth.matchBySerial = 1;
            synth.prepare (1, 48000.0);
        }

        // Hands the notes over and renders a block, as the kernel does; voices that got a
        // note-on start sounding.
        void distribute()
        {
            notes.changed = true;
            synth.distributeNotes (notes);
            if (afterHandOver)
                afterHandOver();
            synth.process (64);
            for (auto& v : synth.voices)
                if (v->lastNoteIsOn())
                    v->silent = false;
        }

        std::function<void()> afterHandOver;

        int voiceOf (int note) const
        {
            for (std::size_t i = 0; i < synth.voices.size(); ++i)
                if (synth.voices[i]->lastNoteIsOn() && synth.voices[i]->lastNote.note == note)
                    return (int) i;
            return -1;
        }

    };
}

TEST_F (PolyFixture, NewNotesTakeTheFirstSilentVoiceThenTheHighestUnclaimed)
{
    // Voices 0..2 keep sounding release tails; the first silent voice is 3.
    for (std::size_t i = 0; i < 3; ++i)
        synth.voices[i]->silent = false;
    notes.noteOn (60, 100, 0, 0);
    distribute();
    EXPECT_EQ (voiceOf (60), 3);

    // Nothing silent left: the highest-numbered voice not claimed in this pass.
    for (auto& v : synth.voices)
        v->silent = false;
    synth.voices[13]->lastSerial = 1000;   // keeps relief away from the voices under test
    notes.noteOn (62, 100, 0, 0);
    distribute();
    EXPECT_EQ (voiceOf (62), 13);
}

TEST_F (PolyFixture, ReliefNeverDropsAKeyThatAnotherVoiceHoldsAgain)
{
    // Note 40 plays and is released; its voice keeps sounding its tail as the oldest voice
    // while the same key is pressed again on another voice.
    notes.noteOn (40, 100, 0, 0);
    distribute();
    notes.noteOff (40, false, 0);
    distribute();
    for (int i = 1; i <= 9; ++i)
    {
        notes.noteOn (40 + i, 100, 0, 0);
        distribute();
    }
    notes.noteOn (40, 90, 0, 0);
    distribute();
    notes.noteOn (60, 100, 0, 0);
    distribute();

    bool held = false;
    for (const auto& record : notes.heldNotes)
        held = held || record.note == 40;
    EXPECT_TRUE (held);
    EXPECT_GE (voiceOf (40), 0);
}

TEST_F (PolyFixture, ElevenSoundingVoicesSendTheOldestNoteToFastRelease)
{
    for (int i = 0; i < 11; ++i)
    {
        notes.noteOn (40 + i, 100, 0, 0);
        distribute();
    }
    const int oldestVoice = voiceOf (40);
    notes.noteOn (70, 100, 0, 0);
    distribute();

    EXPECT_EQ (voiceOf (40), -1);
    EXPECT_TRUE (synth.voices[(std::size_t) oldestVoice]->fastReleased);
    for (const auto& record : notes.heldNotes)
        EXPECT_NE (record.note, 40);
}

TEST_F (PolyFixture, AKeyHeldOnTwoChannelsStaysOnItsVoice)
{
    notes.noteOn (40, 100, 1, 0);
    notes.noteOn (40, 100, 2, 0);
    distribute();
    const int voice = voiceOf (40);
    for (int i = 1; i <= 5; ++i)
    {
        notes.noteOn (40 + i, 100, 1, 0);
        distribute();
        EXPECT_EQ (voiceOf (40), voice);
    }
}

TEST_F (PolyFixture, ReliefReleasesOnlyTheRecordOfTheOldestVoicesOwnNote)
{
    // One key held on two channels: relief takes the voice's own record, not the other
    // channel's, which is still held.
    notes.noteOn (40, 100, 1, 0);
    notes.noteOn (40, 100, 2, 0);
    distribute();
    for (int i = 1; i <= 11; ++i)
    {
        notes.noteOn (40 + i, 100, 1, 0);
        distribute();
    }

    bool channel1Held = false, channel2Held = false;
    for (const auto& record : notes.heldNotes)
    {
        channel1Held = channel1Held || (record.note == 40 && record.channel == 1);
        channel2Held = channel2Held || (record.note == 40 && record.channel == 2);
    }
    EXPECT_TRUE (channel1Held);
    EXPECT_FALSE (channel2Held);
}

TEST_F (PolyFixture, AHeldNoteKeepsItsVoiceWhenOthersArrive)
{
    notes.noteOn (60, 100, 0, 0);
    distribute();
    const int first = voiceOf (60);
    ASSERT_GE (first, 0);

    notes.noteOn (64, 100, 0, 0);
    distribute();
    notes.noteOn (67, 100, 0, 0);
    distribute();
    EXPECT_EQ (voiceOf (60), first);
    EXPECT_NE (voiceOf (64), first);
    EXPECT_NE (voiceOf (67), voiceOf (64));
}

TEST_F (PolyFixture, ReleasedKeysHandTheirVoiceANoteOff)
{
    notes.noteOn (60, 100, 0, 0);
    distribute();
    auto& v = *synth.voices[(std::size_t) voiceOf (60)];
    EXPECT_EQ (v.inputs.gate[63], 1.0f);

    notes.noteOff (60, false, 0);
    distribute();
    EXPECT_FALSE (v.lastNoteIsOn());
    EXPECT_EQ (v.inputs.gate[0], 0.0f);
    EXPECT_EQ (v.lastNote.note, 60);
}

TEST_F (PolyFixture, SustainKeepsReleasedKeysSounding)
{
    notes.setSustain (true);
    notes.noteOn (60, 100, 0, 0);
    distribute();
    notes.noteOff (60, false, 0);
    distribute();
    EXPECT_GE (voiceOf (60), 0);

    notes.setSustain (false);
    distribute();
    EXPECT_EQ (voiceOf (60), -1);
}

TEST_F (PolyFixture, MonoModeReturnsToThePreviousHeldKey)
{
    synth.poly = false;
    notes.noteOn (57, 100, 0, 0);
    distribute();
    notes.noteOn (59, 100, 0, 0);
    distribute();
    EXPECT_EQ (synth.voices[0]->lastNote.note, 59);

    notes.noteOff (59, false, 0);
    distribute();
    EXPECT_EQ (synth.voices[0]->lastNote.note, 57);
    EXPECT_TRUE (synth.voices[0]->lastNoteIsOn());

    notes.noteOff (57, false, 0);
    distribute();
    EXPECT_FALSE (synth.voices[0]->lastNoteIsOn());
    EXPECT_EQ (synth.voices[0]->lastNote.note, 57);
    for (std::size_t i = 1; i < synth.voices.size(); ++i)
        EXPECT_TRUE (synth.voices[i]->pendingNotes.empty());
}

TEST_F (PolyFixture, RandomStreamsNeverGiveOneVoiceTwoNotesInAPass)
{
    std::mt19937 rng (3);
    std::set<int> held;

    for (int step = 0; step < 3000; ++step)
    {
        const int note = 48 + (int) (rng() % 24);
        if (held.count (note) != 0 && rng() % 2 == 0)
        {
            notes.noteOff (note, false, 0);
            held.erase (note);
        }
        else
        {
            notes.noteOn (note, 1 + (int) (rng() % 127), 0, 0);
            held.insert (note);
        }

        afterHandOver = [this, step]
        {
            for (auto& v : synth.voices)
            {
                std::set<int> noteOns;
                for (std::size_t i = 0; i < v->pendingNotes.size(); ++i)
                    if (v->pendingNotes[i].velocity != 0)
                        noteOns.insert (v->pendingNotes[i].note);
                EXPECT_LE (noteOns.size(), 1u) << "step " << step;
            }
        };
        distribute();

        // Voices fall silent at random, as release tails end.
        for (auto& v : synth.voices)
            if (! v->lastNoteIsOn() && rng() % 3 == 0)
                v->silent = true;

        held.clear();
        for (const auto& r : notes.heldNotes)
            held.insert (r.note);
    }
}

TEST_F (PolyFixture, ANoteStartingAtTheBlockEndWaitsForTheNextBlock)
{
    notes.noteOn (60, 100, 0, 64);
    notes.changed = true;
    synth.distributeNotes (notes);
    auto& v = *synth.voices[0];

    synth.process (64);
    EXPECT_EQ (v.inputs.gate[63], 0.0f);
    ASSERT_EQ (v.pendingNotes.size(), 1u);
    EXPECT_EQ (v.pendingNotes[0].startOffset, 0);

    synth.process (64);
    EXPECT_EQ (v.inputs.trigger[0], 1.0f);
    EXPECT_EQ (v.inputs.gate[0], 1.0f);
}

TEST_F (PolyFixture, GateVelocityAndTriggerStartAtTheNotesSample)
{
    notes.noteOn (60, 127, 0, 10);
    notes.changed = true;
    synth.distributeNotes (notes);
    auto& v = *synth.voices[0];
    synth.process (32);
    EXPECT_EQ (v.inputs.gate[9], 0.0f);
    EXPECT_EQ (v.inputs.gate[10], 1.0f);
    EXPECT_EQ (v.inputs.trigger[10], 1.0f);
    EXPECT_FLOAT_EQ (v.inputs.velocity[31], 1.0f);
    EXPECT_FLOAT_EQ (v.inputs.pitch[31], 60.0f);
}

// Envelopes trust the flags that say a voice's gate, velocity or trigger holds through the block,
// so after every block each flag must describe its buffer: notes starting inside a block or at
// its end, keys struck again, releases, blocks of changing lengths, and in mono mode a velocity
// that changes inside a block and returns to where it started.
TEST_F (PolyFixture, NoteInputFlagsDescribeTheirBuffers)
{
    struct Step
    {
        bool poly;
        int note, velocity, offset;
        bool release;
        std::size_t blockSize; // 0: the note joins the next step's block
    };
    const Step steps[] { { true, 60, 100, 10, false, 64 }, { true, 0, 0, 0, false, 64 }, { true, 0, 0, 0, false, 256 }, { true, 62, 50, 63, false, 64 }, { true, 0, 0, 0, false, 32 }, { true, 60, 100, 0, false, 256 }, { true, 60, 0, 0, true, 256 }, { true, 64, 127, 200, false, 256 }, { true, 0, 0, 0, false, 256 }, { true, 64, 0, 0, true, 64 }, { true, 0, 0, 0, false, 256 }, { false, 57, 100, 0, false, 256 }, { false, 59, 50, 10, false, 0 }, { false, 62, 100, 20, false, 256 }, { false, 0, 0, 0, false, 256 } };
    for (const auto& step : steps)
    {
        synth.poly = step.poly;
        if (step.note != 0)
        {
            if (step.release)
                notes.noteOff (step.note, false, 0);
            else
                notes.noteOn (step.note, step.velocity, 0, step.offset);
            notes.changed = true;
            synth.distributeNotes (notes);
        }
        if (step.blockSize == 0)
            continue;
        synth.process (step.blockSize);

        const auto holds = [&step] (const WorkBuffer& x) {
            return std::all_of (x.get(), x.get() + step.blockSize, [&x] (float y) { return y == x[0]; });
        };
        for (std::size_t k = 0; k < synth.voices.size(); ++k)
        {
            const auto& inputs = synth.voices[k]->inputs;
            if (! synth.voices[k]->active)
                continue;
            SCOPED_TRACE (testing::Message() << "note " << step.note << ", voice " << k);
            EXPECT_TRUE (! inputs.gateHolds || holds (inputs.gate));
            EXPECT_TRUE (! inputs.velocityHolds || holds (inputs.velocity));
            // No trigger is set from triggerEnd on (none at all when it is 0).
            const auto* triggerEnd = inputs.trigger.get() + std::min (inputs.triggerEnd, step.blockSize);
            EXPECT_TRUE (std::all_of (triggerEnd, inputs.trigger.get() + step.blockSize, [] (float t) { return t == 0.0f; }));
        }
    }
}

// Slots trust the flags that say a voice's pressure or slide holds through the block: a ramp
// still moving, and (in mono mode, one voice) notes on two channels starting inside one block.
TEST_F (PolyFixture, ExpressionFlagsDescribeTheirBuffers)
{
    synth.poly = false;
    struct Step
    {
        int note, channel, offset;
        float pressure, slide; // < 0: left as it is
        int blocks;            // 0: the note joins the next step's block
    };
    const Step steps[] { { 60, 0, 0, -1.0f, -1.0f, 2 }, { 0, 0, 0, 0.5f, -1.0f, 20 }, { 0, 0, 0, -1.0f, 0.25f, 8 }, { 62, 0, 10, -1.0f, -1.0f, 0 }, { 66, 1, 100, -1.0f, -1.0f, 1 }, { 0, 0, 0, -1.0f, -1.0f, 2 }, { 64, 0, 100, 0.0f, 0.0f, 20 } };
    for (const auto& step : steps)
    {
        auto& pressure = synth.expression.getRamp (step.channel, ChannelExpressionBank::pressureRamp);
        auto& slide = synth.expression.getRamp (step.channel, ChannelExpressionBank::slideRamp);
        if (step.pressure >= 0.0f)
            pressure.publish (step.pressure);
        if (step.slide >= 0.0f)
            slide.publish (step.slide);
        if (step.note != 0)
        {
            notes.noteOn (step.note, 100, step.channel, step.offset);
            notes.changed = true;
            synth.distributeNotes (notes);
        }
        for (int b = 0; b < step.blocks; ++b)
        {
            synth.process (256);
            const auto holds = [] (const float* x) { return std::all_of (x, x + 256, [x] (float y) { return y == x[0]; }); };
            for (std::size_t k = 0; k < synth.voices.size(); ++k)
            {
                const auto& v = *synth.voices[k];
                if (! v.active)
                    continue;
                SCOPED_TRACE (testing::Message() << "note " << step.note << ", block " << b << ", voice " << k);
                EXPECT_TRUE (! v.pressureHolds || holds (v.pressure()));
                EXPECT_TRUE (! v.slideHolds || holds (v.slide()));
            }
        }
    }
}

// A voice reads its channel's bend, pressure and slide in place; where notes on other channels
// start inside a block (mono mode), each stretch of the block reads the channel of the note that
// plays it, with the channels' ramps moving and at rest, and the next block reads in place again.
// (A voice handed a note follows its channel from the start of the block it renders.)
TEST_F (PolyFixture, ExpressionFollowsTheChannelOfEachNoteWithinTheBlock)
{
    synth.poly = false;
    const std::array<int, 3> ramps { ChannelExpressionBank::pitchBendRamp, ChannelExpressionBank::pressureRamp,
                                     ChannelExpressionBank::slideRamp };
    for (int channel = 0; channel < 3; ++channel)
        for (std::size_t k = 0; k < ramps.size(); ++k)
            synth.expression.getRamp (channel, ramps[k]).publish (0.1f * (float) (channel + 1) + 0.3f * (float) k);

    struct Note
    {
        int note, channel, offset;
    };
    struct Block
    {
        std::vector<Note> notes;
        std::vector<std::pair<int, int>> stretches; // the channel read from each sample on
    };
    const Block blocks[] { { { { 60, 0, 0 } }, { { 0, 0 } } },
                           { { { 62, 1, 100 }, { 64, 2, 150 }, { 65, 0, 200 } }, { { 0, 0 }, { 100, 1 }, { 150, 2 }, { 200, 0 } } },
                           { {}, { { 0, 0 } } },
                           { { { 67, 2, 0 }, { 69, 2, 30 } }, { { 0, 2 } } },
                           { { { 71, 1, 40 } }, { { 0, 1 } } } };
    constexpr std::size_t n = 256;
    for (const auto& block : blocks)
    {
        for (const auto& note : block.notes)
        {
            notes.noteOn (note.note, 100, note.channel, note.offset);
            notes.changed = true;
            synth.distributeNotes (notes);
        }
        synth.process (n);

        const auto& v = *synth.voices.front();
        const std::array<const float*, 3> read { v.pitchBend(), v.pressure(), v.slide() };
        for (std::size_t s = 0; s < block.stretches.size(); ++s)
        {
            const auto [from, channel] = block.stretches[s];
            const auto to = s + 1 < block.stretches.size() ? (std::size_t) block.stretches[s + 1].first : n;
            for (std::size_t k = 0; k < ramps.size(); ++k)
            {
                const float* expected = synth.expression.getRamp (channel, ramps[k]).getBuffer();
                for (auto i = (std::size_t) from; i < to; ++i)
                    ASSERT_EQ (read[k][i], expected[i]) << "expression " << k << ", sample " << i << ", channel " << channel;
            }
        }
    }
}
