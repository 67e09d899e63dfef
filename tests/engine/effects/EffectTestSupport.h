#pragma once

#include "engine/blocks/FmLanes.h"
#include "engine/core/EngineLimits.h"

#include "tests/support/EngineBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

// Signals, measures and runners the effect tests share.
namespace effectTest
{
    // Uniform white noise in -1..1, repeatable by seed.
    inline std::vector<float> noise (std::size_t length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> x (length);
        for (auto& v : x)
            v = dist (rng);
        return x;
    }

    // The wide instruction sets this CPU runs, for tests that hold each set's units to the
    // baseline's values.
    inline std::vector<FmLaneKernel::InstructionSet> wideSets()
    {
        std::vector<FmLaneKernel::InstructionSet> sets;
        for (auto set : { FmLaneKernel::InstructionSet::avx2, FmLaneKernel::InstructionSet::avx512 })
            if (FmLaneKernel::isAvailable (set))
                sets.push_back (set);
        return sets;
    }

    inline double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
    {
        double energy = 0.0;
        for (std::size_t i = from; i < to; ++i)
            energy += (double) x[i] * x[i];
        return std::sqrt (energy / (double) (to - from));
    }

    // Runs a per-channel effect over two channels in blocks, channel 0 first in each block.
    template <typename Effect, typename Settings>
    void runPerChannel (Effect& effect, const Settings& settings, std::vector<float>& left, std::vector<float>& right,
                        std::size_t blockSize = EngineLimits::maxBlockSize)
    {
        for (std::size_t start = 0; start < left.size(); start += blockSize)
        {
            const auto n = std::min (blockSize, left.size() - start);
            effect.process (left.data() + start, n, 0, settings);
            effect.process (right.data() + start, n, 1, settings);
        }
    }

    // Runs one channel of an effect over a whole signal in engine blocks.
    template <typename Effect, typename Settings>
    void runChannel (Effect& effect, const Settings& settings, std::vector<float>& x, std::size_t channel = 0)
    {
        forEachEngineBlock (x.size(), [&] (std::size_t start, std::size_t count) { effect.process (x.data() + start, count, channel, settings); });
    }
}
