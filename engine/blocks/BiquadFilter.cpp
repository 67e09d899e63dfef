/*
 * Runs a cascade of biquad sections on each channel. tapsFor brings the shared coefficients up to
 * date with the settings, and states holds one delay pair per section and channel, stored
 * section-major. process cuts a call into chunks and takes each chunk's taps from its first
 * sample. processTogether gives jobs that share the lead's chunk length and section count to a
 * lane kernel, up to 16 at a time, and runs the other jobs alone.
 */
#include "engine/blocks/BiquadFilter.h"

#include <algorithm>
#include <array>

namespace
{
    // Taps for each job's chunks, left unset: a call reads only those it filled.
    template <std::size_t jobs, std::size_t chunks>
    union ChunkTaps
    {
        ChunkTaps() noexcept {}
        VectorKit::BiquadTaps of[jobs][chunks];
    };
}

BiquadFilter::BiquadFilter (int filterType, int numSections)
    : type (filterType),
      sections (numSections),
      sectionsAllocated (numSections)
{
    allocateStates();
}

void BiquadFilter::allocateStates()
{
    // The size comes from sectionsAllocated, not sections, so sections can change up to that limit
    // without resizing. assign also zeroes every existing state, and a negative count counts as
    // zero.
    states.assign ((std::size_t) std::max (numChannels, 0) * (std::size_t) std::max (sectionsAllocated, 0),
                   VectorKit::BiquadState {});
}

void BiquadFilter::prepare (int newNumChannels, double newSampleRate)
{
    ProcessBlock::prepare (newNumChannels, newSampleRate);

    const auto rate = (float) newSampleRate;
    // The rate is compared as the float it is stored as. A change marks the coefficients dirty, so
    // the next tapsFor recomputes them even when the settings are unchanged.
    if (rate != coefficients.sampleRate)
        dirty = true;
    coefficients.sampleRate = rate;

    allocateStates();
}

void BiquadFilter::reset()
{
    std::fill (states.begin(), states.end(), VectorKit::BiquadState {});
}

bool BiquadFilter::atRest() const noexcept
{
    // Only exact zeros count as rest; any leftover, however small, counts as memory.
    return std::all_of (states.begin(), states.end(), [] (const VectorKit::BiquadState& state) { return state.s1 == 0.0 && state.s2 == 0.0; });
}

void BiquadFilter::clearSections (int firstSection) noexcept
{
    // Because states are stored section-major, the sections from firstSection on form one tail of
    // states. With 2 channels and firstSection 1, clearing starts at index 2; a start past the end
    // clears nothing.
    const auto first = (std::size_t) std::max (firstSection, 0) * (std::size_t) std::max (numChannels, 0);
    if (first < states.size())
        std::fill (states.begin() + (std::ptrdiff_t) first, states.end(), VectorKit::BiquadState {});
}

void BiquadFilter::process (float* data, std::size_t count, std::size_t channel, const BiquadFilterParameters& parameters)
{
    // With chunks of 128 and a count of 300, the chunks start at 0, 128 and 256, and the last is
    // 44 samples long. Each section filters the block in place before the next one reads it.
    const auto chunk = chunkLength (parameters, count);
    for (std::size_t start = 0; start < count; start += chunk)
    {
        const auto n = std::min (chunk, count - start);
        const auto taps = tapsFor (parameters.frequency.at (start), parameters.resonance.at (start), parameters.gain.at (start));
        float* block = data + start;

        for (int s = 0; s < sections; ++s)
            VectorKit::biquad (block, block, (int) n, taps, sectionState (s, channel));
    }
}

void BiquadFilter::processJob (const Job& job, std::size_t count) noexcept
{
    // The input is first built in data: source (or data itself) plus addend, or else a copy of
    // source. With neither, data is filtered as it is.
    if (job.addend != nullptr)
        VectorKit::add (job.data, job.source != nullptr ? job.source : job.data, job.addend, (int) count);
    else if (job.source != nullptr && job.source != job.data)
        VectorKit::copy (job.data, job.source, (int) count);
    job.filter->process (job.data, count, 0, job.parameters);
}

