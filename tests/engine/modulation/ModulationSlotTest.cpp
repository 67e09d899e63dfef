/*
 * Checks ModulationSlot::apply, which adds a source times an entry's depth times a per-sample
 * amount in percent into a destination buffer, clamping to the entry's limits and following its
 * index, note-curve, root-curve and cube-curve rules. Routing builds an eight-entry
 * ModulationDestinationList the way a voice binds one: a plain and a centred voice buffer, plus
 * five parameters whose copies for voice 1 live in a ParameterBufferList fed from shared blocks
 * Routing owns. route runs a fresh slot over one 64-sample block and returns a copy of the
 * destination. Many cases compare bits against a one-sample apply, a flagged or unflagged run, or
 * another instruction set.
 */
#include "engine/modulation/ModulationSlot.h"
#include "engine/core/NoteConversion.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/parameters/ParameterList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // Every block in these tests is 64 samples; the instruction-set test applies only 61 of them.
    constexpr int blockSize = 64;

    // Five parameters with different ranges: a 0..100 percent level, a ratio chosen from four
    // values, a 20..20000 Hz cutoff on the note curve, a 0..100 depth on the root curve and a
    // 0.0625..40 rate on the cube curve.
    class RoutingParameters : public ParameterList
    {
    public:
        enum Id
        {
            level,
            ratio,
            cutoff,
            depth,
            rate,
            count
        };

        RoutingParameters() : ParameterList (count)
        {
            addParameter (level, "Level", 0.0f, 100.0f, 50.0f, ParameterKind::Percent);
            addRangedParameter (ratio, "Ratio", makeChoiceRange ({ 0.5f, 1.0f, 2.0f, 3.0f }), 1.0f);
            addRangedParameter (cutoff, "Cutoff", withCurve (makeNumericRange (20.0f, 20000.0f, ParameterKind::Hertz),
                                                             ParameterCurves::note), 1000.0f);
            addRangedParameter (depth, "Depth", withCurve (makeNumericRange (0.0f, 100.0f, ParameterKind::Percent), ParameterCurves::root), 50.0f);
            addRangedParameter (rate, "Rate", withCurve (makeNumericRange (0.0625f, 40.0f, ParameterKind::Rate), ParameterCurves::cube), 5.0f);
        }

        // None of these parameters is global.
        std::vector<std::int64_t> getGlobalParameterIds() const override { return {}; }
    };

    using Block = std::array<float, blockSize>;

    Block filled (float value)
    {
        Block b;
        b.fill (value);
        return b;
    }

    // A voice's destination list bound the way the voice binds it: "None", a voice buffer,
    // a centred voice buffer and four parameters reached through the parameter buffers.
    struct Routing
    {
        enum Entry : std::size_t
        {
            none,
            pitch,
            volume,
            level,
            ratio,
            cutoff,
            depth,
            rate
        };

        // Each parameter gets per-voice buffers before any entry is bound, and the block length
        // tells the buffer list how many samples a block holds.
        Routing()
        {
            for (int id = 0; id < RoutingParameters::count; ++id)
                buffers.addVoiceBuffers (id, 2);
            buffers.blockLength = blockSize;

            // One entry for each value of Entry. Entry none stays as default-constructed and is
            // never bound.
            list.entries.resize (8);
            list.entries[pitch].buffer = pitchBuffer.data();
            // With depth 0.12, a full source at 100 % moves pitch by 1 × 0.12 × 100 = 12, so 60
            // becomes 72.
            list.entries[pitch].depth = 0.12f;
            list.entries[pitch].minimum = -100.0f;
            list.entries[pitch].maximum = 100.0f;

            list.entries[volume].buffer = volumeBuffer.data();
            // Depth 0.01 and the centred flag: a centred source s is used as (s - 0.5) × 2, so s =
            // 0.75 at 50 % gives 1 + 0.5 × 0.01 × 50 = 1.25.
            list.entries[volume].depth = 0.01f;
            list.entries[volume].centred = true;
            list.entries[volume].minimum = 0.0f;
            list.entries[volume].maximum = 2.0f;

            bind (level, RoutingParameters::level);
            // Depth 0.8: a full source at 100 % moves the level by 80 points, so 50 + 0.25 × 80 =
            // 70 for a source of 0.25.
            list.entries[level].depth = 0.8f;

            bind (ratio, RoutingParameters::ratio);
            list.entries[ratio].minimum = 0.5f;
            list.entries[ratio].maximum = 3.0f;
            // Modulated as a choice index: 3 × 0.008 × 100 = 2.4 indices at full source and
            // amount.
            list.entries[ratio].depth = 3 * 0.008f;
            list.entries[ratio].modulateAsIndex = true;

            bind (cutoff, RoutingParameters::cutoff);
            // The cutoff buffers hold note numbers, which is why the shared cutoff below is set to
            // 69; the note-curve conversions let the slot work in the curve's normalised space.
            list.entries[cutoff].depth = (20000.0f - 20.0f) * 0.008f;
            list.entries[cutoff].modulateAsHz = true;
            list.entries[cutoff].fromNormalised = ParameterCurves::noteFromNormalised;
            list.entries[cutoff].toNormalised = ParameterCurves::noteToNormalised;

            bind (depth, RoutingParameters::depth);
            // The depth and rate entries carry only their limits and curve conversions, and are
            // modulated through those curves.
            list.entries[depth].fromNormalised = ParameterCurves::rootFromNormalised;
            list.entries[depth].toNormalised = ParameterCurves::rootToNormalised;

            bind (rate, RoutingParameters::rate);
            list.entries[rate].fromNormalised = ParameterCurves::cubeFromNormalised;
            list.entries[rate].toNormalised = ParameterCurves::cubeToNormalised;

            // Starting values: level 50, ratio 1 (index 1), cutoff note 69, depth 80, rate 5.
            setShared (RoutingParameters::level, 50.0f);
            setShared (RoutingParameters::ratio, 1.0f);
            setShared (RoutingParameters::cutoff, 69.0f);
            setShared (RoutingParameters::depth, 80.0f);
            setShared (RoutingParameters::rate, 5.0f);
        }

        // Binds the entry to this voice's copy of the parameter and copies the parameter's own
        // range into the entry's limits.
        void bind (Entry entry, int id)
        {
            auto& e = list.entries[entry];
            ModulationSlot::bindParameter (e, buffers, voice, *parameters.getParameter (id));
            e.minimum = e.parameter->minimum;
            e.maximum = e.parameter->maximum;
        }

        void setShared (int id, float value, bool holds = false) { setShared (id, filled (value), holds); }
        // The values are stored in shared first, so the pointer handed to the buffer list stays
        // valid for as long as the Routing lives; holds publishes the block as one held value.
        void setShared (int id, const Block& values, bool holds = false)
        {
            shared[(std::size_t) id] = values;
            buffers.setShared (id, shared[(std::size_t) id].data(), holds);
        }

        // The voice buffers are the blocks themselves; a parameter entry resolves to voice 1's
        // copy of that parameter's buffer.
        float* destination (Entry entry)
        {
            if (entry == pitch)
                return pitchBuffer.data();
            if (entry == volume)
                return volumeBuffer.data();
            return buffers.getBuffer (voice, list.entries[entry].parameter->id);
        }

        // A fresh slot for every call, with a constant amount in percent. The source, scratch and
        // list go to apply, and the destination is copied out after it runs.
        Block route (Entry entry, const Block& source, float amountPercent, bool centre = false, bool amountHolds = false,
                     bool sourceHolds = false)
        {
            const Block amount = filled (amountPercent);
            ModulationSlot slot;
            slot.destination = entry;
            slot.amount = amount.data();
            slot.amountHolds = amountHolds;
            slot.apply (blockSize, source.data(), scratch.data(), list, centre, 1.0f, sourceHolds);
            Block out;
            std::memcpy (out.data(), destination (entry), sizeof (out));
            return out;
        }

        RoutingParameters parameters;
        ParameterBufferList buffers;
        std::array<Block, RoutingParameters::count> shared {};
        Block pitchBuffer = filled (60.0f);
        Block volumeBuffer = filled (1.0f);
        Block scratch {};
        ModulationDestinationList list;
        std::uint64_t voice = 1;
    };
}

