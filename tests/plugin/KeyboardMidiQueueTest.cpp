#include "plugin/KeyboardMidiQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // The queue with a clock the test moves, and everything the audio thread played.
    struct KeyboardMidiQueueFixture : ::testing::Test
    {
        bool post (std::uint8_t status, std::uint8_t a, std::uint8_t b, bool audioRuns = true)
        {
            const std::uint8_t bytes[] = { status, a, b };
            return queue.post (bytes, 3, now, audioRuns);
        }
        bool press (int note, bool audioRuns = true) { return post (0x90, (std::uint8_t) note, 100, audioRuns); }
        bool release (int note, bool audioRuns = true) { return post (0x80, (std::uint8_t) note, 0, audioRuns); }
        void moveWheels (int step, bool audioRuns = true)
        {
            post (0xe0, (std::uint8_t) (step & 0x7f), (std::uint8_t) ((step >> 7) & 0x7f), audioRuns);
            post (0xb0, 0x01, (std::uint8_t) (step & 0x7f), audioRuns);
        }

        void drain()
        {
            queue.drain (now, [this] (const KeyboardMidiQueue::Message& m) { played.emplace_back (m.bytes.begin(), m.bytes.begin() + m.size); });
        }

        int count (std::uint8_t status) const
        {
            int n = 0;
            for (const auto& m : played)
                n += m[0] == status ? 1 : 0;
            return n;
        }

        // Notes the engine was left holding: note-ons minus note-offs, per note.
        std::map<int, int> sounding() const
        {
            std::map<int, int> notes;
            for (const auto& m : played)
                if (m[0] == 0x90 || m[0] == 0x80)
                    if ((notes[m[1]] += m[0] == 0x90 ? 1 : -1) == 0)
                        notes.erase (m[1]);
            return notes;
        }

        KeyboardMidiQueue queue;
        std::int64_t now = 1000;
        std::vector<Bytes> played;
    };
}

// Each way the queue meets a stretch without audio: the producer is told (no block ran for a
// while, or the processor is not prepared), or it is not, and the messages are found stale when
// audio resumes.
struct BurstWithoutAudio : KeyboardMidiQueueFixture, ::testing::WithParamInterface<bool>
{
    bool producerKnows() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P (KeyboardMidiQueue, BurstWithoutAudio, ::testing::Values (true, false),
                          [] (const auto& paramInfo) { return paramInfo.param ? "RefusedWhenPosted" : "DroppedWhenDrained"; });

TEST_P (BurstWithoutAudio, LeavesNoNoteSoundingAndOnlyTheWheelsLatestPositions)
{
    // A key pressed while audio runs, and held across the burst.
    ASSERT_TRUE (press (60));
    drain();
    ASSERT_EQ (played, (std::vector<Bytes> { { 0x90, 60, 100 } }));

    const bool audioRuns = ! producerKnows();
    for (int i = 0; i < 1000; ++i)
    {
        press (61 + i % 40, audioRuns);
        release (61 + i % 40, audioRuns);
        moveWheels (i, audioRuns);
        now += 10;
    }
    EXPECT_TRUE (release (60, audioRuns)) << "a held key's note-off always goes in";
    drain();

    EXPECT_EQ (count (0x90), 1) << "only the held key ever sounded";
    EXPECT_EQ (count (0xe0), 1);
    EXPECT_EQ (count (0xb0), 1);
    EXPECT_EQ (played[1], (Bytes { 0xe0, 999 & 0x7f, 999 >> 7 })) << "the pitch wheel's latest position";
    EXPECT_EQ (played[2], (Bytes { 0xb0, 0x01, 999 & 0x7f })) << "the modulation wheel's latest position";
    EXPECT_EQ (played.back(), (Bytes { 0x80, 60, 0 }));
    EXPECT_TRUE (sounding().empty());
}

TEST_F (KeyboardMidiQueueFixture, NoteOffsOfHeldKeysAlwaysGoInWhateverFillsTheQueue)
{
    for (int note = 0; note < 100; ++note)
        ASSERT_TRUE (press (note));
    int pressures = 0;
    while (pressures < 1000 && post (0xd0, 20, 0))
        ++pressures;
    EXPECT_LT (pressures, 1000);
    EXPECT_FALSE (press (120)) << "a new key would take the room a held key's note-off needs";

    for (int note = 0; note < 100; ++note)
        EXPECT_TRUE (release (note)) << note;

    drain();
    EXPECT_EQ (count (0x90), 100);
    EXPECT_EQ (count (0x80), 100);
    EXPECT_EQ (count (0xd0), pressures);
    EXPECT_TRUE (sounding().empty());
}

TEST_F (KeyboardMidiQueueFixture, NotesPlayInOrderWhileAudioRunsAndAStaleNoteOnGoesWithItsNoteOffOnly)
{
    press (60);
    release (60);
    press (60);
    drain();
    EXPECT_EQ (played, (std::vector<Bytes> { { 0x90, 60, 100 }, { 0x80, 60, 0 }, { 0x90, 60, 100 } }));

    // A note-on that waited too long is dropped, its note-off with it; a new press of the same
    // key after it still plays and ends.
    played.clear();
    release (60);
    press (62);
    now += KeyboardMidiQueue::maxWait + 1;
    release (62);
    press (62);
    release (62);
    drain();
    EXPECT_EQ (played, (std::vector<Bytes> { { 0x80, 60, 0 }, { 0x90, 62, 100 }, { 0x80, 62, 0 } }));
}

TEST_F (KeyboardMidiQueueFixture, OnlyShortChannelMessagesGoIn)
{
    const std::uint8_t sysex[] = { 0xf0, 1, 2 };
    const std::uint8_t dataByte[] = { 0x40 };
    EXPECT_FALSE (queue.post (sysex, 3, now, true));
    EXPECT_FALSE (queue.post (dataByte, 1, now, true));
    EXPECT_FALSE (queue.post (nullptr, 3, now, true));
    EXPECT_FALSE (queue.post (sysex, 4, now, true));
    drain();
    EXPECT_TRUE (played.empty());
}
