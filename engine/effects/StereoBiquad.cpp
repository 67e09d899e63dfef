/*
 * Runs biquad sections over two channels side by side: a portable cascade, a chunked per-filter
 * process that hands each section to chosen lanes, and processInTurn, which fuses two
 * single-section filters into one pass when each keeps one set of taps for the whole call. The
 * free response is built here a few samples at a time and reused until its taps change. Lane
 * functions are picked once by instruction set. Channel counts other than two fall back to
 * BiquadFilter::process.
 */
#include "engine/effects/StereoBiquad.h"

#include "engine/effects/EffectSets.h"
#include "engine/effects/TwoLaneBiquad.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
    using namespace TwoLaneBiquad;

    // The sections one after the other over `n` samples of both channels, in one pass: each
    // step of every section follows the same step of the one before, so their recursions
    // overlap.
    template <std::size_t numSections>
    void runCascade (float* left, float* right, int n, Section (&sections)[numSections]) noexcept
    {
        // A count of zero or less leaves samples and memory untouched, and finish is not called.
        if (n <= 0)
            return;

        // Sends one sample pair through every section in order; each later section gets the
        // previous output rounded to float, as a filter reading a stored float block would.
        const auto through = [&sections] (Pair x, auto step) {
            for (std::size_t k = 0; k < numSections; ++k)
            {
                x = step (sections[k], k == 0 ? x : throughFloat (x));
            }
            return x;
        };

        // Samples 0 and 1 take their own first and second steps before the paired loop begins.
        store (through (samplesAt (left, right, 0), [] (Section& s, const Pair& x) { return s.first (x); }), left, right, 0);
        if (n >= 2)
        {
            store (through (samplesAt (left, right, 1), [] (Section& s, const Pair& x) { return s.second (x); }), left, right, 1);

            int i = 2;
            // Pairs run from sample 2 while two samples remain; for n = 7 this covers samples 2 to
            // 5 in two rounds and leaves sample 6 to the single step below.
            for (; i + 1 < n; i += 2)
            {
                Pair xa, xb;
                loadTwo (left, right, i, xa, xb);
                for (std::size_t k = 0; k < numSections; ++k)
                {
                    // Section 0 reads the input floats as they are; every later section reads the
                    // previous section's output rounded to float.
                    if (k > 0)
                    {
                        xa = throughFloat (xa);
                        xb = throughFloat (xb);
                    }
                    sections[k].two (xa, xb, xa, xb);
                }
                storeTwo (xa, xb, left, right, i);
            }

            // An odd count leaves one last sample.
            if (i < n)
                store (through (samplesAt (left, right, i), [] (Section& s, const Pair& x) { return s.one (x); }), left, right, i);
        }

        // Each section is told whether the call had a single sample, since then only its first
        // step ran.
        for (auto& section : sections)
            section.finish (n == 1);
    }

    // The taps BiquadFilter::process would use for a call of `count` samples, or false when it
    // would cut the call into chunks.
    bool tapsForWholeCall (BiquadFilter& filter, const BiquadFilterParameters& parameters, VectorKit::BiquadTaps& taps) noexcept
    {
        // Following every sample means process would cut the call into chunks, so no single set of
        // taps stands for it.
        if (BiquadFilter::followsEverySample (parameters))
            return false;
        // The taps at the call's first sample stand for the whole call.
        taps = filter.tapsFor (parameters.frequency.at (0), parameters.resonance.at (0), parameters.gain.at (0));
        return true;
    }
}

namespace StereoBiquad
{
    namespace
    {
        bool sameTaps (const VectorKit::BiquadTaps& a, const VectorKit::BiquadTaps& b) noexcept
        {
            // Exact comparison, so any change in a coefficient restarts the response.
            return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
        }
    }

    void FreeResponse::reach (const VectorKit::BiquadTaps& newTaps, int length) noexcept
    {
        // New taps drop what was worked out and restart the unit s1's recursion from 1, with 0
        // before it.
        if (! sameTaps (newTaps, taps))
        {
            taps = newTaps;
            ready = 0;
            older = 0.0;
            previous = 1.0;
        }
        // With no input the output follows y[k] = -a1 y[k - 1] - a2 y[k - 2] from y[0] = s1 and
        // y[1] = s2 - a1 s1, so a unit s2 gives the unit s1's response one sample later.
        const double a1 = taps.a1, a2 = taps.a2;
        // Only samples not yet worked out are computed, up to longest; later calls that reach
        // further extend the same tables.
        for (; ready < std::min (length, longest); ++ready)
        {
            // Each value is written twice, one copy per channel lane, so a two-lane load at [2k]
            // gives sample k for both channels.
            fromS1[2 * ready] = fromS1[2 * ready + 1] = previous;
            fromS2[2 * ready] = fromS2[2 * ready + 1] = older;
            // With a1 = -1 and a2 = 0.5, the unit s1 gives 1, 1, 0.5, 0 and the unit s2 gives 0,
            // 1, 1, 0.5.
            const double next = -a1 * previous - a2 * older;
            older = previous;
            previous = next;
        }
    }

