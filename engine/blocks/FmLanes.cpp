/*
 * Picks, for each number of voices, which compiled lane routine renders a block, from the
 * instruction sets both this build and the CPU run. The constructor allocates the aligned scratch
 * and calls chooseWidest, which goes through choose to fill a table of routines indexed by voice
 * count. render only looks that table up, so choose must have run before it, and outside the audio
 * thread.
 */
#include "engine/blocks/FmLanes.h"

#include <xsimd/xsimd.hpp>

#include <initializer_list>
#include <new>

namespace
{
    // The build defines ILVEX_WIDE_LANES where it compiles the AVX2 and AVX-512 units (x86-64).
#if defined(ILVEX_WIDE_LANES)
    bool cpuRuns (FmLaneKernel::InstructionSet set) noexcept
    {
        // __builtin_cpu_supports needs the CPU's feature data set up first; initialising it on
        // every query lets this run even during static initialisation.
        __builtin_cpu_init();
        const bool avx2 = __builtin_cpu_supports ("avx2");
        if (set == FmLaneKernel::InstructionSet::avx2)
            return avx2;
        // AVX-512 counts only where AVX2 also runs.
        return avx2 && __builtin_cpu_supports ("avx512f");
    }
#endif

    std::size_t lanesOf (FmLaneKernel::InstructionSet set) noexcept
    {
        switch (set)
        {
            case FmLaneKernel::InstructionSet::avx2: return 8;
            case FmLaneKernel::InstructionSet::avx512: return 16;
            // The portable set's lanes are one float batch of the build's default architecture.
            default: return xsimd::batch<float>::size;
        }
    }

    FmLaneKernel::Function functionFor (FmLaneKernel::InstructionSet set) noexcept
    {
        switch (set)
        {
#if defined(ILVEX_WIDE_LANES)
            case FmLaneKernel::InstructionSet::avx2: return &FmLaneEntries::renderAvx2;
            case FmLaneKernel::InstructionSet::avx512: return &FmLaneEntries::renderAvx512;
#endif
            default: return &FmLaneEntries::renderPortable;
        }
    }
}

FmLaneKernel::FmLaneKernel()
    : workspace (static_cast<std::byte*> (::operator new (workspaceBytes, std::align_val_t { workspaceAlignment })))
{
    // Fills every entry of the routine table; until this runs, render has nothing to call.
    chooseWidest();
}

void FmLaneKernel::AlignedDelete::operator() (std::byte* bytes) const noexcept
{
    ::operator delete (bytes, std::align_val_t { workspaceAlignment });
}

bool FmLaneKernel::isAvailable (InstructionSet set) noexcept
{
    if (set == InstructionSet::portable)
        return true;
#if defined(ILVEX_WIDE_LANES)
    return cpuRuns (set);
#else
    return false;
#endif
}

bool FmLaneKernel::allowsAvx2 (InstructionSet set) noexcept
{
    return set != InstructionSet::portable && isAvailable (InstructionSet::avx2);
}

const char* FmLaneKernel::nameOf (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::avx2: return "avx2";
        case InstructionSet::avx512: return "avx512f";
        default: return xsimd::default_arch::name();
    }
}

FmLaneKernel::InstructionSet FmLaneKernel::widestAvailable() noexcept
{
    for (auto set : { InstructionSet::avx512, InstructionSet::avx2 })
        if (isAvailable (set))
            return set;
    return InstructionSet::portable;
}

void FmLaneKernel::chooseWidest() noexcept
{
    choose (widestAvailable());
}

bool FmLaneKernel::choose (InstructionSet set) noexcept
{
    if (! isAvailable (set))
        return false;
    current = set;
    for (std::size_t voices = 0; voices < functions.size(); ++voices)
    {
        // The narrowest available set below the chosen one whose lanes hold all the voices wins;
        // portable is tried last, so it beats AVX2 when both fit. With AVX-512 chosen and four
        // portable lanes: 3 voices take portable, 6 take AVX2 (8 lanes), 12 keep AVX-512.
        auto fitting = set;
        for (auto narrower : { InstructionSet::avx2, InstructionSet::portable })
            if (narrower < set && isAvailable (narrower) && lanesOf (narrower) >= voices)
                fitting = narrower;
        functions[voices] = functionFor (fitting);
#if defined(ILVEX_WIDE_LANES)
        // Narrowed groups still use the wider unit's instructions where the chosen set allows it.
        if (fitting == InstructionSet::portable && allowsAvx2 (set))
            functions[voices] = &FmLaneEntries::renderFourLanesAvx2;
        if (fitting == InstructionSet::avx2 && set == InstructionSet::avx512)
            functions[voices] = &FmLaneEntries::renderEightLanesAvx512;
#endif
    }
    return true;
}

void FmLaneKernel::render (const FmVoiceLane* voices, std::size_t voiceCount, std::size_t count) const noexcept
{
    if (voiceCount == 0 || count == 0)
        return;
    // Counts above maxLanes use the last entry, which with these lane counts is the chosen set's
    // own routine; it renders the voices in groups.
    const auto function = functions[voiceCount < functions.size() ? voiceCount : functions.size() - 1];
    function (workspace.get(), voices, voiceCount, count);
}
