#pragma once

#include "engine/blocks/FmLanes.h"
#include "engine/blocks/HeldValues.h"
#include "engine/effects/DelayGroup.h"
#include "engine/effects/DelayLineDamped.h"

namespace KeltroDSP
{
    // A four-line feedback delay network. The lines' outputs are damped by a low-pass each,
    // scaled by the loop gain, mixed by a 4 x 4 Hadamard matrix and written back; the two inputs
    // enter lines 0 and 1, and the outputs tap lines 0 + 2 (left) and 1 + 3 (right).
    //
    // The loop gain makes one pass through the longest line lose the share of 60 dB that fits in
    // its delay, so the network decays by 60 dB in about the given length. A new length ramps
    // in over one block. The lines' delays never move, so they are read at whole-sample taps.
    class Reverb : public DelayGroup<DelayLineDamped>
    {
    public:
        static constexpr float maxLineDelayMs = 400.0f;
        static constexpr float lineDelaysMs[4] { 58.6435f, 69.4325f, 74.5234f, 86.1244f };
        static constexpr float outputGain = 0.58f;

        Reverb();

        // Prepares every line for one channel; mono when prepared for one channel.
        void prepare (int newNumChannels, double newSampleRate) override;

        void writeLine (std::size_t lineIndex, const float* block, std::size_t count) noexcept;

        // An owner's stereo filter section run in the step beside the lines' low-passes, over the
        // block's samples: each channel of `in` through its own memory into `out` (which may be
        // `in`), as VectorKit::biquad runs it.
        struct SideSection
        {
            const float* in[2] {};
            float* out[2] {};
            VectorKit::BiquadTaps taps;
            VectorKit::BiquadState* states[2] {};
        };

        // An owner's blend of the outputs with its dry signal at gains that hold for the block,
        // written by the step into `dry` instead of the outputs: dry * dryGain + (output *
        // wetLevel) * wetGain, as DryWet's held blend gives it.
        struct HeldBlend
        {
            float* dry[2] {};
            float dryGain = 0.0f, wetGain = 0.0f, wetLevel = 1.0f;
        };

        // Left and right are read as the inputs and overwritten with the outputs (mono: both
        // inputs take the left channel and only the left channel is written). Length in seconds
        // (first value), colour in Hz, damping in percent, `count` values each. A side section
        // runs over the same `count` samples; with a blend, left and right keep the inputs.
        void renderBlock (float* left, float* right, std::size_t count, const float* length, const float* colour,
                          const float* damping, const SideSection* side = nullptr, const HeldBlend* blend = nullptr);

        // A block nobody hears: the loop gain ends where renderBlock would leave it.
        void skipBlock (float lengthSeconds) noexcept;
        // True when every line has held nothing but silence for its length plus `extraSamples`.
        bool holdsSilence (std::int64_t extraSamples) const noexcept;

        // The loop gain a length gives, Hadamard normalisation included.
        static float loopGainFor (float lengthSeconds) noexcept;

        bool isMono() const noexcept { return mono; }
        // True where the step runs a side section in its low-passes' spare lanes (AVX-512), at
        // hardly any cost; elsewhere an owner's stereo section is cheaper in its own lanes.
        bool takesSideSections() const noexcept { return sideInSpareLanes; }

        // The network's step over one chunk: each line's delayed block is low-passed (its own
        // taps and memory), damped towards the low-passed block, scaled by the loop gain, joined
        // by the inputs, tapped for the outputs and mixed; the lines take what they write back.
        // The delayed blocks and the lines may lie anywhere, the delayed blocks may be the lines,
        // and the outputs may be the inputs. The low-passed blocks (32-byte aligned) are where a
        // step may keep them.
        struct Mix
        {
            const float* delayed[4] {};
            float* lines[4] {};
            float* lowPassed[4] {};
            VectorKit::BiquadTaps dampingTaps[4] {};
            VectorKit::BiquadState* dampingStates[4] {};
            const float* dampingPercent = nullptr;
            const float* gain = nullptr;
            const float* inLeft = nullptr;
            const float* inRight = nullptr;
            float* outLeft = nullptr;
            float* outRight = nullptr;
            std::size_t count = 0;
            // Run beside the low-passes where not null.
            const SideSection* side = nullptr;
            // Where not null, the outputs are blended with these dry samples at the held gains
            // (HeldBlend); a dry block may be its output.
            const float* blendDry[2] {};
            float dryGain = 0.0f, wetGain = 0.0f, wetLevel = 1.0f;
        };
        using Mixer = void (*) (const Mix& call) noexcept;
        // The portable step runs the side section, then the low-passes side by side
        // (VectorKit::biquadTogether) into the low-passed blocks, then mixes four samples at a
        // time. The AVX2 (AVX-512) one, defined where the build compiles that unit (x86-64) and to
        // be called only on a CPU that runs it, takes eight samples of the four lines at a time
        // through the low-passes and the mix without storing the low-passed samples (AVX-512: the
        // side section in the low-passes' spare lanes). All give the same samples.
        static void mixPortable (const Mix& call) noexcept;
        static void mixAvx2 (const Mix& call) noexcept;
        static void mixAvx512 (const Mix& call) noexcept;
        // The widest of them `set`, this CPU and this build allow; prepare picks it.
        static Mixer mixerFor (FmLaneKernel::InstructionSet set) noexcept;

    private:
        void renderChunk (float* left, float* right, std::size_t offset, std::size_t count, const SideSection* side,
                          const HeldBlend* blend);

        // loopGainFor of the length last asked for: the length mostly holds from block to block.
        float loopGainAt (float lengthSeconds) noexcept;

        WorkBuffer loopGain;
        float previousLoopGain = 0.0f;
        float lastLength = 0.0f, lastLengthGain = 0.0f;
        bool loopGainStarted = false;
        HeldFill heldLoopGain;
        // The settings of the block being rendered.
        const float* colourHz = nullptr;
        const float* dampingPercent = nullptr;
        // A line's delayed block where it wraps round the ring, and the block it writes back
        // where that wraps.
        WorkBuffer lineOutputs[4];
        // Each line's delayed block low-passed, where the step keeps it.
        WorkBuffer lowPassedLines[4];
        // The network's step, as widely as this CPU allows.
        Mixer mixer = mixPortable;
        bool sideInSpareLanes = false;
        // Where a mono network's right output goes.
        WorkBuffer unheardRight;
        bool mono = false;
        // Reads stay behind the writes of the same block only for stretches shorter than the
        // shortest line; longer blocks are rendered in pieces of this length.
        std::size_t chunkLimit = 1;
    };
}
