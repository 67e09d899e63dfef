#pragma once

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