// When the amount or the source is silent the destination must keep its exact bits. Each start
// value lies outside the entry's limits, so even a clamp would change it. A centred entry with a
// zero source would move, so the silent-source cases use a plain entry or omit the flag.
TEST (ModulationSlot, SilentAmountOrSourceLeavesTheDestinationBitExact)
{
    // Values outside the destination's limits prove that not even the clamp ran.
    struct Case { const char* what; Routing::Entry entry; float start; float source; float amount; bool centre; };
    const Case cases[] = {
        { "zero amount, voice buffer", Routing::pitch, 500.0f, 1.0f, 0.0f, false },
        { "zero amount, parameter", Routing::level, 250.0f, 1.0f, 0.0f, false },
        { "zero amount, index", Routing::ratio, 7.0f, 1.0f, 0.0f, false },
        { "zero amount, note curve", Routing::cutoff, 300.0f, 1.0f, 0.0f, false },
        { "zero amount, centred", Routing::volume, 9.0f, 0.0f, 0.0f, true },
        { "silent source", Routing::pitch, 500.0f, 0.0f, 100.0f, false },
        { "silent source, centre flag on a plain entry", Routing::pitch, 500.0f, 0.0f, 100.0f, true },
        { "silent source, centred entry without the flag", Routing::volume, 9.0f, 0.0f, 100.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Routing routing;
        float* target = routing.destination (c.entry);
        // For a parameter entry this writes voice 1's copy directly, bypassing the shared block.
        std::fill (target, target + blockSize, c.start);
        const Block out = routing.route (c.entry, filled (c.source), c.amount, c.centre);
        for (float v : out)
            EXPECT_EQ (std::memcmp (&v, &c.start, sizeof (float)), 0);
    }
}

// Each case pairs a destination with four sources, one held and three moving in different places.
// The run flagged as holding must give the same bits as the unflagged one, must leave the shared
// block untouched, and must actually move the destination.
TEST (ModulationSlot, HeldAmountAndSourceGiveWhatEverySampleWorkedOutGives)
{
    // The same slot with its amount (and a held source) flagged as holding and without: the results
    // must match bit for bit, whether the destination holds (worked out once), moves, or was
    // written before.
    struct Case
    {
        const char* what;
        Routing::Entry entry;
        float start;
        bool centre;
        bool destinationHolds;
        bool writtenBefore;
    };
    const Case cases[] = {
        { "voice buffer", Routing::pitch, 60.0f, false, false, false },
        { "centred voice buffer", Routing::volume, 1.0f, true, false, false },
        { "held parameter", Routing::level, 50.0f, false, true, false },
        { "held parameter past its limit", Routing::level, 90.0f, false, true, false },
        { "moving parameter", Routing::level, 50.0f, false, false, false },
        { "held parameter another slot wrote", Routing::level, 50.0f, false, true, true },
        { "held note curve from below its floor", Routing::cutoff, 10.0f, false, true, false },
        { "held root curve", Routing::depth, 30.0f, false, true, false },
        { "moving root curve", Routing::depth, 30.0f, false, false, false },
    };
    struct Source
    {
        const char* what;
        Block values;
        bool holds;
    };
    Block lastMoves = filled (0.75f), middleMoves = filled (0.75f), stepInside = filled (0.75f);
    lastMoves[blockSize - 1] = 0.5f;
    middleMoves[blockSize / 2] = 0.5f;
    stepInside[5] = 0.5f;
    const Source sources[] = { { "held", filled (0.75f), true },
                               { "last sample moves", lastMoves, false },
                               { "middle moves", middleMoves, false },
                               { "one sample steps", stepInside, false } };

    for (const auto& c : cases)
    {
        for (const auto& source : sources)
        {
            SCOPED_TRACE (std::string (c.what) + ", " + source.what);
            std::array<Block, 2> outs;
            for (const bool flagged : { false, true })
            {
                Routing routing;
                // Voice-buffer entries have no parameter id and get -1; they are filled directly
                // below.
                const int id = c.entry == Routing::pitch || c.entry == Routing::volume ? -1 : (int) routing.list.entries[c.entry].parameter->id;
                // The hold is published only in the flagged run, and only for destinations meant
                // to hold.
                if (id >= 0)
                    routing.setShared (id, c.start, c.destinationHolds && flagged);
                else
                    std::fill_n (routing.destination (c.entry), blockSize, c.start);
                // A moving destination is made to move by changing sample 3 of the shared block
                // the buffer list reads from.
                if (id >= 0 && ! c.destinationHolds)
                    routing.shared[(std::size_t) id][3] = c.start + 1.0f;
                // Another slot writes 20 % of a 0.25 source into voice 1's copy first, so the
                // second slot starts from a copy that has already been written.
                if (c.writtenBefore)
                    routing.route (c.entry, filled (0.25f), 20.0f);
                // outs[0] is the unflagged run and outs[1] the flagged one. The source is flagged
                // as holding only where it really holds.
                outs[flagged] = routing.route (c.entry, source.values, 80.0f, c.centre, flagged, flagged && source.holds);
                if (id >= 0)
                {
                    EXPECT_EQ (routing.shared[(std::size_t) id][0], c.start) << "the shared buffer was written";
                }
            }
            EXPECT_EQ (std::memcmp (outs[0].data(), outs[1].data(), sizeof (Block)), 0);
            // With an 80 % amount and a non-zero source, sample 0 must move away from its start.
            EXPECT_NE (outs[1][0], c.start);
        }
    }
}

// A zero amount on sample 0 alone must not stop the rest of the block: sample 0 stays at 60 and
// sample 1 becomes 60 + 1 × 0.12 × 100 = 72.
TEST (ModulationSlot, AmountThatIsZeroOnlyAtTheStartStillModulates)
{
    Routing routing;
    Block amount = filled (100.0f);
    amount[0] = 0.0f;
    ModulationSlot slot { Routing::pitch, amount.data() };
    const Block source = filled (1.0f);
    slot.apply (blockSize, source.data(), routing.scratch.data(), routing.list, false, 1.0f);
    EXPECT_FLOAT_EQ (routing.pitchBuffer[0], 60.0f);
    EXPECT_FLOAT_EQ (routing.pitchBuffer[1], 72.0f);
}

// For example, pitch 60 + 0.5 × 0.12 × 50 = 63, and 60 - 12 = 48 whether the source or the amount
// is negative.
TEST (ModulationSlot, AddsSourceTimesDepthTimesAmountAndClamps)
{
    struct Case { Routing::Entry entry; float source; float amount; float expected; };
    const Case cases[] = {
        { Routing::pitch, 0.5f, 50.0f, 60.0f + 0.5f * 0.12f * 50.0f },
        { Routing::pitch, -1.0f, 100.0f, 48.0f },
        { Routing::pitch, 1.0f, -100.0f, 48.0f },
        { Routing::level, 0.25f, 100.0f, 50.0f + 20.0f },
        { Routing::level, 1.0f, 100.0f, 100.0f },   // 50 + 80 held at the maximum
        { Routing::level, -1.0f, 100.0f, 0.0f },    // 50 - 80 held at the minimum
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "entry " << c.entry << " source " << c.source << " amount " << c.amount);
        Routing routing;
        const Block source = filled (c.source);
        const Block out = routing.route (c.entry, source, c.amount);
        for (float v : out)
            EXPECT_NEAR (v, c.expected, 1e-4f);
        // The slot must not write into the source block it reads.
        EXPECT_EQ (source, filled (c.source)); // shared sources stay as they were
    }
}

