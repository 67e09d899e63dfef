/*
 * Holds several delay lines of one type, each paired with its delay time, and forwards prepare,
 * reset and minimum-delay changes to every line. The set comes from the constructor's list of
 * times. prepare runs the base block's prepare before each line's. Callers reach a line and its
 * time buffer through entry(index).
 */
#pragma once

#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"

#include <initializer_list>
#include <memory>
#include <vector>

// Several delay lines of one kind (DelayLine or DelayLineDamped), each with its own fixed delay
// time and a buffer holding that time for the readers.
template <typename Line>
class DelayGroup : public ProcessBlock
{
public:
    struct Entry
    {
        Entry (float maxDelayMs, float time)
            : line (std::make_unique<Line> (maxDelayMs)),
              delayMs (time),
              delayBuffer (time)
        {
        }

        std::unique_ptr<Line> line;
        float delayMs;
        WorkBuffer delayBuffer;   // delayMs in every sample
    };

    DelayGroup (float maxDelayMs, std::initializer_list<float> delayTimesMs)
    {
        // Reserving the count first lets each emplace_back build its Entry in place without
        // reallocating the vector partway through.
        entries.reserve (delayTimesMs.size());
        for (float time : delayTimesMs)
            entries.emplace_back (maxDelayMs, time);
    }

    void prepare (int newNumChannels, double newSampleRate) override
    {
        ProcessBlock::prepare (newNumChannels, newSampleRate);
        for (auto& entry : entries)
            entry.line->prepare (newNumChannels, newSampleRate);
    }

    void reset() override
    {
        for (auto& entry : entries)
            entry.line->reset();
    }

    void setMinimumDelay (float samples) noexcept
    {
        for (auto& entry : entries)
            entry.line->setMinimumDelay (samples);
    }

    std::size_t size() const noexcept { return entries.size(); }
    // The index is not checked: it must be below size().
    Entry& entry (std::size_t index) noexcept { return entries[index]; }
    const Entry& entry (std::size_t index) const noexcept { return entries[index]; }

protected:
    std::vector<Entry> entries;
};
