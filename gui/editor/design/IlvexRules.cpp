/*
 * Builds the rules that tie controls to the values of other parameters. Every dim rule is built
 * with anyMode false, so all of its conditions must hold, and it lists the ids it affects. Each
 * switch rule picks, by one parameter's value, which group of ids is shown. Both lists are built
 * afresh on each call and handed over as owned objects.
 */
#include "gui/editor/design/IlvexLayout.h"

#include "engine/core/FmParameterIds.h"

namespace
{
    namespace P = FmParameterId;

    // A module's controls stay undimmed while its switch is on; the switch itself is never a target.
    std::unique_ptr<DimRule> whileOn (int switchId, std::vector<int> targets)
    {
        // An empty list of accepted values makes the condition hold for any nonzero value of the
        // switch.
        return std::make_unique<DimRule> (std::vector<RuleCondition> { { switchId, {} } }, std::move (targets), false);
    }

    std::unique_ptr<DimRule> whileIs (int id, int value, std::vector<int> targets)
    {
        // Holds only while the parameter equals exactly `value`.
        return std::make_unique<DimRule> (std::vector<RuleCondition> { { id, { value } } }, std::move (targets), false);
    }

    std::unique_ptr<SwitchRule> switchBy (int id, std::vector<std::vector<int>> groups)
    {
        return std::make_unique<SwitchRule> (id, std::move (groups));
    }

    // Value 0 shows the ratio controls, value 1 the fixed-frequency ones.
    std::unique_ptr<SwitchRule> operatorFrequencySwitch (int op)
    {
        // Operator ids repeat in blocks of the same layout, Operator2Mode − Operator1Mode apart,
        // and this relies on that. For op 2, twice that stride is added to every operator 1 id.
        const int offset = op * (P::Operator2Mode - P::Operator1Mode);
        return switchBy (P::Operator1Mode + offset,
                         { { P::Operator1Coarse + offset, P::Operator1Fine + offset },
                           { P::Operator1FixedFrequency + offset, P::Operator1Multiplier + offset } });
    }
}

namespace IlvexLayout
{
    std::vector<std::unique_ptr<DimRule>> makeDimRules()
    {
        std::vector<std::unique_ptr<DimRule>> rules;
        // Unlike the module rules below, this one tests one exact value, PolyMode 0, rather than a
        // nonzero switch.
        rules.push_back (whileIs (P::PolyMode, 0, { P::Retrigger }));
        rules.push_back (whileOn (P::ArpeggiatorState,
                                  { P::ArpeggiatorPlayMode, P::ArpeggiatorSyncMode, P::ArpeggiatorFreeRate,
                                    P::ArpeggiatorSyncRate, P::ArpeggiatorOctaveRange, P::ArpeggiatorGate,
                                    P::ArpeggiatorRepeat }));
        // The sync offset goes with sync mode 1 alone, so modes 0 and 2 of the LFO fall outside
        // this condition.
        rules.push_back (whileIs (P::Lfo1SyncMode, 1, { P::Lfo1SyncOffset }));
        rules.push_back (whileIs (P::Lfo2SyncMode, 1, { P::Lfo2SyncOffset }));
        rules.push_back (whileOn (P::WaveshaperState,
                                  { P::Drive, P::WaveshaperBlend, P::WaveshaperAlgorithm, P::WaveshaperView,
                                    P::WaveshaperOffset, P::WaveshaperDepth, P::WaveshaperPeriod,
                                    P::WaveshaperStrength }));
        rules.push_back (whileOn (P::FilterState, { P::FilterKeyboard, P::FilterEnvelope, P::FilterCutoff,
                                                    P::FilterType, P::DoubleFilter }));
        rules.push_back (whileOn (P::MotionSeqState,
                                  { P::MotionSeqMode, P::MotionSeqStepsPerBeat, P::MotionSeqTrigForSteps,
                                    P::MotionSeqGridSnap, P::MotionSeqStep01, P::MotionSeqLength,
                                    P::MotionSeqRandomness, P::MotionSeqDestination1, P::MotionSeqDestination2,
                                    P::MotionSeqAmount1, P::MotionSeqAmount2 }));
        rules.push_back (whileOn (P::ChorusState, { P::ChorusTime, P::ChorusRate, P::ChorusDepth, P::ChorusFeedback,
                                                    P::ChorusMix }));
        rules.push_back (whileOn (P::TremoloState, { P::TremoloRate, P::TremoloAmount }));
        rules.push_back (whileOn (P::DelayState, { P::DelayPingPong, P::DelaySyncMode, P::DelayLowPass,
                                                   P::DelayHighPass, P::DelayFreeTime, P::DelaySyncTime,
                                                   P::DelayFeedback, P::DelayMix }));
        rules.push_back (whileOn (P::ReverbState, { P::ReverbLowCut, P::ReverbPreDelay, P::ReverbLength,
                                                    P::ReverbColor, P::ReverbMix }));
        // The arpeggiator reset and the dispatch only act on a sequencer triggered by notes.
        rules.push_back (std::make_unique<DimRule> (
            std::vector<RuleCondition> { { P::MotionSeqState, {} }, { P::MotionSeqMode, { 0 } } },
            std::vector<int> { P::MotionSeqArpReset, P::MotionSeqDispatch }, false));
        // The stereo width only acts on a ping-pong delay.
        rules.push_back (std::make_unique<DimRule> (
            std::vector<RuleCondition> { { P::DelayState, {} }, { P::DelayPingPong, {} } },
            std::vector<int> { P::DelayStereo }, false));
        return rules;
    }

    std::vector<std::unique_ptr<SwitchRule>> makeSwitchRules()
    {
        std::vector<std::unique_ptr<SwitchRule>> rules;
        // Groups are indexed by the sync mode's value: 0 shows the free rate, while 1 and 2 both
        // show the sync rate. A value past the last group yields no visible group at all.
        rules.push_back (switchBy (P::ArpeggiatorSyncMode,
                                   { { P::ArpeggiatorFreeRate }, { P::ArpeggiatorSyncRate }, { P::ArpeggiatorSyncRate } }));
        // One rule for each of the four operator sections built in IlvexSections.
        for (int op = 0; op < 4; ++op)
            rules.push_back (operatorFrequencySwitch (op));
        // Here value 2 goes back to the free rate, unlike the arpeggiator, where it keeps the sync
        // rate.
        rules.push_back (switchBy (P::Lfo1SyncMode, { { P::Lfo1FreeRate }, { P::Lfo1SyncRate }, { P::Lfo1FreeRate } }));
        rules.push_back (switchBy (P::Lfo2SyncMode, { { P::Lfo2FreeRate }, { P::Lfo2SyncRate }, { P::Lfo2FreeRate } }));
        // Mode 0 shows the trigger-for-steps control and mode 1 the steps per beat. Both sit in
        // the same place of the motion section through withAlternate.
        rules.push_back (switchBy (P::MotionSeqMode, { { P::MotionSeqTrigForSteps }, { P::MotionSeqStepsPerBeat } }));
        rules.push_back (switchBy (P::DelaySyncMode, { { P::DelayFreeTime }, { P::DelaySyncTime } }));
        // Nine rules: one for the arpeggiator, four for the operators, two for the LFOs, one for
        // the sequencer and one for the delay.
        return rules;
    }

    std::vector<juce::String> makePresetCategories()
    {
        // Ten categories, returned in this fixed order.
        return { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs", "Keys", "Lead", "Mpe", "Pads", "Sequence" };
    }
}