// Only voice 1's copy changes, to 50 + 0.25 × 0.8 × 100 = 70; voice 0's copy and the shared block
// stay at 50.
TEST (ModulationSlot, ModulatesOnlyTheVoicesOwnCopyOfAParameterBuffer)
{
    Routing routing;
    routing.route (Routing::level, filled (0.25f), 100.0f);
    EXPECT_FLOAT_EQ (routing.buffers.getBuffer (1, RoutingParameters::level)[0], 70.0f);
    EXPECT_FLOAT_EQ (routing.buffers.getBuffer (0, RoutingParameters::level)[0], 50.0f);
    EXPECT_FLOAT_EQ (routing.shared[RoutingParameters::level][0], 50.0f);
}

TEST (ModulationSlot, CentredDestinationTreatsTheSourceAsUnipolar)
{
    struct Case { float source; float expected; };
    // volume 1 + (source - 0.5) * 2 * 0.01 * 50
    const Case cases[] = { { 0.0f, 0.5f }, { 0.5f, 1.0f }, { 1.0f, 1.5f }, { 0.75f, 1.25f } };
    for (const auto& c : cases)
    {
        Routing routing;
        const Block out = routing.route (Routing::volume, filled (c.source), 50.0f, true);
        EXPECT_NEAR (out[0], c.expected, 1e-6f) << "source " << c.source;
    }

    Routing plain;
    // Without the centre flag the source is used as it stands: 1 + 0.75 × 0.01 × 50 = 1.375.
    EXPECT_NEAR (plain.route (Routing::volume, filled (0.75f), 50.0f, false)[0], 1.375f, 1e-6f);
}

