/*
 * Declares every instrument parameter as one compile-time array, built by a lambda from the row
 * builders in FmParameterRows. Each builder returns an FmParameterRow whose Declaration says how
 * the row becomes a parameter. ranged is the base builder; syncRate, stepped and displayOnly call
 * it, then overwrite the declaration and their own fields. A static_assert on isWellFormed rejects
 * a duplicate or out-of-range id, or a repeated randomise rank, at compile time. The per-voice and
 * host parameter counts are counted from the rows, so they follow any change to the table without
 * separate upkeep.
 */
#pragma once

#include "engine/core/EngineLimits.h"
#include "engine/core/FmParameterIds.h"
#include "engine/parameters/ParameterTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The shared range records parameters are declared from; FmParameterList builds them. Rows
// declared from explicit values, and display-only rows, name none.
enum class RangeRecord : int
{
    // Used by rows that take no shared range record: explicit stepped rows and display-only rows.
    // No ranged or sync-rate row in the table passes it.
    none,
    onOffStepped,
    unit,
    percent,
    percentStepped,
    bipolarPercent,
    percentScaled,
    bipolarPercentScaled,
    semitones,
    linearFrequency,
    resonance,
    lfoRate,
    cutoff,
    volume,
    glideTime,
    vibratoRate,
    arpPlayMode,
    arpSyncRate,
    arpRepeat,
    arpFreeRate,
    operatorVolume,
    envelopeTime,
    algorithm,
    octave,
    coarseRatio,
    fineTune,
    multiplier,
    fixedFrequency,
    lfoSyncRate,
    // The five destination records, one per source list; rows declared with them hold a choice
    // index into that list as their default.
    lfo1Destinations,
    lfo2Destinations,
    envelopeDestinations,
    motionSeqDestinations,
    midiDestinations,
    filterType,
    keyTracking,
    drive,
    waveshaperAlgorithm,
    stepsPerBeat,
    chorusTime,
    chorusFeedback,
    chorusRate,
    tremoloRate,
    delayTime,
    delaySyncTime,
    delayFeedback,
    reverbLength,
    reverbColor,
    reverbPreDelay,
    lowCut
};

// One parameter as the instrument declares it.
struct FmParameterRow
{
    // Picks which row fields matter. ranged uses range and defaultValue. syncRate uses range plus
    // the default bar fraction, with defaultValue left at 0. explicitStepped uses minimum, maximum
    // and kind, with range none. displayOnly keeps only identifier and displaySize and is never a
    // host parameter.
    enum class Declaration
    {
        ranged,
        syncRate,
        explicitStepped,
        displayOnly
    };

    // isWellFormed requires it to lie in 0..FmParameterId::count-1 and to appear once. It does not
    // check that a row sits at the array index equal to its id.
    int id = 0;
    // Views the string literals written in the table, which have static storage, so rows can be
    // copied freely without owning text.
    std::string_view identifier;
    Declaration declaration = Declaration::ranged;
    // Stays none for explicit stepped and display-only rows, because their builders pass it
    // through ranged.
    RangeRecord range = RangeRecord::none;
    float defaultValue = 0.0f;    // a choice index for choice and destination parameters
    int defaultRateNumerator = 0; // sync-rate rows: the default bar fraction
    int defaultRateDenominator = 1;
    int displaySize = 0;
    // Explicit rows: a stepped range with these bounds and kind.
    float minimum = 0.0f;
    float maximum = 0.0f;
    // Only stepped sets it; every other builder leaves the default Number.
    int kind = ParameterKind::Number;
    // The kernel keeps one buffer per voice (modulated per voice, or displayed for the voice
    // holding the newest note).
    bool perVoice = false;
    // Above 0 when randomising leaves the value alone: its place among the exclusions.
    int randomiseRank = 0;
};

