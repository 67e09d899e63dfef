#pragma once

#include "engine/blocks/ADSR.h"
#include "engine/blocks/BiquadFilter.h"
#include "engine/blocks/ChunkStartBiquad.h"
#include "engine/blocks/WorkBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The voice filter: a cascade of up to two biquad sections whose cutoff (a note number per
// sample) is the "FilterCutoff" value plus the filter envelope and key tracking, smoothed and
// limited to the audible band below Nyquist.
class FilterStage
{
public:
    struct Settings
    {
        const float* cutoff = nullptr; // note numbers
        // Receives the modulated cutoff for the display: the displayed voice's buffer, else null.
        float* shownCutoff = nullptr;
        const float* resonance = nullptr; // dB
    };

    FilterStage();
    virtual ~FilterStage() = default;

    void prepare (double newSampleRate);
    void reset();

    void process (float* signal, std::size_t n, const Settings& settings);
    // process in steps, for owners that run the filters of several voices together: the
    // modulated cutoff (false, doing nothing, while the filter is off), the smoothing of the
    // cutoff (on that call's settings), then (once it is done) the call of the main filter on
    // `signal`. smoothCutoff smooths the cutoff itself where the main filter reads it only at
    // its chunks' starts and returns a job without a filter; otherwise it returns the
    // smoother's call for the owner to run.
    bool beginCutoff (std::size_t n, const Settings& settings);
    BiquadFilter::Job smoothCutoff() noexcept;
    // `hz`, where given, holds the chunk starts' cutoff in Hz (chunkStartNotes, then notesToHz);
    // otherwise mainFilterJob converts them itself.
    BiquadFilter::Job mainFilterJob (float* signal, std::size_t n, const Settings& settings, const float* hz = nullptr) noexcept;

    // The smoothed cutoff where the main filter's chunks start, as notes within the audible
    // band, for owners that convert several voices' together (one exp chain alone waits on its
    // own latency). Writes and returns their count, or 0 (writing nothing) where more than
    // `capacity`.
    std::size_t chunkStartNotes (float* notes, std::size_t capacity, std::size_t n, const Settings& settings) noexcept;
    // Notes to Hz in place, lane for lane as mainFilterJob converts them; `notes` is aligned for
    // and holds whole batches (VectorKernels::Batch), the last one's lanes past count included.
    static void notesToHz (float* notes, std::size_t count) noexcept;

    // "FilterState"; switching on starts the main filter from silence.
    void switchOn (bool on) noexcept;
    // "FilterType", 0 to 3; the main filter starts from silence.
    void setType (int type) noexcept;
    // "DoubleFilter": one section in use or two. With `clearSecond` the second section starts
    // from silence, not from stale memory.
    void useSections (int count, bool clearSecond) noexcept;

    // The highest cutoff note: 97 % of Nyquist.
    static float topNote (double sampleRate) noexcept;
    static constexpr float bottomNote = 22.0f;

    bool enabled = true;
    KeltroDSP::ADSR envelope;
    int keyReference = 0;
    BiquadFilter mainFilter { BiquadType::lowPass, 2 };
    BiquadFilter smoother { BiquadType::lowPass, 1 };
    // The smoothed cutoff where the main filter reads it (its chunks' starts), in note
    // numbers, then in Hz once mainFilterJob has converted it; other samples hold no meaning.
    WorkBuffer cutoff;
    WorkBuffer modulation;
    double sampleRate = 44100.0;
    // topNote of sampleRate.
    float highestNote = topNote (44100.0);
    std::uint64_t channelCount = 1;

private:
    BiquadFilterParameters mainParameters (const Settings& settings) noexcept;
    float audibleNote (float note) const noexcept { return std::max (std::min (note, highestNote), bottomNote); }

    // Of the call beginCutoff began: the cutoff the smoother reads (adding the modulation),
    // and how far apart the main filter reads its outputs.
    const float* smootherSource = nullptr;
    std::size_t smootherKeeps = 1;
    std::size_t smootherLength = 0;
    // The smoother for calls read only at the main filter's chunk starts.
    ChunkStartBiquad sparseSmoother;
};