// Ratio modulation moves an index over the four choices, rounds it and clamps it, so only choice
// values come out. A ramp from -1 to +1 at full amount reaches index 1 - 2.4, clamped to 0 (0.5),
// and index 1 + 2.4, rounded to 3 (3.0).
TEST (ModulationSlot, IndexDestinationYieldsOnlyChoiceValues)
{
    const std::vector<float> choices { 0.5f, 1.0f, 2.0f, 3.0f };

    Routing sweep;
    Block ramp;
    for (int i = 0; i < blockSize; ++i)
        ramp[(std::size_t) i] = -1.0f + 2.0f * (float) i / (blockSize - 1);
    const Block out = sweep.route (Routing::ratio, ramp, 100.0f);
    for (float v : out)
        EXPECT_NE (std::find (choices.begin(), choices.end(), v), choices.end()) << v;
    EXPECT_EQ (out.front(), 0.5f);
    EXPECT_EQ (out.back(), 3.0f);

    // From index 1 (value 1.0), a full amount moves 2.4 indices: rounded, then held in range.
    struct Case { float source; float amount; float expected; };
    const Case cases[] = {
        { 1.0f, 100.0f, 3.0f },     // 3.4 -> 3
        { 0.5f, 100.0f, 2.0f },     // 2.2 -> 2
        { 0.625f, 100.0f, 3.0f },   // 2.5 -> 3, halves away from zero
        { -0.25f, 100.0f, 0.5f },   // 0.4 -> 0
        { -1.0f, 100.0f, 0.5f },    // -1.4 -> 0
        { 0.1f, 100.0f, 1.0f },     // 1.24 -> 1
    };
    for (const auto& c : cases)
    {
        Routing routing;
        EXPECT_EQ (routing.route (Routing::ratio, filled (c.source), c.amount)[0], c.expected) << "source " << c.source;
    }

    // A value between two choices starts from the nearest one.
    Routing between;
    // 1.9 is nearest to 2.0 at index 2; a half source adds 1.2, giving index 3.2, which rounds to
    // 3 and the value 3.0.
    between.setShared (RoutingParameters::ratio, 1.9f);
    EXPECT_EQ (between.route (Routing::ratio, filled (0.5f), 100.0f)[0], 3.0f); // 2 + 1.2
}

