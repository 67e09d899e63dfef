/*
 * Lists, as id and description pairs, how each synthesizer parameter appears in this design:
 * container type, label, menu or radio options, the linked ids a compound container also reads,
 * and separators. Helpers build the repeated shapes: a destination menu paired with its amount
 * knob, and an attack entry that carries a four-stage envelope. Loops repeat the operator and LFO
 * blocks at a fixed id stride. makeControlDescriptions appends the groups in one fixed order.
 */
#include "gui/editor/design/IlvexLayout.h"

#include "engine/core/FmParameterIds.h"
#include "gui/toolkit/ContainerBuilder.h"

namespace
{
    namespace P = FmParameterId;
    namespace Type = ContainerType;

    using Descriptions = std::vector<std::pair<int, ControlDescription>>;

    ControlDescription describe (std::string label, int type, std::vector<int> linkedIds = {},
                                 std::vector<std::string> optionNames = {}, std::array<bool, 2> separators = {})
    {
        // flag is always false and values always empty for descriptions built here. Separators
        // default to none on either side.
        return { std::move (label), type, std::move (linkedIds), false, std::move (optionNames), separators, {} };
    }

    // A modulation routing: the destination menu strokes towards its amount knob on the right.
    void addRouting (Descriptions& d, int destinationId, const std::string& destinationLabel,
                     const std::string& amountLabel)
    {
        // The menu gets a right separator and the knob a left one. The amount knob always takes
        // the id right after the destination.
        d.emplace_back (destinationId, describe (destinationLabel, Type::DropdownList, {}, {}, { false, true }));
        d.emplace_back (destinationId + 1, describe (amountLabel, Type::Knob, {}, {}, { true, false }));
    }

    // Attack, decay, sustain and release follow each other; the attack owns the envelope.
    ControlDescription envelope (int attackId)
    {
        // Example: an attack id of 100 links 101, 102 and 103 as decay, sustain and release. The
        // envelope entry itself has no label.
        return describe ("", Type::ADSR, { attackId + 1, attackId + 2, attackId + 3 });
    }

    void addVoiceAndRoutings (Descriptions& d)
    {
        d.emplace_back (P::Volume, describe ("VOLUME", Type::Knob));
        d.emplace_back (P::Peak, describe ("PEAK", Type::PeakMeter));
        d.emplace_back (P::PolyMode, describe ("POLY", Type::OnOff));
        d.emplace_back (P::PitchBend, describe ("PITCH BEND", Type::Knob));
        d.emplace_back (P::Glide, describe ("GLIDE", Type::Knob));
        d.emplace_back (P::Retrigger, describe ("RETRIGGER", Type::OnOff));
        d.emplace_back (P::VibratoSpeed, describe ("VIB. SPEED", Type::Knob));
        d.emplace_back (P::VibratoAmount, describe ("VIB. AMOUNT", Type::Knob));
        d.emplace_back (P::VelocityFiltersLevel, describe ("FILTER", Type::Knob));
        d.emplace_back (P::VelocityModEnvLevel, describe ("EG", Type::Knob));
        // Each source has two routings, and both use the same labels.
        addRouting (d, P::ModWheelDestination1, "MOD. WHEEL", "AMOUNT");
        addRouting (d, P::ModWheelDestination2, "MOD. WHEEL", "AMOUNT");
        addRouting (d, P::PressureDestination1, "PRESSURE", "AMOUNT");
        addRouting (d, P::PressureDestination2, "PRESSURE", "AMOUNT");
        addRouting (d, P::SlideDestination1, "SLIDE", "AMOUNT");
        addRouting (d, P::SlideDestination2, "SLIDE", "AMOUNT");
    }

    void addArpeggiator (Descriptions& d)
    {
        d.emplace_back (P::ArpeggiatorState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::ArpeggiatorSyncMode, describe ("MODE", Type::Radio, {}, { "Free", "Sync", "Beat" }));
        d.emplace_back (P::ArpeggiatorSyncRate, describe ("RATE", Type::Knob));
        d.emplace_back (P::ArpeggiatorFreeRate, describe ("RATE", Type::Knob));
        d.emplace_back (P::ArpeggiatorPlayMode,
                        describe ("MODE", Type::Radio, {}, { "Normal", "Up", "Down", "Up & Down", "Random" }));
        d.emplace_back (P::ArpeggiatorOctaveRange, describe ("OCTAVE", Type::Knob));
        d.emplace_back (P::ArpeggiatorGate, describe ("GATE", Type::Knob));
        d.emplace_back (P::ArpeggiatorRepeat, describe ("REPEAT", Type::Knob));
    }

