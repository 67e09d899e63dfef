#pragma once

#include "engine/blocks/FmLanes.h"
#include "engine/parameters/ModulationDestination.h"
#include "engine/vector/VectorKit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

class ParameterBufferList;

// One routing of a voice: adds a modulation source, scaled by a per-sample amount, into the
// per-sample buffer of one destination, working in that destination's own value domain.
struct ModulationSlot
{
    // Index into the source's ModulationDestinationList; entry 0 is "None".
    std::size_t destination = 0;
    // Per-sample amount in percent (-100..100); null routes nothing.
    const float* amount = nullptr;
    // Set by the owner when it knows `amount` holds one value for the call; false means "maybe not".
    bool amountHolds = false;
    // Set by the owner of a voice buffer destination that holds `destinationStart` throughout and
    // need not be written first: the slot writes it whole without reading it.
    bool destinationAtStart = false;
    float destinationStart = 0.0f;

    // One straight pass over n samples: target = clamp (base + share), base the target's value
    // (brought into range first with limitFirst), share = source' * k * amount with source' the
    // source or, when centring, its distance from 0.5; a null source adds heldShare instead.
    // With targetHolds the target is not read: every base is targetValue.
    struct StraightPass
    {
        float* target;
        const float* source;
        const float* amount;
        float k, minimum, maximum, heldShare, targetValue;
        int n;
        bool centring, limitFirst, targetHolds;
    };
    // A unit's pass over whole batches of its width; returns the samples it did.
    using StraightAdder = int (*) (const StraightPass&) noexcept;
    static int addStraightAvx2 (const StraightPass& pass) noexcept;
    static int addStraightAvx512 (const StraightPass& pass) noexcept;

    // Destinations reached through a curve are worked out at control points: the block's stretch
    // s runs from sample s × stretchLength to the next stretch's first sample (the last stretch
    // to sample n - 1), its ends and middle worked out exactly.
    static constexpr int stretchLength = 32;
    // Bit s set when x over stretch s (of n values) lies within `tolerance` of the straight line
    // between the stretch's ends.
    using StretchTester = std::uint32_t (*) (const float* x, int n, float tolerance) noexcept;
    // Writes each stretch whose bit `lines` sets, all but its last sample, with the line from
    // ends[2s] to ends[2s + 2]. It may write the block's last sample as well: the caller writes
    // that one afterwards.
    using StretchFiller = void (*) (float* target, int n, const float* ends, std::uint32_t lines) noexcept;
    static std::uint32_t straightStretchesAvx2 (const float* x, int n, float tolerance) noexcept;
    static std::uint32_t straightStretchesAvx512 (const float* x, int n, float tolerance) noexcept;
    static void fillStretchesAvx2 (float* target, int n, const float* ends, std::uint32_t lines) noexcept;
    static void fillStretchesAvx512 (float* target, int n, const float* ends, std::uint32_t lines) noexcept;

    // A destination on a root curve, every sample worked out as the curve asks (cheaper than
    // control points): target = limit (root curve (normalised target + source' × k × amount)),
    // source' the source or, when centring, its distance from 0.5. With targetHolds the target
    // is not read: every sample starts from targetValue.
    struct RootCurvePass
    {
        float* target;
        const float* source;
        const float* amount;
        float minimum, maximum, k, targetValue;
        int n;
        bool centring, targetHolds;
    };
    using RootCurveWriter = void (*) (const RootCurvePass&) noexcept;
    static void writeRootCurveAvx2 (const RootCurvePass& pass) noexcept;
    static void writeRootCurveAvx512 (const RootCurvePass& pass) noexcept;

    // The passes of one instruction set; a null adder leaves the straight pass to the baseline.
    struct Passes
    {
        StraightAdder addStraight;
        StretchTester straightStretches;
        StretchFiller fillStretches;
        RootCurveWriter writeRootCurve;
    };
    // The passes the slot runs: the widest set the CPU runs, or the one chooseInstructionSet
    // picked; every set writes the same values.
    Passes wide = widestPasses();
    // False (and no change) when the CPU lacks the set.
    bool chooseInstructionSet (FmLaneKernel::InstructionSet set) noexcept;

    // A note-curve destination's range in Hertz and in notes, for the range last seen (the notes
    // take two logarithms). NaN until then, so no range matches it.
    struct NoteRange
    {
        float minimum, maximum, lowest, highest;
    };
    mutable NoteRange noteRange { NAN, NAN, 0.0f, 0.0f };

