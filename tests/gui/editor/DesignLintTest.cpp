// The instrument's pages, sections and rules: their structure against the table they were
// written from, and the invariants the editor relies on (every id it meets has a container,
// every parameter has exactly one place).
#include "gui/editor/design/IlvexDesign.h"
#include "gui/toolkit/ContainerBuilder.h"

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/FmParameterList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace
{
    // Each test gets a fresh parameter list, design and description map. The descriptions are
    // built from design, which is declared before them, so it exists when they are initialised.
    struct Fixture : ::testing::Test
    {
        const FmParameterList parameters;
        IlvexDesign design;
        const ControlDescriptionMap descriptions = design.createControlDescriptions();

        std::string nameOf (int id) const
        {
            // When an id has no descriptor, the name falls back to "<id N>", so failure messages
            // still print something.
            const auto* descriptor = parameters.getDescriptor (id);
            return descriptor != nullptr ? descriptor->name : "<id " + std::to_string (id) + ">";
        }

        // How many times each id is an item or an alternate, over every section.
        std::map<int, int> placements() const
        {
            // The map is rebuilt on each call. An id used twice, in one section or across
            // sections, counts 2.
            std::map<int, int> counts;
            for (const auto& section : design.getSectionDescriptions())
                for (const int id : section.getParameterIds())
                    ++counts[id];
            return counts;
        }

        // This rebuilds the whole placement map on every call.
        bool isPlaced (int id) const { return placements().count (id) > 0; }
    };

    // An item written as "Identifier[/Alternate] [h<height>] [g<gap>] [w<width fraction>]".
    std::string describeItem (const Fixture& f, const SectionItem& item)
    {
        std::ostringstream text;
        text << f.nameOf (item.parameterId);
        for (const int alternate : item.alternateIds)
            text << "/" << f.nameOf (alternate);
        // The defaults are height 1, gap 0 and width 1, and they are left out of the text. The
        // stream prints six significant digits, so the table's h1.66667 and w1.33333 are these
        // printed forms, and the stored floats only need to print that way.
        if (item.heightUnits != 1.0f)
            text << " h" << item.heightUnits;
        if (item.gapUnits != 0.0f)
            text << " g" << item.gapUnits;
        if (item.widthFraction != 1.0f)
            text << " w" << item.widthFraction;
        return text.str();
    }

    struct ExpectedSection
    {
        std::string name;
        juce::uint32 colour;
        // Each column is a width weight followed by its items, written in describeItem's text
        // form.
        std::vector<std::pair<float, std::vector<std::string>>> columns; // weight, items
    };

    std::vector<ExpectedSection> operatorSections()
    {
        std::vector<ExpectedSection> sections;
        // The section colours of operators 1 to 4, in order.
        const juce::uint32 colours[] { 0xffffa600, 0xff54bd61, 0xff00b8f8, 0xffff6759 };
        for (int op = 1; op <= 4; ++op)
        {
            const std::string o = "Operator" + std::to_string (op);
            sections.push_back ({ "OPERATOR " + std::to_string (op), colours[op - 1],
                                  { { 1.0f, { o + "AmpAttack h2 w3", o + "Mode", o + "Coarse/" + o + "FixedFrequency" } },
                                    { 1.0f, { o + "Fine/" + o + "Multiplier g2", o + "Velocity" } },
                                    { 1.0f, { o + "Volume h2 g2" } } } });
        }
        return sections;
    }

    std::vector<ExpectedSection> lfoSections()
    {
        std::vector<ExpectedSection> sections;
        const juce::uint32 colours[] { 0xff54bd61, 0xff00b8f8 };
        for (int lfo = 1; lfo <= 2; ++lfo)
        {
            const std::string l = "Lfo" + std::to_string (lfo);
            sections.push_back ({ "LFO " + std::to_string (lfo), colours[lfo - 1],
                                  { { 1.0f, { l + "Meter h3" } },
                                    { 3.0f, { l + "Waveform h2", l + "SyncOffset" } },
                                    { 3.0f, { l + "SyncMode", l + "Destination1", l + "Destination2" } },
                                    { 3.0f, { l + "FreeRate/" + l + "SyncRate", l + "Amount1", l + "Amount2" } } } });
        }
        return sections;
    }

    std::vector<ExpectedSection> expectedSections()
    {
        // Sections are compared by index, so this order must match the design's. The order runs:
        // six general and FM sections, four operators, waveshaper, filter, filter envelope, two
        // LFOs, the EG, three motion sections and four effects, 23 in all.
        std::vector<ExpectedSection> s {
            { "OUTPUT", 0xff54bd61, { { 1.0f, { "Peak h2", "Volume" } } } },
            { "VOICES", 0xffffa600,
              { { 1.0f, { "PolyMode", "PitchBend", "Glide" } },
                { 1.0f, { "Retrigger", "VibratoSpeed", "VibratoAmount" } } } },
            { "VELOCITY", 0xffff6759, { { 1.0f, { "VelocityFiltersLevel", "VelocityModEnvLevel" } } } },
            { "MODULATION", 0xffffcc00,
              { { 1.0f, { "ModWheelDestination1", "SlideDestination1", "PressureDestination1" } },
                { 1.0f, { "ModWheelAmount1", "SlideAmount1", "PressureAmount1" } },
                { 1.0f, { "ModWheelDestination2", "SlideDestination2", "PressureDestination2" } },
                { 1.0f, { "ModWheelAmount2", "SlideAmount2", "PressureAmount2" } } } },
            { "ARPEGGIATOR", 0xff00b8f8,
              { { 1.0f, { "ArpeggiatorState", "ArpeggiatorSyncMode", "ArpeggiatorFreeRate/ArpeggiatorSyncRate" } },
                { 1.0f, { "ArpeggiatorPlayMode h3" } },
                { 1.0f, { "ArpeggiatorOctaveRange", "ArpeggiatorGate", "ArpeggiatorRepeat" } } } },
            { "FM", 0xffeee2df,
              { { 1.0f, { "Algorithm w2", "Feedback", "Octave" } }, { 1.0f, { "TimeRatio g1", "Tune" } } } },
        };
        for (auto& section : operatorSections())
            s.push_back (section);
        s.push_back ({ "WAVESHAPER", 0xffff6759,
                       { { 1.0f, { "WaveshaperState h2", "Drive h2", "WaveshaperBlend h2" } },
                         { 1.0f, { "WaveshaperAlgorithm h1.2 w4", "WaveshaperView h2.8 w4", "WaveshaperOffset h2" } },
                         { 1.0f, { "WaveshaperDepth h2 g4" } },
                         { 1.0f, { "WaveshaperPeriod h2 g4" } },
                         { 1.0f, { "WaveshaperStrength h2 g4" } } } });
        s.push_back ({ "FILTER", 0xff00b8f8,
                       { { 1.0f, { "FilterState h1.66667", "FilterKeyboard h1.66667", "FilterEnvelope h1.66667" } },
                         { 3.0f, { "FilterCutoff h4 w1.33333", "FilterType" } },
                         { 1.0f, { "DoubleFilter g4" } } } });
        s.push_back ({ "FILTER ENVELOPE", 0xffffa600, { { 1.0f, { "FilterAttack" } } } });
        for (auto& section : lfoSections())
            s.push_back (section);
        s.push_back ({ "ASSIGNBLE EG", 0xffffa600,
                       { { 1.0f, { "EnvelopeAttack h2 w4", "EnvelopeDestination1" } },
                         { 1.0f, { "EnvelopeAmount1 g2" } },
                         { 1.0f, { "EnvelopeDestination2 g2" } },
                         { 1.0f, { "EnvelopeAmount2 g2" } } } });
        // Two sections without a title sit on either side of the motion sequencer.
        s.push_back ({ "", 0xff2ac3f9,
                       { { 1.0f, { "MotionSeqState", "MotionSeqMode", "MotionSeqTrigForSteps/MotionSeqStepsPerBeat" } },
                         { 1.0f, { "MotionSeqArpReset", "MotionSeqDispatch", "MotionSeqGridSnap" } } } });
        s.push_back ({ "MOTION SEQUENCER", 0xff00b8f8, { { 1.0f, { "MotionSeqStep01" } } } });
        s.push_back ({ "", 0xff0099ce,
                       { { 1.0f, { "MotionSeqLength", "MotionSeqDestination1", "MotionSeqDestination2" } },
                         { 1.0f, { "MotionSeqRandomness", "MotionSeqAmount1", "MotionSeqAmount2" } } } });
        s.push_back ({ "CHORUS", 0xff54bd61,
                       { { 1.0f, { "ChorusState", "ChorusTime", "ChorusRate" } },
                         { 1.0f, { "ChorusDepth", "ChorusFeedback", "ChorusMix" } } } });
        s.push_back ({ "TREMOLO", 0xffffa600, { { 1.0f, { "TremoloState", "TremoloRate", "TremoloAmount" } } } });
        s.push_back ({ "DELAY", 0xffffcc00,
                       { { 1.0f, { "DelayState", "DelayPingPong", "DelayStereo" } },
                         { 1.0f, { "DelaySyncMode", "DelayLowPass", "DelayHighPass" } },
                         { 1.0f, { "DelayFreeTime/DelaySyncTime", "DelayFeedback", "DelayMix" } } } });
        s.push_back ({ "REVERB", 0xff00b8f8,
                       { { 1.0f, { "ReverbState", "ReverbLowCut", "ReverbPreDelay" } },
                         { 1.0f, { "ReverbLength", "ReverbColor", "ReverbMix" } } } });
        return s;
    }
}

