#include "engine/parameters/FmParameterList.h"

#include "engine/core/EngineLimits.h"

#include <cstddef>
#include <string>

namespace
{
    namespace K = ParameterKind;
    namespace F = ParameterFlag;
    namespace C = ParameterCurves;

    std::string coarseRatioText (int index)
    {
        return index == 0 ? "0.5" : std::to_string (index);
    }

    std::string stepsPerBeatText (int index)
    {
        static const std::array<std::string, 5> texts { "8th", "8th T.", "16th", "16th T.", "32th" };
        return texts.at ((std::size_t) index);
    }

    std::vector<float> coarseRatios()
    {
        std::vector<float> ratios { 0.5f };
        for (int k = 1; k <= 48; ++k)
            ratios.push_back ((float) k);
        return ratios;
    }

    float destinationIndex (const ModulationDestinationList& list, const std::string& name)
    {
        for (std::size_t i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].name == name)
                return (float) i;
        return 0.0f;
    }

    using DestinationLists = std::array<ModulationDestinationList, ModulationSource::count>;

    // The shared range records: parameters declared from one record differ only in id,
    // identifier, default and display size. Only needed while the table is built.
    struct ParameterRanges
    {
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
        ParameterRange stepsPerBeat = makeChoiceRange ({ 2.0f, 3.0f, 4.0f, 6.0f, 8.0f }, {}, stepsPerBeatText);
        ParameterRange chorusTime = makeNumericRange (1.0f, 30.0f, K::Milliseconds);
        ParameterRange chorusFeedback = makeNumericRange (0.0f, 98.0f, K::Percent, {}, 0.01f);
        ParameterRange chorusRate = withCurve (makeNumericRange (0.025f, 10.0f, K::Rate, { F::RateInHertz }), C::cube);
        ParameterRange tremoloRate = withCurve (makeNumericRange (1.0f, 20.0f, K::Rate), C::cube);
        ParameterRange delayTime = withCurve (makeNumericRange (10.0f, 2000.0f, K::Milliseconds), C::cube);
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
    };
}

