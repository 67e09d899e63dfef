/*
 * Helpers for FM generator tests. Two measurements read a rendered signal: the frequency from
 * interpolated rising zero crossings, and the amplitude at one frequency from a single-bin Fourier
 * sum. GeneratorRig holds the pitch, envelope and per-parameter buffers for a whole render up
 * front. Before each block, bindBlock points the parameter list, the pitch buffer and the operator
 * envelopes at the same offset into those buffers. A span rendered in one call and the same span
 * rendered in pieces therefore read identical values.
 */
#pragma once

#include "engine/blocks/FmGenerator.h"
#include "engine/core/ParameterBufferList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace FmTestSupport
{
    // Frequency from rising zero crossings, interpolated between samples.
    inline double zeroCrossingFrequency (const float* x, std::size_t n, double sampleRate)
    {
        // Both -1 values mark "no crossing yet", which works because interpolated crossing times
        // are never negative. crossings counts whole periods, i.e. the crossings after the first
        // one.
        double first = -1.0, last = -1.0;
        long crossings = 0;
        for (std::size_t i = 1; i < n; ++i)
        {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            {
                // Linear interpolation of where the signal hits zero: with x[i-1] = -0.25 and x[i]
                // = 0.75 the fraction is 0.25 / 1.0, so t = i - 1 + 0.25.
                const double t = (double) (i - 1) + (double) x[i - 1] / ((double) x[i - 1] - (double) x[i]);
                if (first < 0.0)
                    first = t;
                else
                    ++crossings;
                last = t;
            }
        }
        // Whole periods divided by their span in samples, scaled to Hz: a first crossing at 10.0,
        // a last at 410.0 and 4 crossings after the first give 4 * 48000 / 400 = 480 Hz. Fewer
        // than two crossings return 0.
        return crossings > 0 ? (double) crossings * sampleRate / (last - first) : 0.0;
    }

    // Amplitude of the component at `frequency`; exact when the span holds whole periods.
    inline double amplitudeAt (const float* x, std::size_t n, double frequency, double sampleRate)
    {
        // re and im accumulate the correlation with a cosine and a sine at the given frequency,
        // starting at phase zero on sample 0.
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double w = 2.0 * std::numbers::pi * frequency * (double) i / sampleRate;
            re += x[i] * std::cos (w);
            im += x[i] * std::sin (w);
        }
        // The factor 2 / n turns the correlation into a peak amplitude. For a unit sine over whole
        // periods, im sums to about n / 2 and re to about 0, so the result is 1.
        return 2.0 * std::hypot (re, im) / (double) n;
    }

    // An FmGenerator fed from per-sample parameter buffers that span a whole render, so the same
    // span can be rendered in one call or in pieces.
    struct GeneratorRig
    {
        // One buffer per id from 0 through algorithmId, so this relies on algorithmId being the
        // largest parameter id the generator reads.
        static constexpr int parameterCount = FmGenerator::algorithmId + 1;

        // Every parameter starts at zero, and then each operator gets coarse 1, fixed frequency
        // 1000 and multiplier 1. The buffers are sized once here and never resized by the rig, so
        // the pointers that bindBlock hands out stay valid.
        GeneratorRig (std::size_t totalLength, double sampleRate)
            : length (totalLength), pitch (totalLength, 69.0f)
        {
            for (auto& values : parameters)
                values.assign (length, 0.0f);
            for (auto& values : envelopes)
                values.assign (length, 0.0f);

            // Passes the last id to the list; the list's handling of that id is not shown here.
            list.addBuffer (parameterCount - 1);
            for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
            {
                const int attack = FmGenerator::attackIds[k];
                fill (attack + FmGenerator::coarseOffset, 1.0f);
                fill (attack + FmGenerator::fixedFrequencyOffset, 1000.0f);
                fill (attack + FmGenerator::multiplierOffset, 1.0f);
            }

            // Prepared and connected to the list only after the buffers exist; bindBlock must
            // still run before each render.
            generator.prepare (1, sampleRate);
            generator.setVoice (0, &list);
        }

        void fill (int id, float value) { std::fill (parameters[(std::size_t) id].begin(), parameters[(std::size_t) id].end(), value); }
        std::vector<float>& values (int id) { return parameters[(std::size_t) id]; }
        std::vector<float>& operatorValues (std::size_t op, int offset) { return values (FmGenerator::attackIds[op] + offset); }

        void setAlgorithm (std::size_t index) { fill (FmGenerator::algorithmId, (float) index); }

        // Points the generator at samples [offset, offset + count) of the span.
        void bindBlock (std::size_t offset, std::size_t count)
        {
            // Each call rebinds every id with its current holds flag, so a changed flag or value
            // only reaches the generator at the next bindBlock.
            for (int id = 0; id < parameterCount; ++id)
                list.setShared (id, parameters[(std::size_t) id].data() + offset, holds[(std::size_t) id]);
            list.blockLength = count;
            generator.setPitchBuffer (pitch.data() + offset);
            // The envelopes are copied into each operator's own envelope buffer rather than
            // referenced, so count must fit that buffer.
            for (std::size_t k = 0; k < FmGenerator::operatorCount; ++k)
                std::copy_n (envelopes[k].data() + offset, count, generator.getOperator (k).getEnvelopeBuffer());
        }

        // Renders samples [offset, offset + count) of the span into out.
        void render (float* out, std::size_t offset, std::size_t count)
        {
            bindBlock (offset, count);
            generator.render (out, count);
        }

        // Splits the span into blockSize pieces with a shorter last one. For example, length 1000
        // with blockSize 256 renders 256, 256, 256 and 232 samples.
        std::vector<float> renderAll (std::size_t blockSize = WorkBuffer::capacity)
        {
            std::vector<float> out (length);
            for (std::size_t start = 0; start < length; start += blockSize)
                render (out.data() + start, start, std::min (blockSize, length - start));
            return out;
        }

        // Total samples in the span; every buffer except the operators' own envelope buffers has
        // this size.
        std::size_t length;
        std::array<std::vector<float>, parameterCount> parameters;
        // Parameters published as holding one value throughout every block (they must).
        std::array<bool, parameterCount> holds {};
        // Envelope values for the whole span, one vector per operator, copied block by block into
        // the generator.
        std::array<std::vector<float>, FmGenerator::operatorCount> envelopes;
        std::vector<float> pitch;
        ParameterBufferList list;
        FmGenerator generator;
    };
}