using IlvexDesignLint = Fixture;

TEST_F (IlvexDesignLint, SectionsMatchTheTableByEngineIdentifier)
{
    const auto expected = expectedSections();
    const auto& sections = design.getSectionDescriptions();
    ASSERT_EQ (sections.size(), expected.size());
    // The count is also fixed, so adding or dropping a section in both the design and this table
    // still fails here.
    ASSERT_EQ (sections.size(), 23u);

    for (std::size_t s = 0; s < sections.size(); ++s)
    {
        SCOPED_TRACE (expected[s].name);
        const auto& section = sections[s];
        EXPECT_EQ (section.name, expected[s].name);
        EXPECT_EQ (section.colour, juce::Colour (expected[s].colour));
        // No section has a switch or LED parameter, and every one shows its title and paints its
        // background.
        EXPECT_EQ (section.switchParameterId, -1);
        EXPECT_EQ (section.ledParameterId, -1);
        EXPECT_FALSE (section.hideTitle);
        EXPECT_TRUE (section.paintBackground);

        ASSERT_EQ (section.columns.size(), expected[s].columns.size());
        for (std::size_t c = 0; c < section.columns.size(); ++c)
        {
            // Weights are compared exactly as floats.
            EXPECT_EQ (section.columns[c].widthWeight, expected[s].columns[c].first);
            std::vector<std::string> items;
            for (const auto& item : section.columns[c].items)
                items.push_back (describeItem (*this, item));
            EXPECT_EQ (items, expected[s].columns[c].second);
        }
    }
}