    void addOperators (Descriptions& d)
    {
        // The stride is the gap between the first two operators' mode ids, and it is applied to
        // every parameter of all four operators. With a stride of 20, for example, operator 3's
        // coarse id is Operator1Coarse + 40.
        constexpr int operatorStride = P::Operator2Mode - P::Operator1Mode;
        for (int op = 0; op < 4; ++op)
        {
            const int offset = op * operatorStride;
            d.emplace_back (P::Operator1Mode + offset, describe ("FIXED", Type::OnOff));
            d.emplace_back (P::Operator1Coarse + offset, describe ("COARSE", Type::Knob));
            d.emplace_back (P::Operator1Fine + offset, describe ("FINE", Type::Knob));
            d.emplace_back (P::Operator1FixedFrequency + offset, describe ("FREQUENCY", Type::Knob));
            d.emplace_back (P::Operator1Multiplier + offset, describe ("MULTIPLIER", Type::Knob));
            d.emplace_back (P::Operator1Velocity + offset, describe ("VELOCITY", Type::Knob));
            d.emplace_back (P::Operator1Volume + offset, describe ("VOLUME", Type::Slider));
            // Each operator's amplitude envelope is keyed by its own attack id and links the three
            // ids that follow it.
            d.emplace_back (P::Operator1AmpAttack + offset, envelope (P::Operator1AmpAttack + offset));
        }
    }

