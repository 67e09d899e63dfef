/*
 * Filters keyboard messages on the message thread, and decides on the audio thread which queued
 * ones play. post sorts each message: wheel moves overwrite their 32-bit slot in wheelMoves,
 * note-offs and other messages go into the single-producer queue, and note-ons go in only while
 * audio runs and room remains. The held bitset, kept on the message thread, sets how much room
 * must be kept. At drain time isDue drops note-ons older than maxWait and marks their keys in
 * dropped, so the matching note-offs are dropped too.
 */
#include "plugin/KeyboardMidiQueue.h"

#include <cstring>

bool KeyboardMidiQueue::post (const std::uint8_t* data, int size, std::int64_t now, bool audioRuns) noexcept
{
    // Only status bytes 0x80 to 0xEF pass, which rejects system messages and stray data bytes.
    if (data == nullptr || size < 1 || size > 3 || data[0] < 0x80 || data[0] >= 0xf0)
        return false;

    Message message;
    std::memcpy (message.bytes.data(), data, (std::size_t) size);
    message.size = size;

    if (const int wheel = wheelOf (message); wheel >= 0)
    {
        const auto shift = 32 * wheel;
        auto moves = wheelMoves.load (std::memory_order_relaxed);
        // The compare-exchange loop replaces only this wheel's 32 bits, so the other wheel's
        // waiting move survives. For example, the modulation wheel (slot 1) writes bits 32 to 63.
        // The release ordering pairs with drain's acquire exchange.
        while (! wheelMoves.compare_exchange_weak (moves, (moves & ~(0xffffffffull << shift)) | ((std::uint64_t) pack (message) << shift),
                                                   std::memory_order_release, std::memory_order_relaxed))
        {
        }
        return true;
    }

    if (isNoteOff (message))
    {
        const int key = keyOf (message);
        if (! held[(std::size_t) key])
            return true; // its note-on never went in: nothing to end
        // Always fits: the queue keeps room for the note-off of every held key.
        held.reset ((std::size_t) key);
        // Keeping room 0 means a note-off needs only one free slot.
        return push (message, now, 0);
    }

    if (isNoteOn (message))
    {
        const int key = keyOf (message);
        const bool alreadyHeld = held[(std::size_t) key];
        // A note-on must leave room for one note-off per held key, counting its own key once.
        // Example: with 3 other keys held, a new key needs spaceLeft above 4. Pressing an already
        // held key again does not raise the count.
        if (! audioRuns || ! push (message, now, held.count() + (alreadyHeld ? 0 : 1)))
            return false;
        held.set ((std::size_t) key);
        return true;
    }

    // Other channel messages also keep room for every held key's note-off, so they never crowd one
    // out.
    return push (message, now, held.count());
}

bool KeyboardMidiQueue::push (const Message& message, std::int64_t now, std::size_t roomToKeep) noexcept
{
    // The test is strictly greater, so at least roomToKeep slots are still free after the push.
    return queue.spaceLeft() > roomToKeep && queue.push ({ message, now });
}

bool KeyboardMidiQueue::isDue (const Entry& entry, std::int64_t now) noexcept
{
    const auto& message = entry.message;
    if (isNoteOn (message))
    {
        const auto key = (std::size_t) keyOf (message);
        // Example: a note-on posted at 1 000 ms and drained at 1 600 ms has waited 600 ms, more
        // than 500, so it is stale.
        const bool stale = now - entry.postedAt > maxWait;
        // Assigning rather than only setting clears an old mark when a later note-on for the key
        // is fresh.
        dropped[key] = stale;
        return ! stale;
    }
    if (isNoteOff (message))
    {
        const auto key = (std::size_t) keyOf (message);
        // The dropped note-on's note-off is skipped and clears the mark, so the key's next
        // note-off plays.
        if (dropped[key])
        {
            dropped.reset (key);
            return false;
        }
    }
    return true;
}

int KeyboardMidiQueue::keyOf (const Message& message) noexcept
{
    // Channel times 128 plus note: channel 2 (low nibble 1), note 60 is key 188, inside keyCount's
    // 2048.
    return (message.bytes[0] & 0x0f) * 128 + (message.bytes[1] & 0x7f);
}

bool KeyboardMidiQueue::isNoteOn (const Message& message) noexcept
{
    return message.size == 3 && (message.bytes[0] & 0xf0) == 0x90 && message.bytes[2] != 0;
}

bool KeyboardMidiQueue::isNoteOff (const Message& message) noexcept
{
    const int status = message.bytes[0] & 0xf0;
    // A note-on with velocity 0 counts as a note-off.
    return message.size == 3 && (status == 0x80 || (status == 0x90 && message.bytes[2] == 0));
}

int KeyboardMidiQueue::wheelOf (const Message& message) noexcept
{
    if (message.size != 3)
        return -1;
    // Only the exact status bytes 0xE0 and 0xB0 match, so the wheels of other channels go through
    // the queue like other messages.
    if (message.bytes[0] == 0xe0)
        return 0;
    if (message.bytes[0] == 0xb0 && message.bytes[1] == 0x01)
        return 1;
    return -1;
}

std::uint32_t KeyboardMidiQueue::pack (const Message& message) noexcept
{
    // The top byte marks the slot as holding a move, so a packed move is never 0.
    return 0x01000000u | ((std::uint32_t) message.bytes[2] << 16) | ((std::uint32_t) message.bytes[1] << 8)
           | message.bytes[0];
}

KeyboardMidiQueue::Message KeyboardMidiQueue::unpack (std::uint32_t packed) noexcept
{
    // Restores the three bytes in order; the marker byte is dropped.
    return { { (std::uint8_t) (packed & 0xff), (std::uint8_t) ((packed >> 8) & 0xff), (std::uint8_t) ((packed >> 16) & 0xff) },
             3 };
}
