#pragma once

#include <limits>

// Tempo and position of the host, copied by the processor before every host block.
struct HostTransport
{
    // timing
    double bpm = 120.0;
    double timeSigNumerator = 4.0;
    int timeSigDenominator = 4;
    double ppqPosition = 0.0;
    double reserved[2] = { 0.0, 0.0 };

    // state
    bool isPlaying = false;
    double timeInSamples = 0.0;
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;
};

// The song position, in quarter notes, of one sample of a host block as seen by blocks that run at
// a given sample rate. Worked out once per rate: every voice's LFOs ask for it each block.
class SongPosition
{
public:
    SongPosition (const HostTransport& hostTransport, double offsetInBlock) noexcept
        : transport (hostTransport), sampleOffset (offsetInBlock)
    {
    }

    double at (double sampleRate) noexcept
    {
        if (sampleRate != lastRate)
        {
            lastRate = sampleRate;
            position = transport.ppqPosition + sampleOffset / sampleRate * transport.bpm / 60.0;
        }
        return position;
    }

    const HostTransport& transport;

private:
    double sampleOffset;
    double lastRate = std::numeric_limits<double>::quiet_NaN();
    double position = 0.0;
};