// The row builders the table is written with.
namespace FmParameterRows
{
    // The optional last argument of the builders; the default {} gives a shared, randomised
    // parameter.
    struct Traits
    {
        bool perVoice = false;
        int randomiseRank = 0;
    };

    // Carries rank 0, so a row marked perVoice through this constant is never also kept by
    // randomise.
    inline constexpr Traits perVoice { true, 0 };
    // The rank must be from 1 to FmParameterId::count and unique across the table, or isWellFormed
    // fails. perVoice is false here, so a kept row is never per-voice through these helpers.
    constexpr Traits keptByRandomise (int rank) { return { false, rank }; }

    // Base builder: declaration stays ranged, kind stays Number and minimum and maximum stay 0.
    // The other three builders start from its result and overwrite only what differs.
    constexpr FmParameterRow ranged (int id, std::string_view identifier, RangeRecord range, float defaultValue,
                                     int displaySize = 0, Traits traits = {})
    {
        FmParameterRow row;
        row.id = id;
        row.identifier = identifier;
        row.range = range;
        row.defaultValue = defaultValue;
        row.displaySize = displaySize;
        row.perVoice = traits.perVoice;
        row.randomiseRank = traits.randomiseRank;
        return row;
    }

    // A bar fraction, e.g. { 1, 16 } for ArpeggiatorSyncRate and { 3, 16 } for DelaySyncTime.
    struct Rate
    {
        int numerator;
        int denominator;
    };

    // The default goes in the numerator and denominator fields rather than defaultValue, which
    // stays 0. E.g. Lfo1SyncRate's { 1, 2 } stores numerator 1 and denominator 2.
    constexpr FmParameterRow syncRate (int id, std::string_view identifier, RangeRecord range, Rate defaultRate,
                                       int displaySize = 0, Traits traits = {})
    {
        auto row = ranged (id, identifier, range, 0.0f, displaySize, traits);
        row.declaration = FmParameterRow::Declaration::syncRate;
        row.defaultRateNumerator = defaultRate.numerator;
        row.defaultRateDenominator = defaultRate.denominator;
        return row;
    }

    // Passes range none and displaySize 0, so a stepped row never names a range record or takes
    // display space; the explicit bounds and kind describe it instead.
    constexpr FmParameterRow stepped (int id, std::string_view identifier, float minimum, float maximum,
                                      float defaultValue, int kind, Traits traits = {})
    {
        auto row = ranged (id, identifier, RangeRecord::none, defaultValue, 0, traits);
        row.declaration = FmParameterRow::Declaration::explicitStepped;
        row.minimum = minimum;
        row.maximum = maximum;
        row.kind = kind;
        return row;
    }

    // Takes no traits, so a display-only row is never per-voice nor kept by randomise. It is still
    // counted by isWellFormed but excluded from fmHostParameterCount.
    constexpr FmParameterRow displayOnly (int id, std::string_view identifier, int displaySize)
    {
        auto row = ranged (id, identifier, RangeRecord::none, 0.0f, displaySize);
        row.declaration = FmParameterRow::Declaration::displayOnly;
        return row;
    }
}

