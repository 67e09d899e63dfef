/*
 * Wraps an FmDSPKernel for tests. It seeds both random sources, prepares the kernel and turns note
 * calls into three-byte MIDI messages with rising stamps. Each rendered block is appended to
 * per-channel vectors. Analysis helpers read those vectors by sample index and give the peak level
 * over a range, or the pitch found from interpolated zero crossings.
 */
#pragma once

#include "engine/core/FmParameterIds.h"
#include "engine/kernel/FmDSPKernel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// Drives the instrument's kernel the way the processor does: prepared for a rate and channel
// count, fed MIDI, rendered in blocks into growing output buffers.
class KernelHarness
{
public:
    explicit KernelHarness (double rate = 48000.0, int channels = 2, std::uint32_t seed = 1)
    {
        kernel.getRandom().setSeed (seed);
        kernel.getPatchRandom().setSeed (seed);
        // The third value is floor(rate * 0.02f); because 0.02f is just under 0.02, 48000 Hz gives
        // 959 samples, not 960.
        kernel.prepare ({ rate, channels, (std::uint64_t) std::floor (rate * (double) 0.02f) });
        output.resize ((std::size_t) channels);
    }

    void set (int id, float value) { kernel.setParameter (id, value, kernel.rampLengthSamples); }

    void midi (std::uint8_t status, std::uint8_t a, std::uint8_t b)
    {
        const std::uint8_t bytes[3] = { status, a, b };
        // Stamps start at 1 and rise by one per message.
        kernel.handleMidiMessage (bytes, 3, ++stamp, 0);
    }

    void noteOn (int note, int velocity = 100, int channel = 0) { midi ((std::uint8_t) (0x90 | channel), (std::uint8_t) note, (std::uint8_t) velocity); }
    void noteOff (int note, int channel = 0) { midi ((std::uint8_t) (0x80 | channel), (std::uint8_t) note, 0); }

    // Renders `samples` more samples in blocks of `blockSize`.
    void render (int samples, int blockSize = 256)
    {
        while (samples > 0)
        {
            const int n = std::min (samples, blockSize);
            std::array<float*, 2> pointers {};
            for (std::size_t c = 0; c < output.size(); ++c)
            {
                output[c].resize (output[c].size() + (std::size_t) n);
                // The pointer is taken after the resize, which may move the storage, and it points
                // at the n new samples.
                pointers[c] = output[c].data() + output[c].size() - (std::size_t) n;
            }
            kernel.renderInto (pointers.data(), n, 0);
            samples -= n;
        }
    }

    float peak (std::size_t channel, std::size_t from, std::size_t to) const
    {
        float m = 0.0f;
        // A range past the rendered length is clipped, and an empty range gives 0.
        for (std::size_t i = from; i < std::min (to, output[channel].size()); ++i)
            m = std::max (m, std::fabs (output[channel][i]));
        return m;
    }

    // Frequency from upward zero crossings over [from, to).
    double frequency (std::size_t channel, std::size_t from, std::size_t to) const
    {
        const auto& x = output[channel];
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (std::size_t i = from + 1; i < std::min (to, x.size()); ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Linear interpolation of the crossing: x[i-1] = -0.25 and x[i] = 0.75 give t = i
                // - 1 + 0.25.
                const double t = (double) (i - 1) + (double) (-x[i - 1] / (x[i] - x[i - 1]));
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        // n crossings span n - 1 periods, so 11 crossings 1000 samples apart at 48 kHz give 10 *
        // 48000 / 1000 = 480 Hz. Fewer than two crossings give 0.
        return crossings > 1 ? (crossings - 1) * kernel.sampleRate / (last - first) : 0.0;
    }

    std::size_t length() const { return output[0].size(); }

    FmDSPKernel kernel;
    std::vector<std::vector<float>> output;
    std::int64_t stamp = 0;
};
