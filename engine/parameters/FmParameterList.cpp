/*
 * Builds the FM synth's parameter list from `fmParameterTable`. The modulation destination lists
 * of every source are filled first, because the destination ranges are made from their addresses.
 * A local `ParameterRanges` then holds one shared range object per range record. Each table row's
 * declaration kind chooses the add call, and its range record chooses which shared object it uses.
 * `getRandomiseExclusions` reads the same table separately, collecting the ids of rows ranked for
 * it.
 */
#include "engine/parameters/FmParameterList.h"

#include "engine/parameters/FmParameterTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace
{
    namespace K = ParameterKind;
    namespace F = ParameterFlag;
    namespace C = ParameterCurves;

    // Index 0 shows "0.5", matching the first entry of `coarseRatios`; any index k ≥ 1 shows k,
    // e.g. 3 gives "3".
    std::string coarseRatioText (int index)
    {
        return index == 0 ? "0.5" : std::to_string (index);
    }

    // Index i labels the i-th value of the `stepsPerBeat` range (2, 3, 4, 6, 8): 2 steps per beat
    // is an 8th and 6 a 16th triplet. `at` throws for an index outside 0..4.
    std::string stepsPerBeatText (int index)
    {
        static const std::array<std::string, 5> texts { "8th", "8th T.", "16th", "16th T.", "32th" };
        return texts.at ((std::size_t) index);
    }

    // Yields 49 ratios, 0.5 followed by 1 through 48, so index k ≥ 1 holds ratio k, which
    // `coarseRatioText` relies on.
    std::vector<float> coarseRatios()
    {
        std::vector<float> ratios { 0.5f };
        for (int k = 1; k <= 48; ++k)
            ratios.push_back ((float) k);
        return ratios;
    }

    using DestinationLists = std::array<ModulationDestinationList, ModulationSource::count>;

    // The shared range records: parameters declared from one record differ only in id,
    // identifier, default and display size. Only needed while the list is built.
    struct ParameterRanges
    {
        // Each destination range is made from the address of its source's entry in `lists`, so the
        // caller fills those lists before building the ranges.
        explicit ParameterRanges (DestinationLists& lists)
            : lfo1Destinations (makeDestinationRange (&lists[ModulationSource::lfo1])),
              lfo2Destinations (makeDestinationRange (&lists[ModulationSource::lfo2])),
              envelopeDestinations (makeDestinationRange (&lists[ModulationSource::envelope])),
              motionSeqDestinations (makeDestinationRange (&lists[ModulationSource::motionSequencer])),
              midiDestinations (makeDestinationRange (&lists[ModulationSource::midiControls]))
        {
        }

        ParameterRange onOffStepped = makeNumericRange (0.0f, 1.0f, K::OnOff, { F::Stepped });
        ParameterRange unit = makeNumericRange (0.0f, 1.0f, K::Number);
        ParameterRange percent = makeNumericRange (0.0f, 100.0f, K::Percent);
        ParameterRange percentStepped = makeNumericRange (0.0f, 100.0f, K::Percent, { F::Stepped });
        ParameterRange bipolarPercent = makeNumericRange (-100.0f, 100.0f, K::Percent);
        ParameterRange percentScaled = makeNumericRange (0.0f, 100.0f, K::Percent, {}, 0.01f);
        ParameterRange bipolarPercentScaled = makeNumericRange (-100.0f, 100.0f, K::Percent, {}, 0.01f);
        ParameterRange semitones = makeNumericRange (-12.0f, 12.0f, K::Integer);
        ParameterRange linearFrequency
            = withCurve (makeNumericRange (20.0f, 20000.0f, K::Hertz, { F::LinearHertz }), C::cube);
        ParameterRange resonance = makeNumericRange (-24.0f, 24.0f, K::Decibels, { F::DisplayInUnits });
        ParameterRange lfoRate = withCurve (makeNumericRange (0.0625f, 40.0f, K::Rate), C::cube);
        ParameterRange cutoff
            = withCurve (makeNumericRange (20.0f, 20000.0f, K::Hertz, { F::DisplayInUnits }), C::note);
        ParameterRange volume = withCurve (makeNumericRange (-60.0f, 12.0f, K::Decibels), C::square);
        ParameterRange glideTime = withCurve (makeNumericRange (0.0f, 4000.0f, K::Milliseconds), C::cube);
        ParameterRange vibratoRate = withCurve (makeNumericRange (0.25f, 20.0f, K::Rate), C::square);
        ParameterRange arpPlayMode = makeNumericRange (0.0f, 4.0f, K::Integer, { F::Stepped });
        // Rates are numerator/denominator fractions ordered from 1/64 up to 4/1. The LFO list
        // below runs the other way, from 4/1 down to 1/32.
        SyncRateRange arpSyncRate = makeSyncRateRange (
            { { 1, 64 }, { 1, 32 }, { 1, 24 }, { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 3, 16 },
              { 1, 4 }, { 5, 16 }, { 1, 3 }, { 3, 8 }, { 1, 2 }, { 1, 1 }, { 2, 1 }, { 4, 1 } },
            false);
        ParameterRange arpRepeat = makeNumericRange (1.0f, 8.0f, K::Integer, { F::Stepped });
        ParameterRange arpFreeRate = withCurve (makeNumericRange (20.0f, 4000.0f, K::Milliseconds), C::cube);
        ParameterRange operatorVolume = withCurve (makeNumericRange (-90.0f, 0.0f, K::Decibels), C::root);
        ParameterRange envelopeTime
            = withCurve (makeNumericRange (2.0f, 16000.0f, K::Milliseconds, { F::DisplayFlag }), C::cube);
        ParameterRange algorithm = makeNumericRange (0.0f, 10.0f, K::Integer);
        ParameterRange octave = makeNumericRange (-2.0f, 2.0f, K::Integer);
        // The choices are the 49 values from `coarseRatios`, labelled by `coarseRatioText`.
        ParameterRange coarseRatio = makeChoiceRange (coarseRatios(), {}, coarseRatioText);
        ParameterRange fineTune = makeNumericRange (-0.5f, 0.5f, K::Number);
        ParameterRange multiplier = makeChoiceRange ({ 0.001f, 0.01f, 0.1f, 1.0f, 10.0f });
        ParameterRange fixedFrequency = withCurve (makeNumericRange (10.0f, 2000.0f, K::Number), C::square);
        SyncRateRange lfoSyncRate = makeSyncRateRange (
            { { 4, 1 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 3, 8 }, { 1, 3 }, { 5, 16 }, { 1, 4 },
              { 3, 16 }, { 1, 6 }, { 1, 8 }, { 1, 12 }, { 1, 16 }, { 1, 24 }, { 1, 32 } },
            false);
        ParameterRange lfo1Destinations;
        ParameterRange lfo2Destinations;
        ParameterRange envelopeDestinations;
        ParameterRange motionSeqDestinations;
        ParameterRange midiDestinations;
        ParameterRange filterType = makeNumericRange (0.0f, 3.0f, K::Integer, { F::Stepped });
        ParameterRange keyTracking = makeNumericRange (-100.0f, 100.0f, K::Percent, {}, 0.008f);
        ParameterRange drive = makeNumericRange (-12.0f, 60.0f, K::Decibels);
        ParameterRange waveshaperAlgorithm = makeNumericRange (0.0f, 8.0f, K::Integer, { F::Stepped });
        // Five choices, labelled by `stepsPerBeatText` in the same order.
        ParameterRange stepsPerBeat = makeChoiceRange ({ 2.0f, 3.0f, 4.0f, 6.0f, 8.0f }, {}, stepsPerBeatText);
        ParameterRange chorusTime = makeNumericRange (1.0f, 30.0f, K::Milliseconds);
        ParameterRange chorusFeedback = makeNumericRange (0.0f, 98.0f, K::Percent, {}, 0.01f);
        ParameterRange chorusRate = withCurve (makeNumericRange (0.025f, 10.0f, K::Rate, { F::RateInHertz }), C::cube);
        ParameterRange tremoloRate = withCurve (makeNumericRange (1.0f, 20.0f, K::Rate), C::cube);
        ParameterRange delayTime = withCurve (makeNumericRange (10.0f, 2000.0f, K::Milliseconds), C::cube);
        // Runs from 1/32 up to 1/1, a shorter span than the arpeggiator's rates.
        SyncRateRange delaySyncTime = makeSyncRateRange (
            { { 1, 32 }, { 1, 24 }, { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 3, 16 },
              { 1, 4 }, { 5, 16 }, { 1, 3 }, { 3, 8 }, { 1, 2 }, { 1, 1 } },
            false);
        ParameterRange delayFeedback = makeNumericRange (0.0f, 100.0f, K::Percent, {}, 0.01f);
        ParameterRange reverbLength = withCurve (makeNumericRange (0.2f, 16.0f, K::Seconds), C::cube);
        ParameterRange reverbColor
            = withCurve (makeNumericRange (800.0f, 18000.0f, K::Hertz, { F::LinearHertz }), C::cube);
        ParameterRange reverbPreDelay = makeNumericRange (10.0f, 200.0f, K::Milliseconds);
        ParameterRange lowCut = withCurve (makeNumericRange (20.0f, 4000.0f, K::Hertz, { F::LinearHertz }), C::cube);

        // Maps a table row's range record to its member. Any record not listed here falls through
        // to `syncRate`, whose range is returned as a ParameterRange reference.
        const ParameterRange& operator[] (RangeRecord record) const
        {
            using R = RangeRecord;
            switch (record)
            {
                case R::onOffStepped: return onOffStepped;
                case R::unit: return unit;
                case R::percent: return percent;
                case R::percentStepped: return percentStepped;
                case R::bipolarPercent: return bipolarPercent;
                case R::percentScaled: return percentScaled;
                case R::bipolarPercentScaled: return bipolarPercentScaled;
                case R::semitones: return semitones;
                case R::resonance: return resonance;
                case R::lfoRate: return lfoRate;
                case R::volume: return volume;
                case R::glideTime: return glideTime;
                case R::vibratoRate: return vibratoRate;
                case R::arpPlayMode: return arpPlayMode;
                case R::arpRepeat: return arpRepeat;
                case R::arpFreeRate: return arpFreeRate;
                case R::operatorVolume: return operatorVolume;
                case R::algorithm: return algorithm;
                case R::octave: return octave;
                case R::coarseRatio: return coarseRatio;
                case R::fineTune: return fineTune;
                case R::multiplier: return multiplier;
                case R::fixedFrequency: return fixedFrequency;
                case R::lfo1Destinations: return lfo1Destinations;
                case R::lfo2Destinations: return lfo2Destinations;
                case R::envelopeDestinations: return envelopeDestinations;
                case R::motionSeqDestinations: return motionSeqDestinations;
                case R::midiDestinations: return midiDestinations;
                case R::filterType: return filterType;
                case R::keyTracking: return keyTracking;
                case R::drive: return drive;
                case R::waveshaperAlgorithm: return waveshaperAlgorithm;
                case R::stepsPerBeat: return stepsPerBeat;
                case R::chorusTime: return chorusTime;
                case R::chorusFeedback: return chorusFeedback;
                case R::chorusRate: return chorusRate;
                case R::tremoloRate: return tremoloRate;
                case R::delayTime: return delayTime;
                case R::delayFeedback: return delayFeedback;
                case R::reverbLength: return reverbLength;
                case R::reverbPreDelay: return reverbPreDelay;
                case R::lowCut: return lowCut;
                case R::linearFrequency: return linearFrequency;
                case R::cutoff: return cutoff;
                case R::envelopeTime: return envelopeTime;
                case R::reverbColor: return reverbColor;
                default: return syncRate (record);
            }
        }

        // Only the three sync-rate records are valid here. Any other record calls `std::abort`, so
        // a row naming a record with no case in either switch stops the program while the list is
        // built.
        const SyncRateRange& syncRate (RangeRecord record) const
        {
            using R = RangeRecord;
            switch (record)
            {
                case R::arpSyncRate: return arpSyncRate;
                case R::lfoSyncRate: return lfoSyncRate;
                case R::delaySyncTime: return delaySyncTime;
                default: std::abort();
            }
        }
    };
}