// Every parameter, in the order the host lists them (display-only rows sit among their
// neighbours). Identifiers are host parameter IDs and preset keys and the order is what hosts
// see: neither ever changes, and a new parameter goes at the end. A default below its range
// (ArpeggiatorRepeat, ReverbPreDelay) is clamped wherever it is applied; ModWheelDestination1
// defaults to "VibratoAmount" in the controllers' destination list.
inline constexpr std::array<FmParameterRow, FmParameterId::count> fmParameterTable = [] {
    using namespace FmParameterRows;
    namespace Id = FmParameterId;
    namespace K = ParameterKind;
    using R = RangeRecord;
    // Cast to float because stepped takes float bounds; MotionSeqLength uses it as both its
    // maximum and its default, and MotionSeqTrigForSteps as its maximum.
    constexpr auto stepCount = (float) EngineLimits::stepCount;

    // More initialisers than FmParameterId::count fails to compile. Fewer leaves trailing rows
    // default-built with id 0. With exactly count rows, unique in-range ids force every id to
    // appear once, so some written row already holds id 0. A default-built row therefore
    // duplicates it, and isWellFormed fails the build. The kept rows use ranks 1 to 18 once each,
    // matching the exclusion order.
    return std::array<FmParameterRow, FmParameterId::count> {
        ranged (Id::Volume, "Volume", R::volume, 0.0f, 0, keptByRandomise (1)),
        displayOnly (Id::Peak, "Peak", 2),
        stepped (Id::PitchBend, "PitchBend", 1.0f, 12.0f, 2.0f, K::Integer, keptByRandomise (2)),
        ranged (Id::Glide, "Glide", R::glideTime, 0.0f),
        ranged (Id::Retrigger, "Retrigger", R::onOffStepped, 1.0f),
        ranged (Id::PolyMode, "PolyMode", R::onOffStepped, 1.0f),
        ranged (Id::VibratoSpeed, "VibratoSpeed", R::vibratoRate, 8.0f),
        ranged (Id::VibratoAmount, "VibratoAmount", R::percentScaled, 0.0f, 1, perVoice),
        ranged (Id::VelocityFiltersLevel, "VelocityFiltersLevel", R::percentStepped, 20.0f, 0, keptByRandomise (15)),
        ranged (Id::VelocityModEnvLevel, "VelocityModEnvLevel", R::percentStepped, 0.0f, 0, keptByRandomise (16)),
        ranged (Id::ModWheelAmount1, "ModWheelAmount1", R::bipolarPercent, 100.0f, 0, keptByRandomise (3)),
        ranged (Id::ModWheelDestination1, "ModWheelDestination1", R::midiDestinations, 2.0f, 0, keptByRandomise (5)),
        ranged (Id::ModWheelAmount2, "ModWheelAmount2", R::bipolarPercent, 0.0f, 0, keptByRandomise (4)),
        ranged (Id::ModWheelDestination2, "ModWheelDestination2", R::midiDestinations, 0.0f, 0, keptByRandomise (6)),
        ranged (Id::PressureAmount1, "PressureAmount1", R::bipolarPercent, 0.0f, 0, keptByRandomise (7)),
        ranged (Id::PressureDestination1, "PressureDestination1", R::midiDestinations, 0.0f, 0, keptByRandomise (9)),
        ranged (Id::PressureAmount2, "PressureAmount2", R::bipolarPercent, 0.0f, 0, keptByRandomise (8)),
        ranged (Id::PressureDestination2, "PressureDestination2", R::midiDestinations, 0.0f, 0, keptByRandomise (10)),
        ranged (Id::SlideAmount1, "SlideAmount1", R::bipolarPercent, 0.0f, 0, keptByRandomise (11)),
        ranged (Id::SlideDestination1, "SlideDestination1", R::midiDestinations, 0.0f, 0, keptByRandomise (13)),
        ranged (Id::SlideAmount2, "SlideAmount2", R::bipolarPercent, 0.0f, 0, keptByRandomise (12)),
        ranged (Id::SlideDestination2, "SlideDestination2", R::midiDestinations, 0.0f, 0, keptByRandomise (14)),
        ranged (Id::ArpeggiatorState, "ArpeggiatorState", R::onOffStepped, 0.0f),
        ranged (Id::ArpeggiatorPlayMode, "ArpeggiatorPlayMode", R::arpPlayMode, 0.0f),
        stepped (Id::ArpeggiatorSyncMode, "ArpeggiatorSyncMode", 0.0f, 2.0f, 0.0f, K::Integer),
        ranged (Id::ArpeggiatorFreeRate, "ArpeggiatorFreeRate", R::arpFreeRate, 250.0f),
        syncRate (Id::ArpeggiatorSyncRate, "ArpeggiatorSyncRate", R::arpSyncRate, { 1, 16 }),
        stepped (Id::ArpeggiatorOctaveRange, "ArpeggiatorOctaveRange", 0.0f, 5.0f, 0.0f, K::Integer),
        ranged (Id::ArpeggiatorGate, "ArpeggiatorGate", R::percentStepped, 50.0f),
        ranged (Id::ArpeggiatorRepeat, "ArpeggiatorRepeat", R::arpRepeat, 0.0f),
        ranged (Id::Operator1AmpAttack, "Operator1AmpAttack", R::envelopeTime, 4.0f, 1, perVoice),
        ranged (Id::Operator1AmpDecay, "Operator1AmpDecay", R::envelopeTime, 100.0f, 1, perVoice),
        ranged (Id::Operator1AmpSustain, "Operator1AmpSustain", R::unit, 0.85f),
        ranged (Id::Operator1AmpRelease, "Operator1AmpRelease", R::envelopeTime, 500.0f, 1, perVoice),
        ranged (Id::Operator1Mode, "Operator1Mode", R::onOffStepped, 0.0f),
        ranged (Id::Operator1Coarse, "Operator1Coarse", R::coarseRatio, 1.0f, 1, perVoice),
        ranged (Id::Operator1Fine, "Operator1Fine", R::fineTune, 0.0f, 1, perVoice),
        ranged (Id::Operator1FixedFrequency, "Operator1FixedFrequency", R::fixedFrequency, 1000.0f, 1, perVoice),
        ranged (Id::Operator1Multiplier, "Operator1Multiplier", R::multiplier, 3.0f, 1, perVoice),
        ranged (Id::Operator1Velocity, "Operator1Velocity", R::percentStepped, 0.0f),
        ranged (Id::Operator1Volume, "Operator1Volume", R::operatorVolume, 0.0f, 1, perVoice),
        ranged (Id::Operator2AmpAttack, "Operator2AmpAttack", R::envelopeTime, 4.0f, 1, perVoice),
        ranged (Id::Operator2AmpDecay, "Operator2AmpDecay", R::envelopeTime, 100.0f, 1, perVoice),
        ranged (Id::Operator2AmpSustain, "Operator2AmpSustain", R::unit, 0.85f),
        ranged (Id::Operator2AmpRelease, "Operator2AmpRelease", R::envelopeTime, 500.0f, 1, perVoice),
        ranged (Id::Operator2Mode, "Operator2Mode", R::onOffStepped, 0.0f),
        ranged (Id::Operator2Coarse, "Operator2Coarse", R::coarseRatio, 1.0f, 1, perVoice),
        ranged (Id::Operator2Fine, "Operator2Fine", R::fineTune, 0.0f, 1, perVoice),
        ranged (Id::Operator2FixedFrequency, "Operator2FixedFrequency", R::fixedFrequency, 1000.0f, 1, perVoice),
        ranged (Id::Operator2Multiplier, "Operator2Multiplier", R::multiplier, 3.0f, 1, perVoice),
        ranged (Id::Operator2Velocity, "Operator2Velocity", R::percentStepped, 0.0f),
        ranged (Id::Operator2Volume, "Operator2Volume", R::operatorVolume, -12.0f, 1, perVoice),
        ranged (Id::Operator3AmpAttack, "Operator3AmpAttack", R::envelopeTime, 4.0f, 1, perVoice),
        ranged (Id::Operator3AmpDecay, "Operator3AmpDecay", R::envelopeTime, 100.0f, 1, perVoice),
        ranged (Id::Operator3AmpSustain, "Operator3AmpSustain", R::unit, 0.85f),
        ranged (Id::Operator3AmpRelease, "Operator3AmpRelease", R::envelopeTime, 500.0f, 1, perVoice),
        ranged (Id::Operator3Mode, "Operator3Mode", R::onOffStepped, 0.0f),
        ranged (Id::Operator3Coarse, "Operator3Coarse", R::coarseRatio, 1.0f, 1, perVoice),
        ranged (Id::Operator3Fine, "Operator3Fine", R::fineTune, 0.0f, 1, perVoice),
        ranged (Id::Operator3FixedFrequency, "Operator3FixedFrequency", R::fixedFrequency, 1000.0f, 1, perVoice),
        ranged (Id::Operator3Multiplier, "Operator3Multiplier", R::multiplier, 3.0f, 1, perVoice),
        ranged (Id::Operator3Velocity, "Operator3Velocity", R::percentStepped, 0.0f),
        ranged (Id::Operator3Volume, "Operator3Volume", R::operatorVolume, -36.0f, 1, perVoice),
        ranged (Id::Operator4AmpAttack, "Operator4AmpAttack", R::envelopeTime, 4.0f, 1, perVoice),
        ranged (Id::Operator4AmpDecay, "Operator4AmpDecay", R::envelopeTime, 100.0f, 1, perVoice),
        ranged (Id::Operator4AmpSustain, "Operator4AmpSustain", R::unit, 0.85f),
        ranged (Id::Operator4AmpRelease, "Operator4AmpRelease", R::envelopeTime, 500.0f, 1, perVoice),
        ranged (Id::Operator4Mode, "Operator4Mode", R::onOffStepped, 0.0f),
        ranged (Id::Operator4Coarse, "Operator4Coarse", R::coarseRatio, 1.0f, 1, perVoice),
        ranged (Id::Operator4Fine, "Operator4Fine", R::fineTune, 0.0f, 1, perVoice),
        ranged (Id::Operator4FixedFrequency, "Operator4FixedFrequency", R::fixedFrequency, 1000.0f, 1, perVoice),
        ranged (Id::Operator4Multiplier, "Operator4Multiplier", R::multiplier, 3.0f, 1, perVoice),
        ranged (Id::Operator4Velocity, "Operator4Velocity", R::percentStepped, 0.0f),
        ranged (Id::Operator4Volume, "Operator4Volume", R::operatorVolume, -90.0f, 1, perVoice),
        ranged (Id::Feedback, "Feedback", R::percentScaled, 0.0f, 1, perVoice),
        ranged (Id::Algorithm, "Algorithm", R::algorithm, 0.0f, 1, perVoice),
        ranged (Id::TimeRatio, "TimeRatio", R::bipolarPercentScaled, 0.0f, 1, perVoice),
        ranged (Id::Octave, "Octave", R::octave, 0.0f),
        ranged (Id::Tune, "Tune", R::semitones, 0.0f, 0, keptByRandomise (17)),
        ranged (Id::Fine, "Fine", R::fineTune, 0.0f, 0, keptByRandomise (18)),
        ranged (Id::WaveshaperState, "WaveshaperState", R::onOffStepped, 0.0f),
        ranged (Id::Drive, "Drive", R::drive, 0.0f, 1, perVoice),
        ranged (Id::WaveshaperBlend, "WaveshaperBlend", R::percent, 100.0f, 1, perVoice),
        ranged (Id::WaveshaperAlgorithm, "WaveshaperAlgorithm", R::waveshaperAlgorithm, 2.0f),
        displayOnly (Id::WaveshaperView, "WaveshaperView", 0),
        ranged (Id::WaveshaperStrength, "WaveshaperStrength", R::unit, 0.2f, 1, perVoice),
        ranged (Id::WaveshaperDepth, "WaveshaperDepth", R::unit, 0.0f, 1, perVoice),
        ranged (Id::WaveshaperPeriod, "WaveshaperPeriod", R::unit, 0.1f, 1, perVoice),
        ranged (Id::WaveshaperOffset, "WaveshaperOffset", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::FilterState, "FilterState", R::onOffStepped, 0.0f),
        ranged (Id::FilterType, "FilterType", R::filterType, 0.0f),
        ranged (Id::FilterCutoff, "FilterCutoff", R::cutoff, 6000.0f, 1, perVoice),
        ranged (Id::FilterResonance, "FilterResonance", R::resonance, -6.0f, 1, perVoice),
        ranged (Id::FilterEnvelope, "FilterEnvelope", R::bipolarPercent, 0.0f),
        ranged (Id::FilterKeyboard, "FilterKeyboard", R::keyTracking, 0.0f),
        ranged (Id::DoubleFilter, "DoubleFilter", R::onOffStepped, 0.0f),
        ranged (Id::FilterAttack, "FilterAttack", R::envelopeTime, 4.0f, 1, perVoice),
        ranged (Id::FilterDecay, "FilterDecay", R::envelopeTime, 100.0f, 1, perVoice),
        ranged (Id::FilterSustain, "FilterSustain", R::unit, 0.85f),
        ranged (Id::FilterRelease, "FilterRelease", R::envelopeTime, 500.0f, 1, perVoice),
        stepped (Id::Lfo1SyncMode, "Lfo1SyncMode", 0.0f, 2.0f, 0.0f, K::Integer),
        syncRate (Id::Lfo1SyncRate, "Lfo1SyncRate", R::lfoSyncRate, { 1, 2 }, 1, perVoice),
        ranged (Id::Lfo1SyncOffset, "Lfo1SyncOffset", R::percent, 0.0f),
        ranged (Id::Lfo1FreeRate, "Lfo1FreeRate", R::lfoRate, 1.0f, 1, perVoice),
        stepped (Id::Lfo1Waveform, "Lfo1Waveform", 0.0f, 5.0f, 0.0f, K::Integer),
        displayOnly (Id::Lfo1Meter, "Lfo1Meter", 1),
        ranged (Id::Lfo1Amount1, "Lfo1Amount1", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::Lfo1Destination1, "Lfo1Destination1", R::lfo1Destinations, 0.0f),
        ranged (Id::Lfo1Amount2, "Lfo1Amount2", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::Lfo1Destination2, "Lfo1Destination2", R::lfo1Destinations, 0.0f),
        stepped (Id::Lfo2SyncMode, "Lfo2SyncMode", 0.0f, 2.0f, 0.0f, K::Integer),
        syncRate (Id::Lfo2SyncRate, "Lfo2SyncRate", R::lfoSyncRate, { 1, 2 }, 1, perVoice),
        ranged (Id::Lfo2SyncOffset, "Lfo2SyncOffset", R::percent, 0.0f),
        ranged (Id::Lfo2FreeRate, "Lfo2FreeRate", R::lfoRate, 1.0f, 1, perVoice),
        stepped (Id::Lfo2Waveform, "Lfo2Waveform", 0.0f, 5.0f, 0.0f, K::Integer),
        displayOnly (Id::Lfo2Meter, "Lfo2Meter", 1),
        ranged (Id::Lfo2Amount1, "Lfo2Amount1", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::Lfo2Destination1, "Lfo2Destination1", R::lfo2Destinations, 0.0f),
        ranged (Id::Lfo2Amount2, "Lfo2Amount2", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::Lfo2Destination2, "Lfo2Destination2", R::lfo2Destinations, 0.0f),
        ranged (Id::EnvelopeAttack, "EnvelopeAttack", R::envelopeTime, 4.0f, 1, perVoice),
        ranged (Id::EnvelopeDecay, "EnvelopeDecay", R::envelopeTime, 100.0f, 1, perVoice),
        ranged (Id::EnvelopeSustain, "EnvelopeSustain", R::unit, 0.85f),
        ranged (Id::EnvelopeRelease, "EnvelopeRelease", R::envelopeTime, 500.0f, 1, perVoice),
        ranged (Id::EnvelopeAmount1, "EnvelopeAmount1", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::EnvelopeDestination1, "EnvelopeDestination1", R::envelopeDestinations, 0.0f),
        ranged (Id::EnvelopeAmount2, "EnvelopeAmount2", R::bipolarPercent, 0.0f, 1, perVoice),
        ranged (Id::EnvelopeDestination2, "EnvelopeDestination2", R::envelopeDestinations, 0.0f),
        ranged (Id::MotionSeqState, "MotionSeqState", R::onOffStepped, 0.0f),
        ranged (Id::MotionSeqMode, "MotionSeqMode", R::onOffStepped, 0.0f),
        stepped (Id::MotionSeqLength, "MotionSeqLength", 1.0f, stepCount, stepCount, K::Integer),
        ranged (Id::MotionSeqArpReset, "MotionSeqArpReset", R::onOffStepped, 0.0f),
        ranged (Id::MotionSeqDispatch, "MotionSeqDispatch", R::onOffStepped, 0.0f),
        ranged (Id::MotionSeqGridSnap, "MotionSeqGridSnap", R::onOffStepped, 0.0f),
        ranged (Id::MotionSeqRandomness, "MotionSeqRandomness", R::percentStepped, 0.0f),
        ranged (Id::MotionSeqStepsPerBeat, "MotionSeqStepsPerBeat", R::stepsPerBeat, 2.0f),
        stepped (Id::MotionSeqTrigForSteps, "MotionSeqTrigForSteps", 1.0f, stepCount, 1.0f, K::Integer),
        stepped (Id::MotionSeqStep01, "MotionSeqStep01", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep02, "MotionSeqStep02", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep03, "MotionSeqStep03", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep04, "MotionSeqStep04", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep05, "MotionSeqStep05", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep06, "MotionSeqStep06", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep07, "MotionSeqStep07", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep08, "MotionSeqStep08", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep09, "MotionSeqStep09", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep10, "MotionSeqStep10", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep11, "MotionSeqStep11", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep12, "MotionSeqStep12", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep13, "MotionSeqStep13", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep14, "MotionSeqStep14", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep15, "MotionSeqStep15", 0.0f, 1.0f, 0.5f, K::Number),
        stepped (Id::MotionSeqStep16, "MotionSeqStep16", 0.0f, 1.0f, 0.5f, K::Number),
        displayOnly (Id::MotionSeqCurrentStep, "MotionSeqCurrentStep", 1),
        ranged (Id::MotionSeqAmount1, "MotionSeqAmount1", R::bipolarPercent, 0.0f),
        ranged (Id::MotionSeqDestination1, "MotionSeqDestination1", R::motionSeqDestinations, 0.0f),
        ranged (Id::MotionSeqAmount2, "MotionSeqAmount2", R::bipolarPercent, 0.0f),
        ranged (Id::MotionSeqDestination2, "MotionSeqDestination2", R::motionSeqDestinations, 0.0f),
        ranged (Id::ChorusState, "ChorusState", R::onOffStepped, 0.0f),
        ranged (Id::ChorusTime, "ChorusTime", R::chorusTime, 15.0f),
        ranged (Id::ChorusFeedback, "ChorusFeedback", R::chorusFeedback, 0.0f),
        ranged (Id::ChorusRate, "ChorusRate", R::chorusRate, 1.0f),
        ranged (Id::ChorusDepth, "ChorusDepth", R::percent, 30.0f),
        ranged (Id::ChorusMix, "ChorusMix", R::percent, 50.0f),
        ranged (Id::TremoloState, "TremoloState", R::onOffStepped, 0.0f),
        ranged (Id::TremoloRate, "TremoloRate", R::tremoloRate, 4.0f),
        ranged (Id::TremoloAmount, "TremoloAmount", R::percent, 50.0f),
        ranged (Id::DelayState, "DelayState", R::onOffStepped, 0.0f),
        ranged (Id::DelayPingPong, "DelayPingPong", R::onOffStepped, 1.0f),
        ranged (Id::DelaySyncMode, "DelaySyncMode", R::onOffStepped, 1.0f),
        ranged (Id::DelayFreeTime, "DelayFreeTime", R::delayTime, 250.0f),
        syncRate (Id::DelaySyncTime, "DelaySyncTime", R::delaySyncTime, { 3, 16 }),
        ranged (Id::DelayFeedback, "DelayFeedback", R::delayFeedback, 20.0f),
        ranged (Id::DelayMix, "DelayMix", R::percent, 50.0f),
        ranged (Id::DelayLowPass, "DelayLowPass", R::linearFrequency, 10000.0f),
        ranged (Id::DelayHighPass, "DelayHighPass", R::linearFrequency, 200.0f),
        ranged (Id::DelayStereo, "DelayStereo", R::bipolarPercentScaled, 100.0f),
        ranged (Id::ReverbState, "ReverbState", R::onOffStepped, 0.0f),
        ranged (Id::ReverbPreDelay, "ReverbPreDelay", R::reverbPreDelay, 8.0f),
        ranged (Id::ReverbLowCut, "ReverbLowCut", R::lowCut, 200.0f),
        ranged (Id::ReverbLength, "ReverbLength", R::reverbLength, 2.3f),
        ranged (Id::ReverbColor, "ReverbColor", R::reverbColor, 3000.0f),
        ranged (Id::ReverbMix, "ReverbMix", R::percent, 50.0f),
    };
}();