// A cutoff in note numbers moves by source × amount as a share of the 20..20000 Hz span in notes,
// and is clamped to that span. For example, 69 + 0.1 × 1.0 × span, or 69 - 0.2 × 0.5 × span.
TEST (ModulationSlot, NoteBufferIsModulatedAsAPercentOfItsCurveAndLimitedInHertz)
{
    const float lowNote = frequencyToNote (20.0f);
    const float highNote = frequencyToNote (20000.0f);

    struct Case
    {
        float start;
        float source;
        float amount;
        float expectedNote;
    };
    const Case cases[] = {
        { 69.0f, 0.1f, 100.0f, 69.0f + 0.1f * (highNote - lowNote) },
        { 69.0f, -0.2f, 50.0f, 69.0f - 0.1f * (highNote - lowNote) },
        { 69.0f, 1.0f, 100.0f, highNote },
        { 69.0f, -1.0f, 100.0f, lowNote },                              // the floor is 20 Hz, not note 20
        { 10.0f, 0.1f, 100.0f, lowNote + 0.1f * (highNote - lowNote) }, // a start below the floor counts from it
    };

    for (const auto& c : cases)
    {
        Routing routing;
        routing.setShared (RoutingParameters::cutoff, c.start);
        const Block out = routing.route (Routing::cutoff, filled (c.source), c.amount);
        EXPECT_NEAR (out[0], c.expectedNote, 0.01f) << "source " << c.source;
        // The last sample is checked as well, so a constant block must come out constant.
        EXPECT_NEAR (out[blockSize - 1], c.expectedNote, 0.01f);
    }
}