    // False when apply adds nothing whatever the source: no amount, an amount of 0 throughout or
    // a destination that is not bound.
    // Inline: every slot of every voice asks it each block.
    bool isHeard (int numSamples, const ModulationDestinationList& destinations) const noexcept
    {
        return boundDestination (numSamples, destinations) != nullptr && ! amountSilent (numSamples);
    }
    // What isHeard asks besides whether the amount is 0 throughout: the destination when it is
    // bound and the slot has an amount, else null.
    const ModulationTarget* boundDestination (int numSamples, const ModulationDestinationList& destinations) const noexcept
    {
        if (numSamples <= 0 || amount == nullptr || destination >= destinations.entries.size())
            return nullptr;
        const auto& entry = destinations.entries[destination];
        return isBound (entry) ? &entry : nullptr;
    }

    // The routed destination's record, copied by keepDestination: an owner that keeps it up to
    // date (whenever the route or the list's binding changes) asks these instead of the two
    // above, and its slots read their own record, not the list's.
    ModulationTarget kept {};
    bool keptBound = false;
    void keepDestination (const ModulationDestinationList& destinations) noexcept
    {
        keptBound = destination < destinations.entries.size() && isBound (destinations.entries[destination]);
        kept = keptBound ? static_cast<const ModulationTarget&> (destinations.entries[destination]) : ModulationTarget {};
    }
    bool isKeptHeard (int numSamples) const noexcept { return keptDestination (numSamples) != nullptr && ! amountSilent (numSamples); }
    const ModulationTarget* keptDestination (int numSamples) const noexcept
    {
        return numSamples > 0 && amount != nullptr && keptBound ? &kept : nullptr;
    }

    // Adds source × amount into the destination's buffer; false when it left every buffer as it
    // was (nothing heard, or a source of 0 throughout). `scratch` holds numSamples floats
    // the call may overwrite; the source buffer itself is never changed, since several voices
    // share some sources. `sourceHolds`: the caller knows the source holds one value throughout. With `centre` set, a destination marked centred treats the source
    // as unipolar (0..1) and modulates around zero. Destinations on a root curve are worked out
    // for every sample; others reached through a curve or a change of units at control points
    // (every stretchLength samples, or half that), joined by straight lines wherever those run
    // within a hair of the exact result, and elsewhere sample by sample.
    bool apply (int numSamples, const float* source, float* scratch, const ModulationDestinationList& destinations,
                bool centre, float sourceScale, bool sourceHolds = false) const noexcept
    {
        if (source == nullptr || ! isHeard (numSamples, destinations))
            return false;
        return applyHeard (destinations.entries[destination], numSamples, source, scratch, centre, sourceScale, sourceHolds);
    }
    // apply for an owner that has found isHeard true and `source` not null: `entry` is the
    // slot's destination, which the owner has already looked up.
    bool applyHeard (const ModulationTarget& entry, int numSamples, const float* source, float* scratch, bool centre,
                     float sourceScale, bool sourceHolds) const noexcept;

    // All n (>= 1) values equal the first: what apply tests of a source it is not told holds,
    // for owners that feed one source to several slots and test it once.
    static bool holdsThroughout (const float* values, int n) noexcept;

    // Routes `entry` to the voice's buffer of parameter p in `list`, which must have every buffer
    // added already: the entry keeps where the voice's copy lives.
    static void bindParameter (ModulationTarget& entry, ParameterBufferList& list, std::uint64_t voice, Parameter& p);

private:
    static bool isBound (const ModulationTarget& entry) noexcept { return entry.buffer != nullptr || entry.buffers != nullptr; }
    bool amountSilent (int numSamples) const noexcept
    {
        return amountHolds ? amount[0] == 0.0f : VectorKit::isConstantZero (amount, numSamples);
    }
    static Passes passesFor (FmLaneKernel::InstructionSet set) noexcept;
    static Passes widestPasses() noexcept;

    // target = clamp (target + source' * k * amount) on a destination modulated in its own units.
    template <bool limitFirst>
    void addShare (const ModulationTarget& entry, bool centring, float k, float minimum, float maximum,
                   const float* source, bool sourceHolds, int n) const noexcept;
};