namespace FmParameterRows
{
    // Every id has one row, and no two kept values share a place among the exclusions.
    constexpr bool isWellFormed()
    {
        // One flag per id, set as each row is seen, so a second row with the same id is caught.
        std::array<bool, FmParameterId::count> idSeen {};
        // Sized count + 1 so that the largest allowed rank, FmParameterId::count itself, still has
        // a slot.
        std::array<bool, FmParameterId::count + 1> rankSeen {};
        for (const auto& row : fmParameterTable)
        {
            // The range test runs before the lookup, so a bad id returns false instead of indexing
            // past idSeen. That indexing would make the constant evaluation, and so the
            // static_assert, ill-formed.
            if (row.id < 0 || row.id >= FmParameterId::count || idSeen[(std::size_t) row.id])
                return false;
            idSeen[(std::size_t) row.id] = true;
            // Rejects negative ranks and ranks above count, which would otherwise index outside
            // rankSeen.
            if (row.randomiseRank < 0 || row.randomiseRank > FmParameterId::count)
                return false;
            // Only ranks above 0 must be unique; every unranked row shares rank 0.
            if (row.randomiseRank > 0 && rankSeen[(std::size_t) row.randomiseRank])
                return false;
            // Marking slot 0 for unranked rows is harmless, because slot 0 is never tested.
            rankSeen[(std::size_t) row.randomiseRank] = true;
        }
        return true;
    }
    // Evaluated at compile time, so a malformed table stops the build rather than failing at run
    // time.
    static_assert (isWellFormed());

    // Counts table rows matching a constexpr predicate; the two counts below are built with it.
    template <typename Predicate>
    constexpr std::size_t countRows (Predicate holds)
    {
        // std::count_if returns a signed difference type, cast here to match the size_t counts.
        return (std::size_t) std::count_if (fmParameterTable.begin(), fmParameterTable.end(), holds);
    }
}

// Rows built with the perVoice trait; the table currently has 60 of them, e.g. eight per operator:
// attack, decay, release, coarse, fine, fixed frequency, multiplier and volume.
inline constexpr std::size_t fmPerVoiceParameterCount = FmParameterRows::countRows ([] (const FmParameterRow& row) { return row.perVoice; });
// The host parameters: every row but the display-only ones.
inline constexpr std::size_t fmHostParameterCount = FmParameterRows::countRows (
    [] (const FmParameterRow& row) { return row.declaration != FmParameterRow::Declaration::displayOnly; });
