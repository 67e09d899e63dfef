// The instrument's control descriptions against the table they were written from: every row
// also checks the engine's identifier at that id, so an id shifted in either place shows.
#include "gui/editor/design/IlvexDesign.h"

#include "engine/parameters/FmParameterList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    // The parameters without a description of their own: the decay, sustain and release of the
    // six envelopes, the motion sequencer's steps after the first and the filter's resonance,
    // each shown by the container that links it. Every other parameter has a row below.
    constexpr int shownByTheContainerThatLinksThem = 34;

    // One expected control description. The row holds the parameter id, the engine identifier at
    // that id, the label, the container type as a plain int, the option names and the linked ids.
    // The last two default to empty.
    struct Row
    {
        int id;
        std::string identifier;
        const char* label;
        int type;
        std::vector<std::string> options = {};
        std::vector<int> linked = {};
    };

    std::vector<Row> expectedRows()
    {
        // The rows are listed by id. Ids 30 to 73 (operators) and 100 to 119 (LFOs) are added by
        // the loops below. Linked ids are compared as ordered vectors, so WaveshaperView's {88,
        // 86} must keep that order. The listed rows number 97.
        std::vector<Row> rows {
            { 0, "Volume", "VOLUME", 2 },
            { 1, "Peak", "PEAK", 14 },
            { 2, "PolyMode", "POLY", 4 },
            { 3, "PitchBend", "PITCH BEND", 2 },
            { 4, "Glide", "GLIDE", 2 },
            { 5, "Retrigger", "RETRIGGER", 4 },
            { 6, "VibratoSpeed", "VIB. SPEED", 2 },
            { 7, "VibratoAmount", "VIB. AMOUNT", 2 },
            { 8, "VelocityFiltersLevel", "FILTER", 2 },
            { 9, "VelocityModEnvLevel", "EG", 2 },
            { 10, "ModWheelDestination1", "MOD. WHEEL", 16 },
            { 11, "ModWheelAmount1", "AMOUNT", 2 },
            { 12, "ModWheelDestination2", "MOD. WHEEL", 16 },
            { 13, "ModWheelAmount2", "AMOUNT", 2 },
            { 14, "PressureDestination1", "PRESSURE", 16 },
            { 15, "PressureAmount1", "AMOUNT", 2 },
            { 16, "PressureDestination2", "PRESSURE", 16 },
            { 17, "PressureAmount2", "AMOUNT", 2 },
            { 18, "SlideDestination1", "SLIDE", 16 },
            { 19, "SlideAmount1", "AMOUNT", 2 },
            { 20, "SlideDestination2", "SLIDE", 16 },
            { 21, "SlideAmount2", "AMOUNT", 2 },
            { 22, "ArpeggiatorState", "STATE", 4 },
            { 23, "ArpeggiatorSyncMode", "MODE", 13, { "Free", "Sync", "Beat" } },
            { 24, "ArpeggiatorSyncRate", "RATE", 2 },
            { 25, "ArpeggiatorFreeRate", "RATE", 2 },
            { 26, "ArpeggiatorPlayMode", "MODE", 13, { "Normal", "Up", "Down", "Up & Down", "Random" } },
            { 27, "ArpeggiatorOctaveRange", "OCTAVE", 2 },
            { 28, "ArpeggiatorGate", "GATE", 2 },
            { 29, "ArpeggiatorRepeat", "REPEAT", 2 },
            { 74, "Feedback", "FEEDBACK", 2 },
            { 75, "Algorithm", "ALGORITHM", 16, { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" } },
            { 76, "TimeRatio", "TIME", 2 },
            { 77, "Octave", "OCTAVE", 2 },
            { 78, "Tune", "TUNE", 2 },
            { 79, "Fine", "FINE", 2 },
            { 80, "WaveshaperState", "STATE", 4 },
            { 81, "Drive", "DRIVE", 2 },
            { 82, "WaveshaperBlend", "BLEND", 2 },
            { 83, "WaveshaperAlgorithm", "ALGORITHM", 16,
              { "Hard Clip", "Soft Clip", "Hyperbolic Tangent", "Exponential", "Sinoid Fold", "Polynomial Order 2",
                "Polynomial Order 3", "Polynomial Order 4", "Polynomial Order 5" } },
            { 84, "WaveshaperView", "", 21, {}, { 88, 86 } },
            { 85, "WaveshaperStrength", "STRENGTH", 2 },
            { 86, "WaveshaperDepth", "DEPTH", 2 },
            { 87, "WaveshaperPeriod", "PERIOD", 2 },
            { 88, "WaveshaperOffset", "OFFSET", 2 },
            { 89, "FilterState", "STATE", 4 },
            { 90, "FilterType", "TYPE", 13, { "lowpass", "hipass", "bandpass", "notch" } },
            { 91, "FilterCutoff", "FILTER", 11, {}, { 92 } },
            { 93, "FilterEnvelope", "ENVELOPE", 2 },
            { 94, "FilterKeyboard", "KEYBOARD", 2 },
            { 95, "DoubleFilter", "x2", 4, { "x2", "x2" } },
            { 96, "FilterAttack", "", 24, {}, { 97, 98, 99 } },
            { 120, "EnvelopeAttack", "", 24, {}, { 121, 122, 123 } },
            { 124, "EnvelopeDestination1", "DESTINATION", 16 },
            { 125, "EnvelopeAmount1", "AMOUNT", 2 },
            { 126, "EnvelopeDestination2", "DESTINATION", 16 },
            { 127, "EnvelopeAmount2", "AMOUNT", 2 },
            { 128, "MotionSeqState", "STATE", 4 },
            { 129, "MotionSeqMode", "MODE", 13, { "Trig", "Beat" } },
            { 130, "MotionSeqLength", "LENGTH", 2 },
            { 131, "MotionSeqArpReset", "ARP RESET", 4 },
            { 132, "MotionSeqDispatch", "DISPATCH", 13, { "Global", "Notes" } },
            { 133, "MotionSeqGridSnap", "SNAP", 4 },
            { 134, "MotionSeqStepsPerBeat", "STEPS", 2 },
            { 135, "MotionSeqTrigForSteps", "STEPS", 2 },
            { 136, "MotionSeqRandomness", "RANDOMNESS", 2 },
            { 137, "MotionSeqStep01", "Sequencer", 20, {},
              { 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152 } },
            { 153, "MotionSeqCurrentStep", "PEAK", 14 },
            { 154, "MotionSeqDestination1", "DESTINATION 1", 16 },
            { 155, "MotionSeqAmount1", "AMOUNT 1", 2 },
            { 156, "MotionSeqDestination2", "DESTINATION 2", 16 },
            { 157, "MotionSeqAmount2", "AMOUNT 2", 2 },
            { 158, "ChorusState", "STATE", 4 },
            { 159, "ChorusTime", "TIME", 2 },
            { 160, "ChorusRate", "RATE", 2 },
            { 161, "ChorusFeedback", "FEEDBACK", 2 },
            { 162, "ChorusDepth", "DEPTH", 2 },
            { 163, "ChorusMix", "MIX", 2 },
            { 164, "TremoloState", "STATE", 4 },
            { 165, "TremoloRate", "RATE", 2 },
            { 166, "TremoloAmount", "AMOUNT", 2 },
            { 167, "DelayState", "STATE", 4 },
            { 168, "DelayPingPong", "PING PONG", 4 },
            { 169, "DelaySyncMode", "MODE", 13, { "Free", "Sync" } },
            { 170, "DelayLowPass", "LOW PASS", 2 },
            { 171, "DelayHighPass", "HIGH PASS", 2 },
            { 172, "DelayStereo", "STEREO", 2 },
            { 173, "DelayFreeTime", "TIME", 2 },
            { 174, "DelaySyncTime", "TIME", 2 },
            { 175, "DelayFeedback", "FEEDBACK", 2 },
            { 176, "DelayMix", "MIX", 2 },
            { 177, "ReverbState", "STATE", 4 },
            { 178, "ReverbPreDelay", "PRE DELAY", 2 },
            { 179, "ReverbLowCut", "LOW CUT", 2 },
            { 180, "ReverbLength", "LENGTH", 2 },
            { 181, "ReverbColor", "COLOR", 2 },
            { 182, "ReverbMix", "MIX", 2 },
        };

        // Operators 2 to 4 repeat operator 1's rows 11 ids further on, linked ids included.
        for (int op = 0; op < 4; ++op)
        {
            // Operator 3 (op 2) gets o = 22, so its Coarse control is id 53 and its AmpAttack at
            // 59 links ids 60, 61 and 62.
            const int o = 11 * op;
            const std::string prefix = "Operator" + std::to_string (op + 1);
            rows.push_back ({ 30 + o, prefix + "Mode", "FIXED", 4 });
            rows.push_back ({ 31 + o, prefix + "Coarse", "COARSE", 2 });
            rows.push_back ({ 32 + o, prefix + "Fine", "FINE", 2 });
            rows.push_back ({ 33 + o, prefix + "FixedFrequency", "FREQUENCY", 2 });
            rows.push_back ({ 34 + o, prefix + "Multiplier", "MULTIPLIER", 2 });
            rows.push_back ({ 35 + o, prefix + "Velocity", "VELOCITY", 2 });
            rows.push_back ({ 36 + o, prefix + "Volume", "VOLUME", 0 });
            rows.push_back ({ 37 + o, prefix + "AmpAttack", "", 24, {}, { 38 + o, 39 + o, 40 + o } });
        }
        // LFO 2 repeats LFO 1's rows 10 ids further on.
        for (int lfo = 0; lfo < 2; ++lfo)
        {
            // LFO 2 gets o = 10, so its Meter is id 115 and its destination menus are 116 and 118.
            const int o = 10 * lfo;
            const std::string prefix = "Lfo" + std::to_string (lfo + 1);
            rows.push_back ({ 100 + o, prefix + "SyncMode", "MODE", 13, { "Free", "Beat", "Trig" } });
            rows.push_back ({ 101 + o, prefix + "SyncRate", "RATE", 2 });
            rows.push_back ({ 102 + o, prefix + "SyncOffset", "OFFSET", 2 });
            rows.push_back ({ 103 + o, prefix + "FreeRate", "RATE", 2 });
            rows.push_back ({ 104 + o, prefix + "Waveform", "SHAPE", 13, { "sin", "tri", "saw", "isaw", "sqr", "rand" } });
            rows.push_back ({ 105 + o, prefix + "Meter", "METER", 14 });
            rows.push_back ({ 106 + o, prefix + "Destination1", "DESTINATION", 16 });
            rows.push_back ({ 107 + o, prefix + "Amount1", "AMOUNT", 2 });
            rows.push_back ({ 108 + o, prefix + "Destination2", "DESTINATION", 16 });
            rows.push_back ({ 109 + o, prefix + "Amount2", "AMOUNT", 2 });
        }
        // 97 listed rows, plus 8 for each of 4 operators, plus 10 for each of 2 LFOs, make 149
        // rows.
        return rows;
    }
}

TEST (IlvexControlDescriptions, EveryRowMatchesTheTableAndTheEngine)
{
    const FmParameterList parameters;
    const auto map = IlvexDesign().createControlDescriptions();
    const auto rows = expectedRows();
    // The table plus the 34 linked-only parameters must account for every parameter id.
    ASSERT_EQ (rows.size(), (std::size_t) (FmParameterList::parameterCount - shownByTheContainerThatLinksThem));
    EXPECT_EQ (map.size(), rows.size());

    // The destination menus of each routing pair; each menu's amount knob has the next id, for
    // example menu 10 and knob 11.
    const std::set<int> routingMenus { 10, 12, 14, 16, 18, 20, 106, 108, 116, 118, 124, 126, 154, 156 };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.identifier);
        // An assertion here ends the whole test at the first id without a description.
        ASSERT_TRUE (map.contains (row.id));
        ASSERT_NE (parameters.getDescriptor (row.id), nullptr);
        // Matching the engine's identifier at the same id catches an id shifted in either the
        // design or the engine.
        EXPECT_EQ (parameters.getDescriptor (row.id)->name, row.identifier);

        const auto& d = map.get (row.id);
        EXPECT_EQ (d.label, row.label);
        EXPECT_EQ (d.containerType, row.type);
        EXPECT_EQ (d.optionNames, row.options);
        EXPECT_EQ (d.linkedParameterIds, row.linked);
        // The table sets no flag, values, colour or custom container, so every row must keep the
        // defaults, with colour opaque black.
        EXPECT_FALSE (d.flag);
        EXPECT_TRUE (d.values.empty());
        EXPECT_EQ (d.colour, juce::Colour (0xff000000));
        EXPECT_EQ (d.customContainer, nullptr);

        // Routing menus stroke to the right, towards their amount knob, which strokes to the left.
        const bool menu = routingMenus.count (row.id) > 0;
        const bool amount = routingMenus.count (row.id - 1) > 0;
        // The pair is {left, right}. Id 11 follows menu 10 and gets {true, false}; id 10 gets
        // {false, true}; an id in neither role gets {false, false}.
        const std::array<bool, 2> separators { amount, menu };
        EXPECT_EQ (d.separators, separators);
    }
}