// A destination reached through a curve follows every sample of its source: a cutoff kept in
// note numbers on the note curve (the curve cancels: note 69 plus the source's share of the
// span in notes), one on a root curve (worked out for every sample) and one on a cube curve,
// which is worked out at control points and joined by straight lines wherever those run within a
// hair of the exact result, while steps, fast wobbles and moving amounts are followed sample by
// sample. Every sample stays within 1e-3 semitone, or 1e-5 of the range, of the exact value.
TEST (ModulationSlot, CurveDestinationFollowsEverySampleOfItsSource)
{
    // The width of the 20..20000 Hz range in note numbers.
    const double span = frequencyToNote (20000.0f) - frequencyToNote (20.0f);
    constexpr double pi = 3.141592653589793;
    struct Destination
    {
        Routing::Entry entry;
        double (*expected) (double span, double source, double amount);
        double tolerance;
    };
    const Destination destinations[] = {
        { Routing::cutoff, [] (double notes, double x, double a) { return 69.0 + x * a * 0.01 * notes; }, 1.0e-3 },
        // From 80 % of 0..100 on the root curve: normalised 0.8 squared, the sum's root back.
        { Routing::depth, [] (double, double x, double a) { return 100.0 * std::sqrt (std::clamp (0.64 + x * a * 0.01, 0.0, 1.0)); }, 1.0e-3 },
        // From 5 of 0.0625..40 on the cube curve: the normalised start is the cube root of its share.
        { Routing::rate,
          [] (double, double x, double a) {
              // The cube curve stores 0.0625 + 39.9375 × n³, so the start of 5 is n = ∛(4.9375 /
              // 39.9375).
              const double start = std::cbrt ((5.0 - 0.0625) / (40.0 - 0.0625));
              return 0.0625 + (40.0 - 0.0625) * std::pow (std::clamp (start + x * a * 0.01, 0.0, 1.0), 3.0);
          },
          4.0e-4 },
    };
    struct Case
    {
        const char* name;
        double (*source) (int);
        double (*amount) (int);
    };
    // A slow sine, a ramp, a step at sample 37, a corner at sample 48, a wobble with a 24-sample
    // period, three samples 3..5 that differ from the rest, and an amount that starts moving at
    // sample 20.
    const Case cases[] = {
        { "slow sine", [] (int i) { return 0.5 * std::sin (2.0 * pi * i / 3000.0); }, [] (int) { return 80.0; } },
        { "ramp", [] (int i) { return -0.5 + i / 64.0; }, [] (int) { return 80.0; } },
        { "step", [] (int i) { return i < 37 ? -0.3 : 0.4; }, [] (int) { return 80.0; } },
        { "corner between two halves", [] (int i) { return i < 48 ? -0.4 + i / 100.0 : 0.08 - (i - 48) / 100.0; },
          [] (int) { return 80.0; } },
        { "fast wobble", [] (int i) { return 0.5 * std::sin (2.0 * pi * i / 24.0); }, [] (int) { return 80.0; } },
        { "blip no control point sees", [] (int i) { return i >= 3 && i < 6 ? -0.3 : 0.2; }, [] (int) { return 80.0; } },
        { "moving amount", [] (int i) { return 0.25 + 0.001 * i; }, [] (int i) { return i < 20 ? 40.0 : 40.0 + i; } },
    };

    for (const auto& d : destinations)
    {
        for (const auto& c : cases)
        {
            Routing routing;
            Block source, amount;
            for (int i = 0; i < blockSize; ++i)
            {
                source[(std::size_t) i] = (float) c.source (i);
                amount[(std::size_t) i] = (float) c.amount (i);
            }
            ModulationSlot slot { d.entry, amount.data() };
            // apply is called directly so the amount can differ from sample to sample.
            slot.apply (blockSize, source.data(), routing.scratch.data(), routing.list, false, 1.0f);

            const float* out = routing.destination (d.entry);
            for (std::size_t i = 0; i < (std::size_t) blockSize; ++i)
                ASSERT_NEAR (out[i], d.expected (span, source[i], amount[i]), d.tolerance)
                    << "destination " << d.entry << ", " << c.name << ", sample " << i;
        }
    }
}