TEST_F (IlvexDesignLint, PagesListEverySectionOnceWithItsWidth)
{
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, float>>>> expected {
        { "GENERAL", { { "OUTPUT", 1 }, { "VOICES", 2 }, { "VELOCITY", 1 }, { "MODULATION", 4 }, { "ARPEGGIATOR", 3 } } },
        { "FM", { { "FM", 2 }, { "OPERATOR 1", 3 }, { "OPERATOR 2", 3 }, { "OPERATOR 3", 3 }, { "OPERATOR 4", 3 } } },
        { "FILTER / DRIVE", { { "WAVESHAPER", 5 }, { "FILTER", 5 }, { "FILTER ENVELOPE", 4 } } },
        { "MODULATION", { { "LFO 1", 10 }, { "LFO 2", 10 }, { "ASSIGNBLE EG", 12 } } },
        { "MOTION", { { "", 2 }, { "MOTION SEQUENCER", 6 }, { "", 2 } } },
        { "FXs", { { "CHORUS", 2 }, { "TREMOLO", 1 }, { "DELAY", 3 }, { "REVERB", 2 } } },
    };

    const auto& sections = design.getSectionDescriptions();
    const auto& pages = design.getPageDescriptions();
    ASSERT_EQ (pages.size(), expected.size());
    std::map<int, int> pagesPerSection;
    for (std::size_t p = 0; p < pages.size(); ++p)
    {
        EXPECT_EQ (pages[p].name, expected[p].first);
        std::vector<std::pair<std::string, float>> shares;
        for (const auto& share : pages[p].sections)
        {
            // The index is checked before it is used to look up the section's name.
            ASSERT_GE (share.sectionIndex, 0);
            ASSERT_LT ((std::size_t) share.sectionIndex, sections.size());
            shares.emplace_back (sections[(std::size_t) share.sectionIndex].name, share.widthUnits);
            ++pagesPerSection[share.sectionIndex];
        }
        EXPECT_EQ (shares, expected[p].second);
    }
    // Every section index appears on some page, and the loop below checks each appears exactly
    // once.
    EXPECT_EQ (pagesPerSection.size(), sections.size());
    for (const auto& [index, count] : pagesPerSection)
        EXPECT_EQ (count, 1) << sections[(std::size_t) index].name;
}