void BiquadFilter::processTogether (Job* jobs, std::size_t jobCount, std::size_t count, VectorKit::BiquadLanes lanes) noexcept
{
    if (jobCount == 0)
        return;

    // The jobs that share the first one's chunks and sections move to the front, those without an
    // addend first among them, so that few lane groups mix kinds.
    const Job& lead = jobs[0];
    const auto chunk = lead.filter->chunkLength (lead.parameters, count);
    const int sections = lead.filter->sections;
    // The lead always matches itself, so alike ends past jobs[0].
    const auto alike = std::partition (jobs, jobs + jobCount, [&] (const Job& job) {
        return job.filter->chunkLength (job.parameters, count) == chunk && job.filter->sections == sections;
    });
    for (auto* job = alike; job != jobs + jobCount; ++job)
        processJob (*job, count);
    if (sections <= 0)
        return;
    std::partition (jobs, alike, [] (const Job& job) { return job.addend == nullptr; });
    // Each chunk counts the outputs its caller reads from its own start.
    const auto keepOf = [chunk] (const Job& job) {
        // keepEvery is passed on only when it divides the chunk, so every chunk starts on a kept
        // sample. With a chunk of 64, a keepEvery of 4 passes 4, while 3 passes 1, which writes
        // every output.
        return job.keepEvery > 1 && chunk % job.keepEvery == 0 ? (int) job.keepEvery : 1;
    };

    // Lanes calls of up to chunksTogether chunks, each section given the taps of every chunk.
    constexpr std::size_t maxTogether = 16, chunksTogether = 16;
    const bool chunked = chunk < count;
    // One lane call covers at most chunksTogether chunks, which fills the 16 slots of a job's
    // chunkTaps row.
    const auto span = chunked ? chunk * chunksTogether : count;
    std::array<VectorKit::BiquadSection, maxTogether> together;
    ChunkTaps<maxTogether, chunksTogether> chunkTaps;
    for (std::size_t first = 0; first < (std::size_t) (alike - jobs); first += maxTogether)
    {
        const auto group = std::min (maxTogether, (std::size_t) (alike - jobs) - first);
        for (std::size_t j = 0; j < group; ++j)
        {
            const Job& job = jobs[first + j];
            // The state pointer is section 0 of channel 0; each later section lies numChannels
            // states further on, which is why the channel count goes along with it.
            together[j] = { job.data, job.source != nullptr ? job.source : job.data, {}, &job.filter->sectionState (0, 0), sections, job.filter->numChannels, job.addend, keepOf (job) };
            if (chunked)
            {
                together[j].chunk = (int) chunk;
                together[j].chunkTaps = chunkTaps.of[j];
            }
        }
        for (std::size_t start = 0; start < count; start += span)
        {
            const auto n = std::min (span, count - start);
            for (std::size_t j = 0; j < group; ++j)
            {
                const auto& p = jobs[first + j].parameters;
                auto& filter = *jobs[first + j].filter;
                // Every chunk that starts inside the span gets taps, including a partial last one:
                // with a chunk of 64 and n of 300, that is five entries. tapsFor may rewrite a
                // filter's coefficients, so the jobs need distinct filters.
                if (! chunked)
                    together[j].taps = filter.tapsFor (p.frequency.at (0), p.resonance.at (0), p.gain.at (0));
                else
                    for (std::size_t c = 0; c * chunk < n; ++c)
                    {
                        const auto at = start + c * chunk;
                        chunkTaps.of[j][c] = filter.tapsFor (p.frequency.at (at), p.resonance.at (at), p.gain.at (at));
                    }
            }
            lanes (together.data(), (int) group, (int) n);
            if (start + span < count)
                for (std::size_t j = 0; j < group; ++j)
                {
                    together[j].dst += span;
                    together[j].src += span;
                    if (together[j].addend != nullptr)
                        together[j].addend += span;
                }
        }
    }
}

VectorKit::BiquadLanes BiquadFilter::lanesFor (FmLaneKernel::InstructionSet set) noexcept
{
#if defined(ILVEX_WIDE_LANES)
    // AVX-512 lanes are returned only when the build has them and the CPU runs them; every other
    // case goes through ILVEX_AVX2_OR_BASELINE.
    if (set == FmLaneKernel::InstructionSet::avx512 && FmLaneKernel::isAvailable (set))
        return VectorKit::biquadTogetherAvx512;
#endif
    return ILVEX_AVX2_OR_BASELINE (set, VectorKit::biquadTogetherAvx2, VectorKit::biquadTogether);
}

void BiquadFilter::updateCoefficients (float frequency, float resonance, float gain) noexcept
{
    // An unknown type leaves the coefficients as they were, but its inputs are still recorded, so
    // tapsFor does not retry until a setting changes.
    computeBiquadCoefficients (coefficients, frequency, resonance, gain, type);
    lastFrequency = frequency;
    lastResonance = resonance;
    lastGain = gain;
    lastType = type;
    dirty = false;
}
