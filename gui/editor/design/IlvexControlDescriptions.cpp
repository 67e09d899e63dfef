#include "gui/editor/design/IlvexLayout.h"

#include "engine/parameters/FmParameterIds.h"

namespace
{
    namespace P = FmParameterId;

    // The container type numbers the container factory builds from.
    namespace Type
    {
        enum : int
        {
            slider = 0,
            knob = 2,
            onOff = 4,
            filter = 11,
            radio = 13,
            peakMeter = 14,
            dropdownList = 16,
            curveSequencer = 20,
            waveshaper = 21,
            adsr = 24
        };
    }

    using Descriptions = std::vector<std::pair<int, ControlDescription>>;

    ControlDescription describe (std::string label, int type, std::vector<int> linkedIds = {},
                                 std::vector<std::string> optionNames = {}, std::array<bool, 2> separators = {})
    {
        return { std::move (label), type, std::move (linkedIds), false, std::move (optionNames), separators, {} };
    }

    // A modulation routing: the destination menu strokes towards its amount knob on the right.
    void addRouting (Descriptions& d, int destinationId, const std::string& destinationLabel,
                     const std::string& amountLabel)
    {
        d.emplace_back (destinationId, describe (destinationLabel, Type::dropdownList, {}, {}, { false, true }));
        d.emplace_back (destinationId + 1, describe (amountLabel, Type::knob, {}, {}, { true, false }));
    }

    // Attack, decay, sustain and release follow each other; the attack owns the envelope.
    ControlDescription envelope (int attackId)
    {
        return describe ("", Type::adsr, { attackId + 1, attackId + 2, attackId + 3 });
    }

    void addVoiceAndRoutings (Descriptions& d)
    {
        d.emplace_back (P::Volume, describe ("VOLUME", Type::knob));
        d.emplace_back (P::Peak, describe ("PEAK", Type::peakMeter));
        d.emplace_back (P::PolyMode, describe ("POLY", Type::onOff));
        d.emplace_back (P::PitchBend, describe ("PITCH BEND", Type::knob));
        d.emplace_back (P::Glide, describe ("GLIDE", Type::knob));
        d.emplace_back (P::Retrigger, describe ("RETRIGGER", Type::onOff));
        d.emplace_back (P::VibratoSpeed, describe ("VIB. SPEED", Type::knob));
        d.emplace_back (P::VibratoAmount, describe ("VIB. AMOUNT", Type::knob));
        d.emplace_back (P::VelocityFiltersLevel, describe ("FILTER", Type::knob));
        d.emplace_back (P::VelocityModEnvLevel, describe ("EG", Type::knob));
        addRouting (d, P::ModWheelDestination1, "MOD. WHEEL", "AMOUNT");
        addRouting (d, P::ModWheelDestination2, "MOD. WHEEL", "AMOUNT");
        addRouting (d, P::PressureDestination1, "PRESSURE", "AMOUNT");
        addRouting (d, P::PressureDestination2, "PRESSURE", "AMOUNT");
        addRouting (d, P::SlideDestination1, "SLIDE", "AMOUNT");
        addRouting (d, P::SlideDestination2, "SLIDE", "AMOUNT");
    }

    void addArpeggiator (Descriptions& d)
    {
        d.emplace_back (P::ArpeggiatorState, describe ("STATE", Type::onOff));
        d.emplace_back (P::ArpeggiatorSyncMode, describe ("MODE", Type::radio, {}, { "Free", "Sync", "Beat" }));
        d.emplace_back (P::ArpeggiatorSyncRate, describe ("RATE", Type::knob));
        d.emplace_back (P::ArpeggiatorFreeRate, describe ("RATE", Type::knob));
        d.emplace_back (P::ArpeggiatorPlayMode,
                        describe ("MODE", Type::radio, {}, { "Normal", "Up", "Down", "Up & Down", "Random" }));
        d.emplace_back (P::ArpeggiatorOctaveRange, describe ("OCTAVE", Type::knob));
        d.emplace_back (P::ArpeggiatorGate, describe ("GATE", Type::knob));
        d.emplace_back (P::ArpeggiatorRepeat, describe ("REPEAT", Type::knob));
    }