TEST (IlvexControlDescriptions, CountsByContainerType)
{
    std::map<int, int> counts;
    for (const auto& [id, description] : IlvexDesign().createControlDescriptions())
        ++counts[description.containerType];
    // The counts sum to 149, the number of rows in the table.
    const std::map<int, int> expected { { 0, 4 },  { 2, 88 }, { 4, 18 }, { 11, 1 },  { 13, 10 },
                                        { 14, 4 }, { 16, 16 }, { 20, 1 }, { 21, 1 }, { 24, 6 } };
    EXPECT_EQ (counts, expected);
}

TEST (IlvexControlDescriptions, IdsShownByAnotherContainerHaveTheDefaultDescription)
{
    const auto map = IlvexDesign().createControlDescriptions();
    std::set<int> linked;
    for (const auto& [id, description] : map)
        linked.insert (description.linkedParameterIds.begin(), description.linkedParameterIds.end());

    int withoutDescription = 0;
    for (int id = 0; id < FmParameterList::parameterCount; ++id)
    {
        if (map.contains (id))
            continue;
        ++withoutDescription;
        // Every parameter without a description must be linked by some other description.
        EXPECT_TRUE (linked.count (id)) << id;
        // get on an absent id is expected to give a default description with container type -1,
        // one that produces no container.
        const auto& d = map.get (id);
        EXPECT_EQ (d.containerType, -1);
        EXPECT_FALSE (d.producesContainer());
        EXPECT_TRUE (d.linkedParameterIds.empty() && d.optionNames.empty() && d.values.empty());
    }
    // The ids without a description must be exactly the 34 ids that are only linked.
    EXPECT_EQ (withoutDescription, shownByTheContainerThatLinksThem);

    // Offset and depth are the only parameters with a description that another one links.
    std::set<int> linkedAndDescribed;
    for (const int id : linked)
        if (map.contains (id))
            linkedAndDescribed.insert (id);
    // WaveshaperView links ids 88 and 86, which also have their own descriptions; no other linked
    // id has one.
    EXPECT_EQ (linkedAndDescribed, (std::set<int> { 86, 88 }));
}