FmParameterList::FmParameterList()
    : ParameterList (parameterCount)
{
    for (int s = 0; s < ModulationSource::count; ++s)
        destinationLists[(std::size_t) s] = getModulationDestinations (s);

    const ParameterRanges r (destinationLists);

    const auto addStepped = [this] (int id, const std::string& name, float minimum, float maximum, float defaultValue,
                                    int kind)
    {
        addParameter (id, name, minimum, maximum, defaultValue, kind, { F::Stepped });
    };

    // Attack, decay, sustain and release at four consecutive ids.
    const auto addEnvelope = [this, &r] (int attackId, const std::string& prefix)
    {
        addRangedParameter (attackId, prefix + "Attack", r.envelopeTime, 4.0f, 1);
        addRangedParameter (attackId + 1, prefix + "Decay", r.envelopeTime, 100.0f, 1);
        addRangedParameter (attackId + 2, prefix + "Sustain", r.unit, 0.85f);
        addRangedParameter (attackId + 3, prefix + "Release", r.envelopeTime, 500.0f, 1);
    };

    // A modulation routing: its amount (the id after the destination's) comes first.
    const auto addRouting = [this, &r] (int destinationId, const std::string& prefix, int number,
                                        const ParameterRange& destinations, int amountDisplaySize,
                                        float amountDefault = 0.0f, float destinationDefault = 0.0f)
    {
        const auto suffix = std::to_string (number);
        addRangedParameter (destinationId + 1, prefix + "Amount" + suffix, r.bipolarPercent, amountDefault,
                            amountDisplaySize);
        addRangedParameter (destinationId, prefix + "Destination" + suffix, destinations, destinationDefault);
    };

    const auto addLfo = [&] (int firstId, const std::string& prefix, const ParameterRange& destinations)
    {
        addStepped (firstId, prefix + "SyncMode", 0.0f, 2.0f, 0.0f, K::Integer);
        addSyncRateParameter (firstId + 1, prefix + "SyncRate", r.lfoSyncRate, { 1, 2 }, 1);
        addRangedParameter (firstId + 2, prefix + "SyncOffset", r.percent, 0.0f);
        addRangedParameter (firstId + 3, prefix + "FreeRate", r.lfoRate, 1.0f, 1);
        addStepped (firstId + 4, prefix + "Waveform", 0.0f, 5.0f, 0.0f, K::Integer);
        addUIParameter (firstId + 5, prefix + "Meter", 1);
        addRouting (firstId + 6, prefix, 1, destinations, 1);
        addRouting (firstId + 8, prefix, 2, destinations, 1);
    };

    addRangedParameter (0, "Volume", r.volume, 0.0f);
    addUIParameter (1, "Peak", 2);
    addStepped (3, "PitchBend", 1.0f, 12.0f, 2.0f, K::Integer);
    addRangedParameter (4, "Glide", r.glideTime, 0.0f);
    addRangedParameter (5, "Retrigger", r.onOffStepped, 1.0f);
    addRangedParameter (2, "PolyMode", r.onOffStepped, 1.0f);
    addRangedParameter (6, "VibratoSpeed", r.vibratoRate, 8.0f);
    addRangedParameter (7, "VibratoAmount", r.percentScaled, 0.0f, 1);
    addRangedParameter (8, "VelocityFiltersLevel", r.percentStepped, 20.0f);
    addRangedParameter (9, "VelocityModEnvLevel", r.percentStepped, 0.0f);

    const auto vibratoDestination
        = destinationIndex (getModulationDestinations (ModulationSource::midiControls), "VibratoAmount");
    addRouting (10, "ModWheel", 1, r.midiDestinations, 0, 100.0f, vibratoDestination);
    addRouting (12, "ModWheel", 2, r.midiDestinations, 0);
    addRouting (14, "Pressure", 1, r.midiDestinations, 0);
    addRouting (16, "Pressure", 2, r.midiDestinations, 0);
    addRouting (18, "Slide", 1, r.midiDestinations, 0);
    addRouting (20, "Slide", 2, r.midiDestinations, 0);

    addRangedParameter (22, "ArpeggiatorState", r.onOffStepped, 0.0f);
    addRangedParameter (26, "ArpeggiatorPlayMode", r.arpPlayMode, 0.0f);
    addStepped (23, "ArpeggiatorSyncMode", 0.0f, 2.0f, 0.0f, K::Integer);
    addRangedParameter (25, "ArpeggiatorFreeRate", r.arpFreeRate, 250.0f);
    addSyncRateParameter (24, "ArpeggiatorSyncRate", r.arpSyncRate, { 1, 16 });
    addStepped (27, "ArpeggiatorOctaveRange", 0.0f, 5.0f, 0.0f, K::Integer);
    addRangedParameter (28, "ArpeggiatorGate", r.percentStepped, 50.0f);
    // The declared default lies below the range; wherever it is applied it is clamped to 1.
    addRangedParameter (29, "ArpeggiatorRepeat", r.arpRepeat, 0.0f);

    constexpr float operatorLevels[] = { 0.0f, -12.0f, -36.0f, -90.0f };
    for (int op = 0; op < EngineLimits::operatorCount; ++op)
    {
        const int firstId = 30 + 11 * op;
        const auto prefix = "Operator" + std::to_string (op + 1);
        addEnvelope (firstId + 7, prefix + "Amp");
        addRangedParameter (firstId, prefix + "Mode", r.onOffStepped, 0.0f);
        addRangedParameter (firstId + 1, prefix + "Coarse", r.coarseRatio, 1.0f, 1);
        addRangedParameter (firstId + 2, prefix + "Fine", r.fineTune, 0.0f, 1);
        addRangedParameter (firstId + 3, prefix + "FixedFrequency", r.fixedFrequency, 1000.0f, 1);
        addRangedParameter (firstId + 4, prefix + "Multiplier", r.multiplier, 3.0f, 1);
        addRangedParameter (firstId + 5, prefix + "Velocity", r.percentStepped, 0.0f);
        addRangedParameter (firstId + 6, prefix + "Volume", r.operatorVolume, operatorLevels[op], 1);
    }

    addRangedParameter (74, "Feedback", r.percentScaled, 0.0f, 1);
    addRangedParameter (75, "Algorithm", r.algorithm, 0.0f, 1);
    addRangedParameter (76, "TimeRatio", r.bipolarPercentScaled, 0.0f, 1);
    addRangedParameter (77, "Octave", r.octave, 0.0f);
    addRangedParameter (78, "Tune", r.semitones, 0.0f);
    addRangedParameter (79, "Fine", r.fineTune, 0.0f);

    addRangedParameter (80, "WaveshaperState", r.onOffStepped, 0.0f);
    addRangedParameter (81, "Drive", r.drive, 0.0f, 1);
    addRangedParameter (82, "WaveshaperBlend", r.percent, 100.0f, 1);
    addRangedParameter (83, "WaveshaperAlgorithm", r.waveshaperAlgorithm, 2.0f);
    addUIParameter (84, "WaveshaperView", 0);
    addRangedParameter (85, "WaveshaperStrength", r.unit, 0.2f, 1);
    addRangedParameter (86, "WaveshaperDepth", r.unit, 0.0f, 1);
    addRangedParameter (87, "WaveshaperPeriod", r.unit, 0.1f, 1);
    addRangedParameter (88, "WaveshaperOffset", r.bipolarPercent, 0.0f, 1);

    addRangedParameter (89, "FilterState", r.onOffStepped, 0.0f);
    addRangedParameter (90, "FilterType", r.filterType, 0.0f);
    addRangedParameter (91, "FilterCutoff", r.cutoff, 6000.0f, 1);
    addRangedParameter (92, "FilterResonance", r.resonance, -6.0f, 1);
    addRangedParameter (93, "FilterEnvelope", r.bipolarPercent, 0.0f);
    addRangedParameter (94, "FilterKeyboard", r.keyTracking, 0.0f);
    addRangedParameter (95, "DoubleFilter", r.onOffStepped, 0.0f);
    addEnvelope (96, "Filter");

    addLfo (100, "Lfo1", r.lfo1Destinations);
    addLfo (110, "Lfo2", r.lfo2Destinations);

    addEnvelope (120, "Envelope");
    addRouting (124, "Envelope", 1, r.envelopeDestinations, 1);
    addRouting (126, "Envelope", 2, r.envelopeDestinations, 1);

    addRangedParameter (128, "MotionSeqState", r.onOffStepped, 0.0f);
    addRangedParameter (129, "MotionSeqMode", r.onOffStepped, 0.0f);
    constexpr auto stepCount = (float) EngineLimits::stepCount;
    addStepped (130, "MotionSeqLength", 1.0f, stepCount, stepCount, K::Integer);
    addRangedParameter (131, "MotionSeqArpReset", r.onOffStepped, 0.0f);
    addRangedParameter (132, "MotionSeqDispatch", r.onOffStepped, 0.0f);
    addRangedParameter (133, "MotionSeqGridSnap", r.onOffStepped, 0.0f);
    addRangedParameter (136, "MotionSeqRandomness", r.percentStepped, 0.0f);
    addRangedParameter (134, "MotionSeqStepsPerBeat", r.stepsPerBeat, 2.0f);
    addStepped (135, "MotionSeqTrigForSteps", 1.0f, stepCount, 1.0f, K::Integer);
    for (int step = 1; step <= EngineLimits::stepCount; ++step)
    {
        const auto name = (step < 10 ? "MotionSeqStep0" : "MotionSeqStep") + std::to_string (step);
        addStepped (136 + step, name, 0.0f, 1.0f, 0.5f, K::Number);
    }
    addUIParameter (153, "MotionSeqCurrentStep", 1);
    addRouting (154, "MotionSeq", 1, r.motionSeqDestinations, 0);
    addRouting (156, "MotionSeq", 2, r.motionSeqDestinations, 0);

    addRangedParameter (158, "ChorusState", r.onOffStepped, 0.0f);
    addRangedParameter (159, "ChorusTime", r.chorusTime, 15.0f);
    addRangedParameter (161, "ChorusFeedback", r.chorusFeedback, 0.0f);
    addRangedParameter (160, "ChorusRate", r.chorusRate, 1.0f);
    addRangedParameter (162, "ChorusDepth", r.percent, 30.0f);
    addRangedParameter (163, "ChorusMix", r.percent, 50.0f);

    addRangedParameter (164, "TremoloState", r.onOffStepped, 0.0f);
    addRangedParameter (165, "TremoloRate", r.tremoloRate, 4.0f);
    addRangedParameter (166, "TremoloAmount", r.percent, 50.0f);

    addRangedParameter (167, "DelayState", r.onOffStepped, 0.0f);
    addRangedParameter (168, "DelayPingPong", r.onOffStepped, 1.0f);
    addRangedParameter (169, "DelaySyncMode", r.onOffStepped, 1.0f);
    addRangedParameter (173, "DelayFreeTime", r.delayTime, 250.0f);
    addSyncRateParameter (174, "DelaySyncTime", r.delaySyncTime, { 3, 16 });
    addRangedParameter (175, "DelayFeedback", r.delayFeedback, 20.0f);
    addRangedParameter (176, "DelayMix", r.percent, 50.0f);
    addRangedParameter (170, "DelayLowPass", r.linearFrequency, 10000.0f);
    addRangedParameter (171, "DelayHighPass", r.linearFrequency, 200.0f);
    addRangedParameter (172, "DelayStereo", r.bipolarPercentScaled, 100.0f);

    addRangedParameter (177, "ReverbState", r.onOffStepped, 0.0f);
    // The declared default lies below the range; wherever it is applied it is clamped to 10.
    addRangedParameter (178, "ReverbPreDelay", r.reverbPreDelay, 8.0f);
    addRangedParameter (179, "ReverbLowCut", r.lowCut, 200.0f);
    addRangedParameter (180, "ReverbLength", r.reverbLength, 2.3f);
    addRangedParameter (181, "ReverbColor", r.reverbColor, 3000.0f);
    addRangedParameter (182, "ReverbMix", r.percent, 50.0f);
}

std::vector<std::int64_t> FmParameterList::getRandomiseExclusions() const
{
    return { 0, 3, 11, 13, 10, 12, 15, 17, 14, 16, 19, 21, 18, 20, 8, 9, 78, 79 };
}