    void addVoiceSettings (Descriptions& d)
    {
        d.emplace_back (P::Feedback, describe ("FEEDBACK", Type::Knob));
        // The eleven choices are labelled by number.
        d.emplace_back (P::Algorithm, describe ("ALGORITHM", Type::DropdownList, {},
                                                { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" }));
        d.emplace_back (P::TimeRatio, describe ("TIME", Type::Knob));
        d.emplace_back (P::Octave, describe ("OCTAVE", Type::Knob));
        d.emplace_back (P::Tune, describe ("TUNE", Type::Knob));
        d.emplace_back (P::Fine, describe ("FINE", Type::Knob));
    }

    void addWaveshaperAndFilter (Descriptions& d)
    {
        d.emplace_back (P::WaveshaperState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::Drive, describe ("DRIVE", Type::Knob));
        d.emplace_back (P::WaveshaperBlend, describe ("BLEND", Type::Knob));
        d.emplace_back (P::WaveshaperAlgorithm,
                        describe ("ALGORITHM", Type::DropdownList, {},
                                  { "Hard Clip", "Soft Clip", "Hyperbolic Tangent", "Exponential", "Sinoid Fold",
                                    "Polynomial Order 2", "Polynomial Order 3", "Polynomial Order 4",
                                    "Polynomial Order 5" }));
        // The window reads its offset first, then its depth.
        d.emplace_back (P::WaveshaperView, describe ("", Type::Waveshaper, { P::WaveshaperOffset, P::WaveshaperDepth }));
        d.emplace_back (P::WaveshaperStrength, describe ("STRENGTH", Type::Knob));
        d.emplace_back (P::WaveshaperDepth, describe ("DEPTH", Type::Knob));
        d.emplace_back (P::WaveshaperPeriod, describe ("PERIOD", Type::Knob));
        d.emplace_back (P::WaveshaperOffset, describe ("OFFSET", Type::Knob));
        d.emplace_back (P::FilterState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::FilterType,
                        describe ("TYPE", Type::Radio, {}, { "lowpass", "hipass", "bandpass", "notch" }));
        // The filter container is keyed by the cutoff and also reads the resonance, which gets no
        // entry of its own in this list.
        d.emplace_back (P::FilterCutoff, describe ("FILTER", Type::Filter, { P::FilterResonance }));
        d.emplace_back (P::FilterEnvelope, describe ("ENVELOPE", Type::Knob));
        d.emplace_back (P::FilterKeyboard, describe ("KEYBOARD", Type::Knob));
        // Both option names carry the same text.
        d.emplace_back (P::DoubleFilter, describe ("x2", Type::OnOff, {}, { "x2", "x2" }));
        d.emplace_back (P::FilterAttack, envelope (P::FilterAttack));
    }

    void addLfos (Descriptions& d)
    {
        // The same stride scheme as the operators, applied to two LFOs. LFO 2's ids are LFO 1's
        // plus the gap between their sync-mode ids.
        constexpr int lfoStride = P::Lfo2SyncMode - P::Lfo1SyncMode;
        for (int lfo = 0; lfo < 2; ++lfo)
        {
            const int offset = lfo * lfoStride;
            d.emplace_back (P::Lfo1SyncMode + offset, describe ("MODE", Type::Radio, {}, { "Free", "Beat", "Trig" }));
            d.emplace_back (P::Lfo1SyncRate + offset, describe ("RATE", Type::Knob));
            d.emplace_back (P::Lfo1SyncOffset + offset, describe ("OFFSET", Type::Knob));
            d.emplace_back (P::Lfo1FreeRate + offset, describe ("RATE", Type::Knob));
            d.emplace_back (P::Lfo1Waveform + offset,
                            describe ("SHAPE", Type::Radio, {}, { "sin", "tri", "saw", "isaw", "sqr", "rand" }));
            d.emplace_back (P::Lfo1Meter + offset, describe ("METER", Type::PeakMeter));
            addRouting (d, P::Lfo1Destination1 + offset, "DESTINATION", "AMOUNT");
            addRouting (d, P::Lfo1Destination2 + offset, "DESTINATION", "AMOUNT");
        }
    }

    void addEnvelopeAndMotion (Descriptions& d)
    {
        d.emplace_back (P::EnvelopeAttack, envelope (P::EnvelopeAttack));
        addRouting (d, P::EnvelopeDestination1, "DESTINATION", "AMOUNT");
        addRouting (d, P::EnvelopeDestination2, "DESTINATION", "AMOUNT");

        d.emplace_back (P::MotionSeqState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::MotionSeqMode, describe ("MODE", Type::Radio, {}, { "Trig", "Beat" }));
        d.emplace_back (P::MotionSeqLength, describe ("LENGTH", Type::Knob));
        d.emplace_back (P::MotionSeqArpReset, describe ("ARP RESET", Type::OnOff));
        d.emplace_back (P::MotionSeqDispatch, describe ("DISPATCH", Type::Radio, {}, { "Global", "Notes" }));
        d.emplace_back (P::MotionSeqGridSnap, describe ("SNAP", Type::OnOff));
        d.emplace_back (P::MotionSeqStepsPerBeat, describe ("STEPS", Type::Knob));
        d.emplace_back (P::MotionSeqTrigForSteps, describe ("STEPS", Type::Knob));
        d.emplace_back (P::MotionSeqRandomness, describe ("RANDOMNESS", Type::Knob));
        std::vector<int> furtherSteps;
        // Steps 2 to 16 are taken as consecutive ids, inclusive, and linked in order to one curve
        // sequencer keyed by step 1.
        for (int id = P::MotionSeqStep02; id <= P::MotionSeqStep16; ++id)
            furtherSteps.push_back (id);
        d.emplace_back (P::MotionSeqStep01, describe ("Sequencer", Type::CurveSequencer, furtherSteps));
        d.emplace_back (P::MotionSeqCurrentStep, describe ("PEAK", Type::PeakMeter));
        // Unlike the other routings, the motion sequencer's labels are numbered.
        addRouting (d, P::MotionSeqDestination1, "DESTINATION 1", "AMOUNT 1");
        addRouting (d, P::MotionSeqDestination2, "DESTINATION 2", "AMOUNT 2");
    }

    void addEffects (Descriptions& d)
    {
        d.emplace_back (P::ChorusState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::ChorusTime, describe ("TIME", Type::Knob));
        d.emplace_back (P::ChorusRate, describe ("RATE", Type::Knob));
        d.emplace_back (P::ChorusFeedback, describe ("FEEDBACK", Type::Knob));
        d.emplace_back (P::ChorusDepth, describe ("DEPTH", Type::Knob));
        d.emplace_back (P::ChorusMix, describe ("MIX", Type::Knob));
        d.emplace_back (P::TremoloState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::TremoloRate, describe ("RATE", Type::Knob));
        d.emplace_back (P::TremoloAmount, describe ("AMOUNT", Type::Knob));
        d.emplace_back (P::DelayState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::DelayPingPong, describe ("PING PONG", Type::OnOff));
        d.emplace_back (P::DelaySyncMode, describe ("MODE", Type::Radio, {}, { "Free", "Sync" }));
        d.emplace_back (P::DelayLowPass, describe ("LOW PASS", Type::Knob));
        d.emplace_back (P::DelayHighPass, describe ("HIGH PASS", Type::Knob));
        d.emplace_back (P::DelayStereo, describe ("STEREO", Type::Knob));
        // The free and synced delay times are separate parameters, each with its own TIME knob,
        // next to a two-option MODE radio.
        d.emplace_back (P::DelayFreeTime, describe ("TIME", Type::Knob));
        d.emplace_back (P::DelaySyncTime, describe ("TIME", Type::Knob));
        d.emplace_back (P::DelayFeedback, describe ("FEEDBACK", Type::Knob));
        d.emplace_back (P::DelayMix, describe ("MIX", Type::Knob));
        d.emplace_back (P::ReverbState, describe ("STATE", Type::OnOff));
        d.emplace_back (P::ReverbPreDelay, describe ("PRE DELAY", Type::Knob));
        d.emplace_back (P::ReverbLowCut, describe ("LOW CUT", Type::Knob));
        d.emplace_back (P::ReverbLength, describe ("LENGTH", Type::Knob));
        d.emplace_back (P::ReverbColor, describe ("COLOR", Type::Knob));
        d.emplace_back (P::ReverbMix, describe ("MIX", Type::Knob));
    }
}

namespace IlvexLayout
{
    // If two groups gave the same id, a ControlDescriptionMap built from this list would keep the
    // one added first, so the order of these calls matters.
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