// A destination on a root curve is worked out for every sample of a block in one pass: each sample
// must come out as the slot's own conversions give it for that sample alone, bit for bit, whether
// the destination moves (or is published as holding), passes its limits, the share passes either
// end of the curve, the source is a NaN or centred.
TEST (ModulationSlot, RootCurveGivesEverySampleWhatItAloneWouldGive)
{
    // Starts run from -20 to about 125, past both ends of 0..100. Sources reach ±1.3 and amounts
    // fall from 150 to about -146, so shares pass both ends of the curve.
    Block start, source, amount;
    for (int i = 0; i < blockSize; ++i)
    {
        start[(std::size_t) i] = 2.3f * (float) i - 20.0f;
        source[(std::size_t) i] = 1.3f * std::sin (0.37f * (float) i + 0.1f);
        amount[(std::size_t) i] = 150.0f - 4.7f * (float) i;
    }
    // A NaN source at sample 9 must give, in the block, whatever it gives alone.
    source[9] = NAN;

    for (const bool centre : { false, true })
    {
        for (const bool published : { false, true })
        {
            SCOPED_TRACE (std::string (centre ? "centred" : "plain") + (published ? ", published as holding" : ""));
            constexpr std::size_t heldAt = 5;
            Routing whole;
            whole.list.entries[Routing::depth].centred = centre;
            // When published as holding, the whole block is start[5] = 2.3 × 5 - 20 = -8.5, below
            // the minimum, and flagged as held.
            whole.setShared (RoutingParameters::depth, published ? filled (start[heldAt]) : start, published);
            ModulationSlot slot { Routing::depth, amount.data() };
            slot.apply (blockSize, source.data(), whole.scratch.data(), whole.list, centre, 1.0f);
            const float* out = whole.destination (Routing::depth);

            for (std::size_t i = 0; i < (std::size_t) blockSize; ++i)
            {
                Routing alone;
                alone.list.entries[Routing::depth].centred = centre;
                // The reference for sample i is a one-sample apply from that sample's start (or
                // the held start), source and amount.
                alone.setShared (RoutingParameters::depth, start[published ? heldAt : i]);
                const Block oneAmount = filled (amount[i]), oneSource = filled (source[i]);
                ModulationSlot one { Routing::depth, oneAmount.data() };
                one.apply (1, oneSource.data(), alone.scratch.data(), alone.list, centre, 1.0f);
                const float expected = alone.destination (Routing::depth)[0];
                // Bit equality: a block pass that rounds differently from a single sample fails
                // here.
                EXPECT_EQ (std::memcmp (&out[i], &expected, sizeof (float)), 0) << "sample " << i << ": " << out[i] << " against " << expected;
            }
        }

        // A held source and amount into a destination published as holding: the block's one
        // value, worked out once, is the sample's alone. Starts and shares past both limits, a
        // signed zero and a NaN.
        struct Held
        {
            float start, source, amount;
        };
        // Held starts and shares past both limits, a negative zero source, and a NaN source.
        const Held held[] = { { 30.0f, 0.8f, 40.0f }, { 30.0f, -1.0f, 100.0f }, { -5.0f, 0.3f, 20.0f }, { 120.0f, -0.2f, 60.0f }, { 0.0f, -0.0f, 50.0f }, { 50.0f, NAN, 30.0f } };
        for (const auto& h : held)
        {
            SCOPED_TRACE (testing::Message() << (centre ? "centred" : "plain") << ", held " << h.start << " + " << h.source << " x " << h.amount);
            Routing whole;
            whole.list.entries[Routing::depth].centred = centre;
            whole.setShared (RoutingParameters::depth, h.start, true);
            // The source, the amount and the destination are all flagged as holding, so the
            // block's value is worked out once and must equal a one-sample apply everywhere.
            const Block out = whole.route (Routing::depth, filled (h.source), h.amount, centre, true, true);

            Routing alone;
            alone.list.entries[Routing::depth].centred = centre;
            alone.setShared (RoutingParameters::depth, h.start);
            const Block oneAmount = filled (h.amount), oneSource = filled (h.source);
            ModulationSlot one { Routing::depth, oneAmount.data() };
            one.apply (1, oneSource.data(), alone.scratch.data(), alone.list, centre, 1.0f);
            const float expected = alone.destination (Routing::depth)[0];
            for (std::size_t i = 0; i < (std::size_t) blockSize; ++i)
                ASSERT_EQ (std::memcmp (&out[i], &expected, sizeof (float)), 0) << "sample " << i << ": " << out[i] << " against " << expected;
        }
    }
}

// A slot pointed at the unbound entry none, or at index 99 beyond the eight entries, must write
// neither a destination nor its scratch.
TEST (ModulationSlot, RoutesNowhereWithoutADestinationBuffer)
{
    Routing routing;
    const Block before = routing.pitchBuffer;
    const Block amount = filled (100.0f);
    const Block source = filled (1.0f);
    for (std::size_t destination : { std::size_t (Routing::none), std::size_t (99) })
    {
        ModulationSlot slot { destination, amount.data() };
        slot.apply (blockSize, source.data(), routing.scratch.data(), routing.list, false, 1.0f);
    }
    EXPECT_EQ (routing.pitchBuffer, before);
    EXPECT_EQ (routing.scratch, Block {});
}

