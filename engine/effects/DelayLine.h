#pragma once

#include "engine/blocks/BlockParameter.h"
#include "engine/blocks/FmLanes.h"
#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/EngineLimits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

struct DelayLineParameters
{
    BlockParameter delayTime; // ms
    BlockParameter feedback;  // fraction of the delayed signal fed back into the line
};

// A multi-channel delay memory with an interpolating reader per channel.
//
// Every channel owns a ring of N samples, N being the longest delay rounded up to a multiple of
// four plus 64. The ring lives at storage indices 4 .. N + 3; indices 0 .. 3 mirror N .. N + 3,
// so that the four samples around any read position lie side by side.
//
// Owners read a block before they write the block of the same length: a sample read for input
// sample i is (delay in samples + 65) samples old with the cubic reader (+ 64 with the linear
// one), so the shortest delay is minimumDelay + 65 samples. Reads stay behind the write position
// as long as a block is no longer than minimumDelay + 64 samples (longestChunk), which is why the
// owners work in chunks of at most that many samples.
class DelayLine : public MultiChannelProcessBlock<DelayLineParameters>
{
public:
    struct Interpolation
    {
        enum : int { linear = 1, cubic = 2 };
    };

    static constexpr float defaultMinimumDelay = 64.0f;
    // The fixed part of every delay and the ring's margin beyond the longest delay.
    static constexpr int readOffset = 64;
    // What holdsSilence counts as silence: -120 dBFS.
    static constexpr float silenceLevel = 1.0e-6f;

    explicit DelayLine (float maxDelayMs);

    // Rebuilds one zeroed ring and one reader per channel.
    void prepare (int newNumChannels, double newSampleRate) override;
    // Zeroes every ring; read and write positions stay.
    void reset() override;

    // A feedback delay: the delayed block goes out, the input plus the fed-back delayed block
    // (through processFeedback) goes in. Works in chunks of maxBlockSize samples.
    void process (float* data, std::size_t count, std::size_t channel, const DelayLineParameters& parameters) override;

    // The stage a fed-back block passes before it re-enters the line; nothing here. `offset` is
    // the block's position within the current call, for stages that read per-sample settings.
    virtual void processFeedback (float* block, std::size_t count, std::size_t channel, std::size_t offset);

    // Reads `count` delayed samples (delays in seconds per sample) and advances the reader.
    void readDelayed (const float* delaySeconds, float* out, std::size_t channel, std::size_t count) noexcept;
    // The same for an owner that knows whether every delay equals the first (allEqual), so the
    // delays are not scanned again.
    void readDelayed (const float* delaySeconds, float* out, std::size_t channel, std::size_t count, bool allEqual) noexcept;
    // readDelayed with `delaySeconds` in every sample, for an owner that knows the delay holds.
    void readHeldDelay (float delaySeconds, float* out, std::size_t channel, std::size_t count) noexcept;
    // readHeldDelay for an owner that can read the block where it lies: at a whole-sample delay
    // with the cubic reader, a stretch that does not wrap is returned in the ring itself; it stays
    // good while the next `count` samples are written (nextWrite, finishWrite), and no longer.
    // Otherwise the block is read into `spare`, which is returned.
    const float* readHeld (float delaySeconds, float* spare, std::size_t channel, std::size_t count) noexcept;
    // The reader for a delay that never moves: the whole delay in samples (limited as in
    // readDelayed) is rounded to the nearest sample, where the cubic reader would give the very
    // sample it lands on, so the block is a stretch of the ring. Returns where the block lies: in
    // the ring itself (good until the next write) when the stretch does not wrap, else copied
    // into `spare`. Advances the reader.
    const float* readTap (float delaySamples, float* spare, std::size_t channel, std::size_t count) noexcept;
    // Asks the memory system for the stretch a held read of `count` samples would read now, so that
    // an owner can have a long delay's block on its way while other work runs. Changes nothing.
    void prefetchHeld (float delaySeconds, std::size_t channel, std::size_t count) const noexcept;
    // Appends `count` samples to the channel's ring.
    void writeBlock (const float* block, std::size_t count, std::size_t channel) noexcept;
    // writeBlock in two steps, for an owner that renders the block in the ring itself: where the
    // next `count` samples go when they lie side by side (any alignment), else null (then use
    // writeBlock); finishWrite appends what the owner put there.
    float* nextWrite (std::size_t count, std::size_t channel) noexcept;
    void finishWrite (std::size_t count, std::size_t channel) noexcept;

    // In samples; kept across prepare.
    void setMinimumDelay (float samples) noexcept;
    void setInterpolation (int mode) noexcept;

    // The longest block an owner may read before it writes it: minimumDelay + 64 samples.
    std::size_t longestChunk() const noexcept;
    // The longest block an owner may read before it writes it when no delay of the block is
    // shorter than `shortestDelaySeconds`: that delay in whole samples, limited as the reader
    // limits it, + 64 (at least longestChunk()).
    std::size_t longestChunkAt (float shortestDelaySeconds) const noexcept;
    // Ring length N of the prepared channels (0 before prepare).
    int getRingLength() const noexcept { return rings.empty() ? 0 : rings.front().length; }
    // The longest delay the reader accepts, in samples before the fixed offset is added.
    float getMaximumDelaySamples() const noexcept { return (float) (getRingLength() - oldestReadReach); }
    bool isPrepared() const noexcept { return ! rings.empty(); }
    // True when every ring has held nothing but silence (below silenceLevel) for at least its whole
    // length plus `extraSamples` of writes: whatever the reader asks for, it reads silence.
    bool holdsSilence (std::int64_t extraSamples) const noexcept;