TEST_F (IlvexDesignLint, EveryLinkedIdIsAParameter)
{
    for (const auto& [id, description] : descriptions)
        for (const int linked : description.linkedParameterIds)
        {
            EXPECT_NE (parameters.getDescriptor (linked), nullptr) << nameOf (id) << " links " << linked;
            // A description may not link its own id.
            EXPECT_NE (linked, id) << nameOf (id);
        }
}

TEST_F (IlvexDesignLint, EveryPlacedIdYieldsAContainer)
{
    // This covers alternates as well as items, so each id that can be shown produces a container.
    for (const auto& [id, count] : placements())
        EXPECT_TRUE (descriptions.get (id).producesContainer()) << nameOf (id);
}

TEST_F (IlvexDesignLint, EveryRuleTargetAndGroupMemberIsPlaced)
{
    for (const auto* rule : design.getDimRules())
    {
        for (const auto& condition : rule->conditions)
            EXPECT_NE (parameters.getParameter (condition.parameterIndex), nullptr) << condition.parameterIndex;
        for (const int target : rule->targetIds)
            EXPECT_TRUE (isPlaced (target)) << nameOf (target);
    }
    for (const auto* rule : design.getSwitchRules())
    {
        EXPECT_NE (parameters.getParameter (rule->parameterIndex), nullptr) << rule->parameterIndex;
        for (const auto& group : rule->groups)
            for (const int member : group)
                EXPECT_TRUE (isPlaced (member)) << nameOf (member);
    }
}

TEST_F (IlvexDesignLint, ChoicesMatchTheEngine)
{
    for (const auto& [id, description] : descriptions)
    {
        SCOPED_TRACE (nameOf (id));
        const auto* descriptor = parameters.getDescriptor (id);
        const auto* parameter = parameters.getParameter (id);
        // An id is display-only when it has a descriptor but no host parameter.
        const bool displayOnly = descriptor != nullptr && parameter == nullptr;
        // Meters and the waveshaper display show what the engine publishes; everything else edits a host parameter.
        EXPECT_EQ (displayOnly, description.containerType == ContainerType::PeakMeter || description.containerType == ContainerType::Waveshaper);
        if (parameter == nullptr)
            continue;

        // The number of choices is the parameter's range plus one; a range of 0 to 2 gives 3
        // choices.
        const int choiceCount = (int) (parameter->maximum - parameter->minimum) + 1;
        if (description.containerType == ContainerType::Radio)
        {
            EXPECT_EQ ((int) description.optionNames.size(), choiceCount);
        }
        if (description.containerType == ContainerType::DropdownList)
        {
            // A menu with no option names of its own must take its choices from the parameter's
            // destinations. In that case the parameter's choice names must cover the full range.
            if (description.optionNames.empty())
            {
                // The menu shows the parameter's own choices: the destinations it routes to.
                ASSERT_NE (parameter->destinations, nullptr);
                EXPECT_EQ ((int) parameter->choiceNames.size(), choiceCount);
            }
            else
                EXPECT_EQ ((int) description.optionNames.size(), choiceCount);
        }
    }
}