TEST (ModulationSlot, EveryInstructionSetAddsTheSameBits)
{
    // Moving sources and amounts past every limit, a NaN inside a batch and one in the tail, over
    // a length no batch width divides: each set's unit takes its whole batches and hands the rest
    // on, so every sample must come out as the baseline alone writes it.
    constexpr int n = blockSize - 3;
    Block source, amount;
    for (int i = 0; i < blockSize; ++i)
    {
        source[(std::size_t) i] = -1.5f + 3.0f * (float) i / (float) blockSize;
        amount[(std::size_t) i] = 150.0f - 4.7f * (float) i;
    }
    // A NaN source in the seventh sample and a NaN amount two samples before the end of the 61.
    source[7] = NAN;
    amount[n - 2] = NAN;
    // For a cube curve worked out at control points: a gentle ramp every control point sees as a
    // line, with a NaN in the first stretch and, in the second (shorter than the stretches before
    // it), a blip no control point sees, where the widest sets test it one sample at a time and
    // the narrower ones in a batch.
    Block gentle;
    for (int i = 0; i < blockSize; ++i)
        gentle[(std::size_t) i] = 0.2f + 0.00005f * (float) i;
    gentle[20] = NAN;
    // Sample 52 departs from the gentle ramp by 0.01 for one sample.
    gentle[52] += 0.01f;

    struct Case
    {
        const char* what;
        Routing::Entry entry;
        bool centre, amountHolds, sourceHolds, gentleSource;
    };
    const Case cases[] = {
        { "voice buffer", Routing::pitch, false, false, false, false },
        { "centred voice buffer", Routing::volume, true, false, false, false },
        { "moving parameter", Routing::level, false, false, false, false },
        { "note curve, limited first", Routing::cutoff, false, false, false, false },
        { "held share into a moving buffer", Routing::pitch, false, true, true, false },
        { "cube curve at control points", Routing::rate, false, true, false, true },
        { "cube curve at control points, moving amount", Routing::rate, false, false, false, true },
        { "moving root curve", Routing::depth, false, false, false, false },
    };
    using Set = FmLaneKernel::InstructionSet;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<Block> outs;
        for (const auto set : { Set::portable, Set::avx2, Set::avx512 })
        {
            Routing routing;
            // Destinations and shared blocks are ramps that cross their limits, so clamping is
            // exercised in every set.
            for (int i = 0; i < blockSize; ++i)
            {
                routing.pitchBuffer[(std::size_t) i] = 90.0f - 3.0f * (float) i;
                routing.volumeBuffer[(std::size_t) i] = 0.1f * (float) i - 2.0f;
                routing.shared[RoutingParameters::level][(std::size_t) i] = 5.0f * (float) i - 60.0f;
                routing.shared[RoutingParameters::cutoff][(std::size_t) i] = 2.5f * (float) i;
                routing.shared[RoutingParameters::depth][(std::size_t) i] = 2.3f * (float) i - 20.0f;
            }
            ModulationSlot slot;
            // Sets this machine cannot run are refused and left out of the comparison.
            if (! slot.chooseInstructionSet (set))
                continue;
            slot.destination = c.entry;
            // With a held amount every sample is 40; otherwise the moving amount block is used,
            // with its NaN and its values past ±100.
            const Block held = filled (c.amountHolds ? 40.0f : 0.0f), heldSource = filled (0.3f);
            slot.amount = c.amountHolds ? held.data() : amount.data();
            slot.amountHolds = c.amountHolds;
            const float* moving = c.gentleSource ? gentle.data() : source.data();
            slot.apply (n, c.sourceHolds ? heldSource.data() : moving, routing.scratch.data(), routing.list, c.centre, 1.0f,
                        c.sourceHolds);
            Block out;
            std::memcpy (out.data(), routing.destination (c.entry), sizeof (out));
            outs.push_back (out);
        }
        for (std::size_t k = 1; k < outs.size(); ++k)
        {
            // The whole 64-sample Block is compared, including the three samples past n that every
            // set must leave as they started.
            EXPECT_EQ (std::memcmp (outs[0].data(), outs[k].data(), sizeof (Block)), 0) << "set " << k;
        }
    }
}

// A slot keeps its note-curve destination's range in notes from call to call: pointed at a range
// it has not seen (another destination, or the same one bound anew), it must use that range.
TEST (ModulationSlot, ANoteCurveRangeItHasNotSeenIsWorkedOutAgain)
{
    // One slot is kept across three ranges that return to the first, and it is compared with a
    // copy of itself whose kept note range has been overwritten with NaN limits.
    const Block amount = filled (60.0f), source = filled (0.5f);
    ModulationSlot kept;
    kept.destination = Routing::cutoff;
    kept.amount = amount.data();
    for (const auto& [minimum, maximum] : { std::pair { 20.0f, 20000.0f }, std::pair { 100.0f, 5000.0f }, std::pair { 20.0f, 20000.0f } })
    {
        std::array<Block, 2> outs;
        for (const bool fresh : { false, true })
        {
            Routing routing;
            routing.list.entries[Routing::cutoff].minimum = minimum;
            routing.list.entries[Routing::cutoff].maximum = maximum;
            // The copy is taken from kept on every pass, so in the second pass it carries whatever
            // kept stored in the first.
            ModulationSlot freshSlot = kept;
            ModulationSlot& slot = fresh ? freshSlot : kept;
            if (fresh)
                slot.noteRange = { NAN, NAN, 0.0f, 0.0f };
            slot.apply (blockSize, source.data(), routing.scratch.data(), routing.list, false, 1.0f);
            std::memcpy (outs[fresh].data(), routing.destination (Routing::cutoff), sizeof (Block));
        }
        // The kept slot must give the same bits as the copy whose kept range was cleared, for each
        // range, including the return to 20..20000 after 100..5000.
        EXPECT_EQ (std::memcmp (outs[0].data(), outs[1].data(), sizeof (Block)), 0) << minimum << " to " << maximum;
    }
}