    void section (float* left, float* right, int n, const VectorKit::BiquadTaps& taps, VectorKit::BiquadState& leftState,
                  VectorKit::BiquadState& rightState, FreeResponse*) noexcept
    {
        // The response is ignored: the portable form never splits a call.
        Section sections[1] { Section (taps, leftState, rightState) };
        runCascade (left, right, n, sections);
    }

    SectionLanes sectionLanesFor (FmLaneKernel::InstructionSet set) noexcept
    {
        return ILVEX_WIDEST_EFFECT_UNIT (set, sectionAvx512, sectionAvx2, section);
    }

    void process (BiquadFilter& filter, std::span<float* const> blocks, std::size_t count, std::size_t firstChannel,
                  const BiquadFilterParameters& parameters, SectionLanes lanes, FreeResponse* response) noexcept
    {
        // Only exactly two blocks use the lanes; one block, or more than two, go through the
        // filter's own process channel by channel.
        if (blocks.size() != 2)
        {
            for (std::size_t c = 0; c < blocks.size(); ++c)
                filter.process (blocks[c], count, firstChannel + c, parameters);
            return;
        }

        // The chunks and settings BiquadFilter::process would take.
        const auto chunk = filter.chunkLength (parameters, count);
        // Chunks follow the filter's own length, and taps are recomputed at each chunk's first
        // sample.
        for (std::size_t start = 0; start < count; start += chunk)
        {
            const auto n = (int) std::min (chunk, count - start);
            const auto taps = filter.tapsFor (parameters.frequency.at (start), parameters.resonance.at (start), parameters.gain.at (start));
            // Each section of the cascade runs over the whole chunk before the next, with its own
            // memory for each channel.
            for (int s = 0; s < filter.sections; ++s)
                lanes (blocks[0] + start, blocks[1] + start, n, taps, filter.sectionState (s, firstChannel),
                       filter.sectionState (s, firstChannel + 1), response);
        }
    }

    void inTurnPortable (const InTurn& call) noexcept
    {
        // The two filters' single sections, each with its own taps and both channels' memory, run
        // as one cascade.
        Section sections[2] { Section (call.taps[0], *call.states[0][0], *call.states[0][1]),
                              Section (call.taps[1], *call.states[1][0], *call.states[1][1]) };
        runCascade (call.left, call.right, call.n, sections);
    }

    InTurnLanes inTurnLanesFor (FmLaneKernel::InstructionSet set) noexcept
    {
        return ILVEX_WIDEST_EFFECT_UNIT (set, inTurnAvx512, inTurnAvx2, inTurnPortable);
    }

    void processInTurn (BiquadFilter& first, const BiquadFilterParameters& firstParameters, BiquadFilter& second,
                        const BiquadFilterParameters& secondParameters, std::span<float* const> blocks, std::size_t count,
                        std::size_t firstChannel, InTurnLanes lanes) noexcept
    {
        InTurn call;
        // Anything the fused pass cannot honour falls back to two ordinary process calls with the
        // default portable section lanes.
        if (blocks.size() != 2 || first.sections != 1 || second.sections != 1
            || ! tapsForWholeCall (first, firstParameters, call.taps[0]) || ! tapsForWholeCall (second, secondParameters, call.taps[1]))
        {
            process (first, blocks, count, firstChannel, firstParameters);
            process (second, blocks, count, firstChannel, secondParameters);
            return;
        }

        call.left = blocks[0];
        call.right = blocks[1];
        call.n = (int) count;
        for (std::size_t c = 0; c < 2; ++c)
        {
            // Memory is passed by address so the lanes update each filter's state in place.
            call.states[0][c] = &first.sectionState (0, firstChannel + c);
            call.states[1][c] = &second.sectionState (0, firstChannel + c);
        }
        lanes (call);
    }
}