// The base list is sized for `parameterCount` up front; each table row then adds its parameter
// under its own id.
FmParameterList::FmParameterList()
    : ParameterList (parameterCount)
{
    // Fills every source's destination list before `ranges` is built from their addresses, which
    // is why this loop must come first.
    for (int s = 0; s < ModulationSource::count; ++s)
        destinationLists[(std::size_t) s] = getModulationDestinations (s);

    // Kept local: the range records are only needed while the rows are added.
    const ParameterRanges ranges (destinationLists);

    for (const auto& row : fmParameterTable)
    {
        const std::string identifier (row.identifier);
        // The declaration kind picks the add call. A ranged row takes its shared record, a
        // syncRate row takes its record plus a default fraction, and an explicitStepped row takes
        // its own bounds and kind. A displayOnly row takes only its display size.
        switch (row.declaration)
        {
            case FmParameterRow::Declaration::ranged:
                addRangedParameter (row.id, identifier, ranges[row.range], row.defaultValue, row.displaySize);
                break;
            case FmParameterRow::Declaration::syncRate:
                // The default rate is passed as the row's numerator/denominator pair, e.g. 1 and
                // 16 for a sixteenth.
                addSyncRateParameter (row.id, identifier, ranges.syncRate (row.range),
                                      { row.defaultRateNumerator, row.defaultRateDenominator }, row.displaySize);
                break;
            case FmParameterRow::Declaration::explicitStepped:
                // Bounds, default and kind come from the row itself rather than a shared record,
                // and the parameter is always flagged Stepped.
                addParameter (row.id, identifier, row.minimum, row.maximum, row.defaultValue, row.kind, { F::Stepped });
                break;
            case FmParameterRow::Declaration::displayOnly: addUIParameter (row.id, identifier, row.displaySize); break;
        }
    }
}

// Returns the ids of rows with a positive `randomiseRank`, in rank order; rows ranked 0 or below
// are left out. For example, rows ranked 3, 0 and 1 give the rank-1 id, then the rank-3 id.
std::vector<std::int64_t> FmParameterList::getRandomiseExclusions() const
{
    std::vector<const FmParameterRow*> kept;
    for (const auto& row : fmParameterTable)
        if (row.randomiseRank > 0)
            kept.push_back (&row);
    // `std::sort` is not stable, so rows sharing a rank may come back in either order.
    std::sort (kept.begin(), kept.end(), [] (const auto* a, const auto* b) { return a->randomiseRank < b->randomiseRank; });

    std::vector<std::int64_t> ids;
    // Only the ids are returned; the row pointers in `kept` point into the static table and are
    // dropped here.
    for (const auto* row : kept)
        ids.push_back (row->id);
    return ids;
}
