#pragma once

#include "engine/core/EngineLimits.h"

#include <cstddef>
#include <cstdint>

// The root of every signal-processing block. A block is prepared with a channel count and a
// sample rate, can be reset, and processes at most maxSamplesPerCall samples of one channel in
// place per call. Blocks allocate their buffers when built or prepared, never while processing.
class ProcessBlock
{
public:
    static constexpr std::size_t maxSamplesPerCall = EngineLimits::maxBlockSize;

    ProcessBlock() = default;
    virtual ~ProcessBlock() = default;

    ProcessBlock (const ProcessBlock&) = delete;
    ProcessBlock& operator= (const ProcessBlock&) = delete;

    // Called outside processing; blocks with per-channel state override it to rebuild that state.
    virtual void prepare (int newNumChannels, double newSampleRate)
    {
        numChannels = newNumChannels;
        sampleRate = newSampleRate;
    }

    // Clears running state (filter memory, delay contents, phases).
    virtual void reset() {}

    double sampleRate = 44100.0;
    int numChannels = 2;
    // The longest stretch a block that reads per-sample settings treats with one set of
    // settings. prepare leaves it alone; owners set it.
    std::uint64_t maxBlockSize = 64;
};

// The parameter record of blocks that take no settings.
struct ProcessBlockParameters
{
};

// A block whose state is shared by everything it processes.
template <typename Parameters>
class MonoProcessBlock : public ProcessBlock
{
public:
    // Processes `count` samples of `data` in place.
    virtual void process (float* data, std::size_t count, const Parameters& parameters) = 0;
};

// A block that keeps separate state per channel.
template <typename Parameters>
class MultiChannelProcessBlock : public ProcessBlock
{
public:
    // Processes `count` samples of channel `channel` in place; channel < the prepared count.
    virtual void process (float* data, std::size_t count, std::size_t channel, const Parameters& parameters) = 0;
};