    const float maxDelayMs;

    // A moving cubic read of one channel, as the line hands it to the reader for this CPU: the
    // ring's storage and length, the limits of the delay in samples, the reader's position, the
    // call, and the stretch of positions and fractions the reader works in.
    struct CubicRead
    {
        // A whole engine block, so that the reader's passes have every batch of it in flight.
        static constexpr std::size_t stageLength = EngineLimits::maxBlockSize;
        const float* storage = nullptr;
        int ringLength = 0;
        float rate = 0.0f, shortest = 0.0f, longest = 0.0f;
        int writePos = 0;
        const float* delaySeconds = nullptr;
        float* out = nullptr;
        std::size_t count = 0;
        std::int32_t* positions = nullptr; // stageLength each, 64-byte aligned
        float* fractions = nullptr;
    };
    using CubicReader = void (*) (const CubicRead& read) noexcept;
    // Four samples at a time; eight (sixteen), defined where the build compiles its AVX2
    // (AVX-512) unit (x86-64) and to be called only on a CPU that runs AVX2 (AVX-512
    // foundation). All read the same values.
    static void readCubicPortable (const CubicRead& read) noexcept;
    static void readCubicAvx2 (const CubicRead& read) noexcept;
    static void readCubicAvx512 (const CubicRead& read) noexcept;
    // The widest reader `set`, this CPU and this build allow; prepare picks it.
    static CubicReader cubicReaderFor (FmLaneKernel::InstructionSet set) noexcept;

    // The weights the cubic reader gives s0 .. s3 (s0 the newest) at one fraction.
    struct StretchWeights
    {
        float newest, next, older, oldest;
    };
    // A held read whose samples all lie at one fraction between neighbours, s0 at s[i]: the
    // weighted sum of s[i] .. s[i - 3] into out[i]. Several samples per instruction; the AVX2
    // and AVX-512 ones (defined as readCubicAvx2 and readCubicAvx512 are) give the same values.
    using StretchReader = void (*) (const float* s, float* out, int count, const StretchWeights& w) noexcept;
    static void readStretchPortable (const float* s, float* out, int count, const StretchWeights& w) noexcept;
    static void readStretchAvx2 (const float* s, float* out, int count, const StretchWeights& w) noexcept;
    static void readStretchAvx512 (const float* s, float* out, int count, const StretchWeights& w) noexcept;
    static StretchReader stretchReaderFor (FmLaneKernel::InstructionSet set) noexcept;

protected:
    WorkBuffer delayed;
    WorkBuffer work;

private:
    struct Ring
    {
        int length = 0;                 // N
        std::vector<float> storage;     // N + 4
        int writeIndex = 4;             // 4 .. N + 4
        // Samples written since the last block that held a sample at or above silenceLevel;
        // a zeroed ring counts as silent throughout.
        std::int64_t silentWrites = 0;
    };

    struct Reader
    {
        int writePos = 4;               // counts modulo N, in step with the ring's writeIndex
        // readTap's last delay and the whole sample it rounds to under the current limits
        // (forgotten when the limits change); a NaN never matches.
        float tapDelay = std::numeric_limits<float>::quiet_NaN();
        int tapWhole = 0;
    };

    // The oldest sample the cubic reader touches lies three places beyond the one it
    // interpolates from, which itself lies readOffset + 1 places beyond the requested delay.
    static constexpr int oldestReadReach = readOffset + 3;

    // Up to N - 67 every sample the reader touches is still in the ring, whatever the block
    // length; a longer delay would wrap around onto the newest samples.
    float longestDelay() const noexcept { return std::max (minimumDelay, getMaximumDelaySamples()); }
    // Counts a written block towards holdsSilence.
    static void noteLevel (Ring& ring, const float* block, std::size_t count) noexcept;
    void advanceReader (std::size_t channel, std::size_t count) noexcept;
    // Where a held cubic read finds its samples: sample i interpolates around index base + i,
    // moved up by N for the first `wrapped` samples, at `fraction`; `inside` is false for a
    // stretch that is not two contiguous pieces of the ring.
    struct SteadyStretch
    {
        int base = 0;
        int wrapped = 0;
        float fraction = 0.0f;
        bool inside = false;
    };
    SteadyStretch steadyStretch (float delaySeconds, std::size_t channel, std::size_t count) const noexcept;
    // The readers behind readDelayed; readSteadyCubic declines (false) a stretch it cannot
    // read as two contiguous pieces of the ring. readCubic and readLinear may write `out` over
    // `delaySeconds`: each sample's delay is read before its result is written.
    bool readSteadyCubic (float delaySeconds, float* out, std::size_t channel, std::size_t count) const noexcept;
    void interpolateStretch (const float* s, float* out, int count, float f) const noexcept;
    void readCubic (const float* delaySeconds, float* out, std::size_t channel, std::size_t count) noexcept;
    void readLinear (const float* delaySeconds, float* out, std::size_t channel, std::size_t count) const noexcept;

    // Where the cubic reader keeps a stretch of positions and fractions.
    struct CubicStage
    {
        alignas (64) std::int32_t positions[CubicRead::stageLength];
        alignas (64) float fractions[CubicRead::stageLength];
    };

    std::vector<Ring> rings;
    std::vector<Reader> readers;
    float minimumDelay = defaultMinimumDelay;
    int interpolation = Interpolation::cubic;
    CubicReader cubicReader = readCubicPortable;
    StretchReader stretchReader = readStretchPortable;
    CubicStage stage {};
};
