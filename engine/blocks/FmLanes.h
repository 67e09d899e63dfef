#pragma once

#include "engine/blocks/FmAlgorithm.h"
#include "engine/core/EngineLimits.h"

#include <array>
#include <cstddef>
#include <memory>

// One operator of one voice as the lane kernel reads it for a block.
struct FmOperatorLane
{
    // Hz per sample, times `ratio`: several operators of a voice may share the note's frequency.
    const float* frequency = nullptr;
    float ratio = 1.0f;
    // The owner knows `frequency` holds one value for the block; false: the kernel looks.
    bool frequencyHolds = false;
    const float* envelope = nullptr;
    // The owner knows `envelope` holds one value for the block; false: the kernel looks.
    bool envelopeHolds = false;
    // dB per sample while the level moves within the block; null while it holds at `gain`.
    const float* volume = nullptr;
    float gain = 1.0f;
    double* phase = nullptr; // the phasor's own state in cycles, advanced in place
    double secondsPerSample = 0.0;
};

// The four operators of one voice for one block; the kernel overwrites `output` with the voice
// signal and leaves phases and feedback memory where the voice's own render would leave them.
struct FmVoiceLane
{
    std::array<FmOperatorLane, EngineLimits::operatorCount> operators;
    const FmAlgorithm* algorithm = nullptr;
    // Per sample; null when no operator modulates itself.
    const float* feedback = nullptr;
    // The owner knows `feedback` holds one value for the block; false: the kernel looks.
    bool feedbackHolds = false;
    float* feedbackMemory = nullptr;
    float* output = nullptr;
};

// Renders the operators of many voices together, one voice per SIMD lane, with the widest
// instruction set the CPU runs. A group of lanes whose voices share an algorithm is routed by
// that algorithm's own sums; otherwise each voice's routing becomes per-lane masks, so voices
// with different algorithms share an instruction.
class FmLaneKernel
{
public:
    enum class InstructionSet
    {
        portable, // what the whole build targets (SSE2 on x86-64)
        avx2,     // AVX2
        avx512,   // AVX-512 foundation
    };
    static constexpr std::size_t maxLanes = 16;
    // The kernel's scratch for one call, whatever the set; allocated with the kernel so that a
    // render puts nothing large on the audio thread's stack (some hosts give it little).
    static constexpr std::size_t workspaceBytes = 40 * 1024;
    static constexpr std::size_t workspaceAlignment = 64;

    FmLaneKernel();

    static bool isAvailable (InstructionSet set) noexcept;
    // The widest set this CPU and build run: what every block that dispatches picks by default.
    static InstructionSet widestAvailable() noexcept;
    static const char* nameOf (InstructionSet set) noexcept;
    // True when `set` is a wide one and this CPU runs AVX2, so a caller may use a unit of its own
    // compiled for AVX2 (see ILVEX_AVX2_OR_BASELINE).
    static bool allowsAvx2 (InstructionSet set) noexcept;

    // Picks the widest available set; call outside the audio thread.
    void chooseWidest() noexcept;
    // Returns false, changing nothing, when this CPU or build cannot run `set`.
    bool choose (InstructionSet set) noexcept;
    InstructionSet chosen() const noexcept { return current; }

    // Renders `count` (at most EngineLimits::maxBlockSize) samples of `voiceCount` voices (any
    // number; groups of lanes in turn). A few voices take the narrowest chosen-or-narrower set
    // that holds them in one group, so unused lanes cost little; four or fewer take four lanes,
    // with AVX2's instructions where a wide set is chosen.
    void render (const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) const noexcept;

    using Function = void (*) (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount,
                               std::size_t count) noexcept;

private:
    struct AlignedDelete
    {
        void operator() (std::byte* bytes) const noexcept;
    };
    std::unique_ptr<std::byte, AlignedDelete> workspace;
    InstructionSet current = InstructionSet::portable;
    // Indexed by the number of voices.
    std::array<Function, maxLanes + 1> functions {};
};

// The routine of a unit compiled for AVX2 when FmLaneKernel::allowsAvx2 (set), else the baseline
// one. Where the wide units are not built their routines do not exist, so the AVX2 one must not
// even be named there: hence a macro rather than a function.
#if defined(ILVEX_WIDE_LANES)
#define ILVEX_AVX2_OR_BASELINE(set, avx2, baseline) (FmLaneKernel::allowsAvx2 (set) ? (avx2) : (baseline))
#else
#define ILVEX_AVX2_OR_BASELINE(set, avx2, baseline) ((void) (set), (baseline))
#endif

// One entry per instruction set, each in its own unit compiled for that set; `workspace` is
// FmLaneKernel::workspaceBytes aligned to FmLaneKernel::workspaceAlignment.
namespace FmLaneEntries
{
    void renderPortable (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) noexcept;
    void renderAvx2 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) noexcept;
    // Four lanes a group, as the portable set has, with the AVX2 unit's instructions: the phases'
    // and the cosine's rounding are one instruction each there, where SSE2 needs several, and a
    // group's phases fit one register of doubles.
    void renderFourLanesAvx2 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) noexcept;
    void renderAvx512 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) noexcept;
    // Eight lanes a group, as AVX2 has, with a group's phases in one AVX-512 register of doubles.
    void renderEightLanesAvx512 (void* workspace, const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) noexcept;

    // Note numbers to Hz, as VectorKernels::frequencyOfNote gives them (the same bits on every set).
    void noteFrequenciesAvx2 (float* hz, const float* notes, std::size_t count) noexcept;
    void noteFrequenciesAvx512 (float* hz, const float* notes, std::size_t count) noexcept;
}