    void addOperators (Descriptions& d)
    {
        constexpr int operatorStride = P::Operator2Mode - P::Operator1Mode;
        for (int op = 0; op < 4; ++op)
        {
            const int offset = op * operatorStride;
            d.emplace_back (P::Operator1Mode + offset, describe ("FIXED", Type::onOff));
            d.emplace_back (P::Operator1Coarse + offset, describe ("COARSE", Type::knob));
            d.emplace_back (P::Operator1Fine + offset, describe ("FINE", Type::knob));
            d.emplace_back (P::Operator1FixedFrequency + offset, describe ("FREQUENCY", Type::knob));
            d.emplace_back (P::Operator1Multiplier + offset, describe ("MULTIPLIER", Type::knob));
            d.emplace_back (P::Operator1Velocity + offset, describe ("VELOCITY", Type::knob));
            d.emplace_back (P::Operator1Volume + offset, describe ("VOLUME", Type::slider));
            d.emplace_back (P::Operator1AmpAttack + offset, envelope (P::Operator1AmpAttack + offset));
        }
    }

    void addVoiceSettings (Descriptions& d)
    {
        d.emplace_back (P::Feedback, describe ("FEEDBACK", Type::knob));
        d.emplace_back (P::Algorithm, describe ("ALGORITHM", Type::dropdownList, {},
                                                { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" }));
        d.emplace_back (P::TimeRatio, describe ("TIME", Type::knob));
        d.emplace_back (P::Octave, describe ("OCTAVE", Type::knob));
        d.emplace_back (P::Tune, describe ("TUNE", Type::knob));
        d.emplace_back (P::Fine, describe ("FINE", Type::knob));
    }

    void addWaveshaperAndFilter (Descriptions& d)
    {
        d.emplace_back (P::WaveshaperState, describe ("STATE", Type::onOff));
        d.emplace_back (P::Drive, describe ("DRIVE", Type::knob));
        d.emplace_back (P::WaveshaperBlend, describe ("BLEND", Type::knob));
        d.emplace_back (P::WaveshaperAlgorithm,
                        describe ("ALGORITHM", Type::dropdownList, {},
                                  { "Hard Clip", "Soft Clip", "Hyperbolic Tangent", "Exponential", "Sinoid Fold",
                                    "Polynomial Order 2", "Polynomial Order 3", "Polynomial Order 4",
                                    "Polynomial Order 5" }));
        // The window reads its offset first, then its depth.
        d.emplace_back (P::WaveshaperView, describe ("", Type::waveshaper, { P::WaveshaperOffset, P::WaveshaperDepth }));
        d.emplace_back (P::WaveshaperStrength, describe ("STRENGTH", Type::knob));
        d.emplace_back (P::WaveshaperDepth, describe ("DEPTH", Type::knob));
        d.emplace_back (P::WaveshaperPeriod, describe ("PERIOD", Type::knob));
        d.emplace_back (P::WaveshaperOffset, describe ("OFFSET", Type::knob));
        d.emplace_back (P::FilterState, describe ("STATE", Type::onOff));
        d.emplace_back (P::FilterType,
                        describe ("TYPE", Type::radio, {}, { "lowpass", "hipass", "bandpass", "notch" }));
        d.emplace_back (P::FilterCutoff, describe ("FILTER", Type::filter, { P::FilterResonance }));
        d.emplace_back (P::FilterEnvelope, describe ("ENVELOPE", Type::knob));
        d.emplace_back (P::FilterKeyboard, describe ("KEYBOARD", Type::knob));
        d.emplace_back (P::DoubleFilter, describe ("x2", Type::onOff, {}, { "x2", "x2" }));
        d.emplace_back (P::FilterAttack, envelope (P::FilterAttack));
    }

    void addLfos (Descriptions& d)
    {
        constexpr int lfoStride = P::Lfo2SyncMode - P::Lfo1SyncMode;
        for (int lfo = 0; lfo < 2; ++lfo)
        {
            const int offset = lfo * lfoStride;
            d.emplace_back (P::Lfo1SyncMode + offset, describe ("MODE", Type::radio, {}, { "Free", "Beat", "Trig" }));
            d.emplace_back (P::Lfo1SyncRate + offset, describe ("RATE", Type::knob));
            d.emplace_back (P::Lfo1SyncOffset + offset, describe ("OFFSET", Type::knob));
            d.emplace_back (P::Lfo1FreeRate + offset, describe ("RATE", Type::knob));
            d.emplace_back (P::Lfo1Waveform + offset,
                            describe ("SHAPE", Type::radio, {}, { "sin", "tri", "saw", "isaw", "sqr", "rand" }));
            d.emplace_back (P::Lfo1Meter + offset, describe ("METER", Type::peakMeter));
            addRouting (d, P::Lfo1Destination1 + offset, "DESTINATION", "AMOUNT");
            addRouting (d, P::Lfo1Destination2 + offset, "DESTINATION", "AMOUNT");
        }
    }

    void addEnvelopeAndMotion (Descriptions& d)
    {
        d.emplace_back (P::EnvelopeAttack, envelope (P::EnvelopeAttack));
        addRouting (d, P::EnvelopeDestination1, "DESTINATION", "AMOUNT");
        addRouting (d, P::EnvelopeDestination2, "DESTINATION", "AMOUNT");

        d.emplace_back (P::MotionSeqState, describe ("STATE", Type::onOff));
        d.emplace_back (P::MotionSeqMode, describe ("MODE", Type::radio, {}, { "Trig", "Beat" }));
        d.emplace_back (P::MotionSeqLength, describe ("LENGTH", Type::knob));
        d.emplace_back (P::MotionSeqArpReset, describe ("ARP RESET", Type::onOff));
        d.emplace_back (P::MotionSeqDispatch, describe ("DISPATCH", Type::radio, {}, { "Global", "Notes" }));
        d.emplace_back (P::MotionSeqGridSnap, describe ("SNAP", Type::onOff));
        d.emplace_back (P::MotionSeqStepsPerBeat, describe ("STEPS", Type::knob));
        d.emplace_back (P::MotionSeqTrigForSteps, describe ("STEPS", Type::knob));
        d.emplace_back (P::MotionSeqRandomness, describe ("RANDOMNESS", Type::knob));
        std::vector<int> furtherSteps;
        for (int id = P::MotionSeqStep02; id <= P::MotionSeqStep16; ++id)
            furtherSteps.push_back (id);
        d.emplace_back (P::MotionSeqStep01, describe ("Sequencer", Type::curveSequencer, furtherSteps));
        d.emplace_back (P::MotionSeqCurrentStep, describe ("PEAK", Type::peakMeter));
        addRouting (d, P::MotionSeqDestination1, "DESTINATION 1", "AMOUNT 1");
        addRouting (d, P::MotionSeqDestination2, "DESTINATION 2", "AMOUNT 2");
    }

    void addEffects (Descriptions& d)
    {
        d.emplace_back (P::ChorusState, describe ("STATE", Type::onOff));
        d.emplace_back (P::ChorusTime, describe ("TIME", Type::knob));
        d.emplace_back (P::ChorusRate, describe ("RATE", Type::knob));
        d.emplace_back (P::ChorusFeedback, describe ("FEEDBACK", Type::knob));
        d.emplace_back (P::ChorusDepth, describe ("DEPTH", Type::knob));
        d.emplace_back (P::ChorusMix, describe ("MIX", Type::knob));
        d.emplace_back (P::TremoloState, describe ("STATE", Type::onOff));
        d.emplace_back (P::TremoloRate, describe ("RATE", Type::knob));
        d.emplace_back (P::TremoloAmount, describe ("AMOUNT", Type::knob));
        d.emplace_back (P::DelayState, describe ("STATE", Type::onOff));
        d.emplace_back (P::DelayPingPong, describe ("PING PONG", Type::onOff));
        d.emplace_back (P::DelaySyncMode, describe ("MODE", Type::radio, {}, { "Free", "Sync" }));
        d.emplace_back (P::DelayLowPass, describe ("LOW PASS", Type::knob));
        d.emplace_back (P::DelayHighPass, describe ("HIGH PASS", Type::knob));
        d.emplace_back (P::DelayStereo, describe ("STEREO", Type::knob));
        d.emplace_back (P::DelayFreeTime, describe ("TIME", Type::knob));
        d.emplace_back (P::DelaySyncTime, describe ("TIME", Type::knob));
        d.emplace_back (P::DelayFeedback, describe ("FEEDBACK", Type::knob));
        d.emplace_back (P::DelayMix, describe ("MIX", Type::knob));
        d.emplace_back (P::ReverbState, describe ("STATE", Type::onOff));
        d.emplace_back (P::ReverbPreDelay, describe ("PRE DELAY", Type::knob));
        d.emplace_back (P::ReverbLowCut, describe ("LOW CUT", Type::knob));
        d.emplace_back (P::ReverbLength, describe ("LENGTH", Type::knob));
        d.emplace_back (P::ReverbColor, describe ("COLOR", Type::knob));
        d.emplace_back (P::ReverbMix, describe ("MIX", Type::knob));
    }
}

namespace IlvexLayout
{
    std::vector<std::pair<int, ControlDescription>> makeControlDescriptions()
    {
        Descriptions d;
        addVoiceAndRoutings (d);
        addArpeggiator (d);
        addOperators (d);
        addVoiceSettings (d);
        addWaveshaperAndFilter (d);
        addLfos (d);
        addEnvelopeAndMotion (d);
        addEffects (d);
        return d;
    }
}
