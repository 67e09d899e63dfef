#pragma once

#include "plugin/SpscQueue.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

// The on-screen keyboard's and wheels' way into the engine: short channel messages posted on
// the message thread (one producer) and drained by the audio thread at the start of a block.
//
// A player must never be left with a stuck note or hear a burst of old clicks, whether or not
// audio runs while they play:
// - A note-off of a key whose note-on went in is never refused: a note-on goes in only while
//   the queue keeps room for the note-off of every key it holds.
// - A note-on goes in only while audio runs, and one that waited longer than maxWait when it
//   is drained (audio stopped after it went in) is dropped there, together with its note-off.
//   A note-off whose note-on never went in is not queued either.
// - The two wheels are not queued move by move: only the latest position of each matters, so a
//   move replaces the one still waiting and the audio thread plays at most one per wheel.
//
// Times are milliseconds of one steady clock, given by the caller.
class KeyboardMidiQueue
{
public:
    struct Message
    {
        std::array<std::uint8_t, 3> bytes {};
        int size = 0;
    };

    static constexpr std::int64_t maxWait = 500;

    // Message thread. `audioRuns` says whether a block ran within maxWait. False when the message
    // is not a 1 to 3 byte channel message, or when it is refused (a note-on while audio does not
    // run or without room, anything else without room).
    bool post (const std::uint8_t* data, int size, std::int64_t now, bool audioRuns) noexcept;

    // Audio thread: whether drain has anything to hand on; cheap enough for every block.
    bool hasWaiting() const noexcept
    {
        return wheelMoves.load (std::memory_order_relaxed) != 0 || ! queue.isEmpty();
    }

    // Audio thread: hands every message due to `play`, the wheels first.
    template <typename Play>
    void drain (std::int64_t now, Play&& play) noexcept
    {
        if (wheelMoves.load (std::memory_order_relaxed) != 0)
        {
            const auto moves = wheelMoves.exchange (0, std::memory_order_acquire);
            for (int wheel = 0; wheel < wheelCount; ++wheel)
                if (const auto packed = (std::uint32_t) (moves >> (32 * wheel)); packed != 0)
                    play (unpack (packed));
        }

        Entry entry;
        while (queue.pop (entry))
            if (isDue (entry, now))
                play (entry.message);
    }

private:
    struct Entry
    {
        Message message;
        std::int64_t postedAt = 0;
    };

    // Which key (channel and note) a note message is about.
    static int keyOf (const Message&) noexcept;
    static bool isNoteOn (const Message&) noexcept;
    static bool isNoteOff (const Message&) noexcept;
    // The wheel slot a message belongs in, or -1: channel 1's pitch bend and modulation wheel.
    static int wheelOf (const Message&) noexcept;
    static std::uint32_t pack (const Message&) noexcept;
    static Message unpack (std::uint32_t) noexcept;

    bool push (const Message&, std::int64_t now, std::size_t roomToKeep) noexcept;
    // Audio thread: whether a drained message plays. A stale note-on does not, nor the note-off
    // that follows it.
    bool isDue (const Entry&, std::int64_t now) noexcept;

    static constexpr std::size_t capacity = 512;
    static constexpr int keyCount = 16 * 128;

    SpscQueue<Entry, capacity> queue;
    // The wheels' latest moves not yet drained, 32 bits each (0: none), in one word so that a
    // block finds out at one look whether either moved.
    static constexpr int wheelCount = 2;
    std::atomic<std::uint64_t> wheelMoves { 0 };

    // Message thread: keys with a note-on queued and no note-off yet.
    std::bitset<keyCount> held;
    // Audio thread: keys whose note-on was dropped as stale.
    std::bitset<keyCount> dropped;
};