TEST_F (IlvexDesignLint, EveryEditableParameterHasExactlyOnePlace)
{
    // Linked ids that also have a description, such as 86 and 88, are placed themselves and stay
    // out of this set.
    std::set<int> linked;
    for (const auto& [id, description] : descriptions)
        for (const int k : description.linkedParameterIds)
            if (! descriptions.contains (k))
                linked.insert (k);

    const auto counts = placements();
    for (int id = 0; id < FmParameterList::parameterCount; ++id)
    {
        // An id never placed counts 0.
        const int count = counts.count (id) ? counts.at (id) : 0;
        const bool displayOnly = parameters.getParameter (id) == nullptr;
        if (linked.count (id))
            EXPECT_EQ (count, 0) << nameOf (id) << " is shown by the container that links it";
        else if (id == FmParameterId::Fine)
            EXPECT_EQ (count, 0) << "the FM section has no room for the global fine tune";
        else if (displayOnly)
            EXPECT_LE (count, 1) << nameOf (id);
        else
            EXPECT_EQ (count, 1) << nameOf (id);
    }
    // Beyond the display-only limit of at most one place, the motion sequencer's current step must
    // not be placed at all.
    EXPECT_EQ (counts.count (FmParameterId::MotionSeqCurrentStep), 0u);
}

TEST_F (IlvexDesignLint, EveryAlternatePairBelongsToOneSwitchRule)
{
    // Returns the index of the first group of the rule holding the id, or -1 if no group holds it.
    const auto groupOf = [] (const SwitchRule& rule, int id) {
        for (std::size_t g = 0; g < rule.groups.size(); ++g)
            for (const int member : rule.groups[g])
                if (member == id)
                    return (int) g;
        return -1;
    };

    int pairs = 0;
    for (const auto& section : design.getSectionDescriptions())
        for (const auto& column : section.columns)
            for (const auto& item : column.items)
                for (const int alternate : item.alternateIds)
                {
                    ++pairs;
                    int owners = 0;
                    for (const auto* rule : design.getSwitchRules())
                    {
                        const int own = groupOf (*rule, item.parameterId);
                        const int other = groupOf (*rule, alternate);
                        // Rules that hold neither id take no part in this pair.
                        if (own < 0 && other < 0)
                            continue;
                        ++owners;
                        // The item must sit in group 0 and its alternate in a later group, so the
                        // item shows at the rule's first value.
                        EXPECT_EQ (own, 0) << nameOf (item.parameterId) << " shows at the rule's first value";
                        EXPECT_GT (other, 0) << nameOf (alternate);
                    }
                    // Exactly one switch rule may own each item and alternate pair.
                    EXPECT_EQ (owners, 1) << nameOf (item.parameterId) << " / " << nameOf (alternate);
                }
    // 13 pairs: Coarse/FixedFrequency and Fine/Multiplier for each of 4 operators (8),
    // FreeRate/SyncRate for 2 LFOs (2), and one pair each for the arpeggiator, motion sequencer
    // and delay (3).
    EXPECT_EQ (pairs, 13);
}

TEST_F (IlvexDesignLint, EverySwitchValueOfTheParameterHasAGroup)
{
    for (const auto* rule : design.getSwitchRules())
    {
        const auto* parameter = parameters.getParameter (rule->parameterIndex);
        ASSERT_NE (parameter, nullptr);
        // Each value of the switch parameter needs a group, so a parameter ranging 0 to 2 needs 3
        // groups.
        EXPECT_EQ ((int) rule->groups.size(), (int) (parameter->maximum - parameter->minimum) + 1)
            << parameter->name;
    }
}
