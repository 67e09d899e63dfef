/*
 * Describes the 23 sections of the instrument, page by page, as columns of items. Each item's
 * height, gap and width are given in units that LayoutArithmetic::placeItems scales to pixels.
 * Small builders fill in the description fields and defaults, and one function per page appends
 * that page's sections from left to right. makeSections calls these in page order, and makePages
 * numbers the sections consecutively, so the order here and the width lists there must stay in
 * step.
 */
#include "gui/editor/design/IlvexLayout.h"

#include "engine/core/FmParameterIds.h"

namespace
{
    namespace P = FmParameterId;

    namespace Colours
    {
        const juce::Colour green { 0xff54bd61 };
        const juce::Colour orange { 0xffffa600 };
        const juce::Colour red { 0xffff6759 };
        const juce::Colour yellow { 0xffffcc00 };
        const juce::Colour blue { 0xff00b8f8 };
        const juce::Colour light { 0xffeee2df };
    }

    SectionDescription section (std::string name, juce::Colour colour, std::vector<SectionColumn> columns)
    {
        SectionDescription description;
        description.name = std::move (name);
        description.colour = colour;
        description.columns = std::move (columns);
        return description;
    }

    // The weight sets the column's share of the section's width against the sum of all its
    // columns' weights: weights 1, 3, 1 give the middle column 3/5.
    SectionColumn column (std::vector<SectionItem> items, float widthWeight = 1.0f)
    {
        return { std::move (items), widthWeight };
    }

    // The gap is added above the item inside its column. The width fraction multiplies the
    // column's width, so a fraction above 1 reaches over the columns to its right.
    SectionItem tall (int id, float heightUnits, float gapUnits = 0.0f, float widthFraction = 1.0f)
    {
        return { id, {}, heightUnits, gapUnits, widthFraction };
    }

    // An item whose place another container takes while a switch rule shows it.
    SectionItem withAlternate (int id, int alternateId, float gapUnits = 0.0f)
    {
        // The item is one unit tall, and its gap goes above it just as with tall.
        return { id, { alternateId }, 1.0f, gapUnits };
    }

    void addGeneralPage (std::vector<SectionDescription>& s)
    {
        s.push_back (section ("OUTPUT", Colours::green, { column ({ tall (P::Peak, 2.0f), P::Volume }) }));
        s.push_back (section ("VOICES", Colours::orange,
                              { column ({ P::PolyMode, P::PitchBend, P::Glide }),
                                column ({ P::Retrigger, P::VibratoSpeed, P::VibratoAmount }) }));
        s.push_back (section ("VELOCITY", Colours::red,
                              { column ({ P::VelocityFiltersLevel, P::VelocityModEnvLevel }) }));
        // Read by rows: mod wheel, slide, pressure.
        s.push_back (section ("MODULATION", Colours::yellow,
                              { column ({ P::ModWheelDestination1, P::SlideDestination1, P::PressureDestination1 }),
                                column ({ P::ModWheelAmount1, P::SlideAmount1, P::PressureAmount1 }),
                                column ({ P::ModWheelDestination2, P::SlideDestination2, P::PressureDestination2 }),
                                column ({ P::ModWheelAmount2, P::SlideAmount2, P::PressureAmount2 }) }));
        // The free and sync rates share one place, picked by the arpeggiator sync-mode switch
        // rule. The play mode takes three units in its own column.
        s.push_back (section ("ARPEGGIATOR", Colours::blue,
                              { column ({ P::ArpeggiatorState, P::ArpeggiatorSyncMode,
                                          withAlternate (P::ArpeggiatorFreeRate, P::ArpeggiatorSyncRate) }),
                                column ({ tall (P::ArpeggiatorPlayMode, 3.0f) }),
                                column ({ P::ArpeggiatorOctaveRange, P::ArpeggiatorGate, P::ArpeggiatorRepeat }) }));
    }

    // The envelope spans the three columns; the two columns beside the mode and the ratio
    // controls start below it.
    SectionDescription operatorSection (int op, juce::Colour colour)
    {
        // Ids are offset by the same per-operator stride the operator switch rules use, so op 0
        // gives operator 1's ids unchanged.
        const int offset = op * (P::Operator2Mode - P::Operator1Mode);
        // The envelope's width fraction 3 in a weight-1 column covers all three columns. The gaps
        // of 2 before the fine control and the volume equal the envelope's two units of height, so
        // those columns start below it.
        return section ("OPERATOR " + std::to_string (op + 1), colour,
                        { column ({ tall (P::Operator1AmpAttack + offset, 2.0f, 0.0f, 3.0f), P::Operator1Mode + offset,
                                    withAlternate (P::Operator1Coarse + offset, P::Operator1FixedFrequency + offset) }),
                          column ({ withAlternate (P::Operator1Fine + offset, P::Operator1Multiplier + offset, 2.0f),
                                    P::Operator1Velocity + offset }),
                          column ({ tall (P::Operator1Volume + offset, 2.0f, 2.0f) }) });
    }

    // The algorithm display spans both columns with width fraction 2 and one unit of height. The
    // time ratio's gap of 1 starts the second column under it.
    void addFmPage (std::vector<SectionDescription>& s)
    {
        // The global fine tune has no place: both columns are full, and another row or
        // column would resize every other control of the section.
        s.push_back (section ("FM", Colours::light,
                              { column ({ tall (P::Algorithm, 1.0f, 0.0f, 2.0f), P::Feedback, P::Octave }),
                                column ({ tall (P::TimeRatio, 1.0f, 1.0f), P::Tune }) }));
        s.push_back (operatorSection (0, Colours::orange));
        s.push_back (operatorSection (1, Colours::green));
        s.push_back (operatorSection (2, Colours::blue));
        s.push_back (operatorSection (3, Colours::red));
    }

    void addFilterPage (std::vector<SectionDescription>& s)
    {
        // Every column adds up to 6 units: three items of 2 in the first, 1.2 + 2.8 + 2 in the
        // second, and a gap of 4 plus 2 in the last three. The algorithm and view have width
        // fraction 4 in the second of five weight-1 columns, so they cover columns two to five for
        // 4 units; hence those gaps of 4.
        s.push_back (section ("WAVESHAPER", Colours::red,
                              { column ({ tall (P::WaveshaperState, 2.0f), tall (P::Drive, 2.0f),
                                          tall (P::WaveshaperBlend, 2.0f) }),
                                column ({ tall (P::WaveshaperAlgorithm, 1.2f, 0.0f, 4.0f),
                                          tall (P::WaveshaperView, 2.8f, 0.0f, 4.0f), tall (P::WaveshaperOffset, 2.0f) }),
                                column ({ tall (P::WaveshaperDepth, 2.0f, 4.0f) }),
                                column ({ tall (P::WaveshaperPeriod, 2.0f, 4.0f) }),
                                column ({ tall (P::WaveshaperStrength, 2.0f, 4.0f) }) }));
        // Three items of a third of 5 fill the same 5 units as the last column's gap of 4 plus its
        // one-unit switch.
        constexpr float third = 5.0f / 3.0f;
        // The middle column has weight 3 of 5. The cutoff's width fraction 4/3 makes it 4 column
        // units wide, so for its 4 units of height it also covers the last column, above the
        // double-filter switch.
        s.push_back (section ("FILTER", Colours::blue,
                              { column ({ tall (P::FilterState, third), tall (P::FilterKeyboard, third),
                                          tall (P::FilterEnvelope, third) }),
                                column ({ tall (P::FilterCutoff, 4.0f, 0.0f, 4.0f / 3.0f), P::FilterType }, 3.0f),
                                column ({ tall (P::DoubleFilter, 1.0f, 4.0f) }) }));
        s.push_back (section ("FILTER ENVELOPE", Colours::orange, { column ({ P::FilterAttack }) }));
    }

    SectionDescription lfoSection (int lfo, juce::Colour colour)
    {
        // LFO ids step by LFO 2's offset from LFO 1, measured on the sync-mode ids; lfo 1 adds one
        // stride to each LFO 1 id.
        const int offset = lfo * (P::Lfo2SyncMode - P::Lfo1SyncMode);
        return section ("LFO " + std::to_string (lfo + 1), colour,
                        { column ({ tall (P::Lfo1Meter + offset, 3.0f) }),
                          column ({ tall (P::Lfo1Waveform + offset, 2.0f), P::Lfo1SyncOffset + offset }, 3.0f),
                          column ({ P::Lfo1SyncMode + offset, P::Lfo1Destination1 + offset,
                                    P::Lfo1Destination2 + offset },
                                  3.0f),
                          column ({ withAlternate (P::Lfo1FreeRate + offset, P::Lfo1SyncRate + offset),
                                    P::Lfo1Amount1 + offset, P::Lfo1Amount2 + offset },
                                  3.0f) });
    }

    void addModulationPage (std::vector<SectionDescription>& s)
    {
        s.push_back (lfoSection (0, Colours::green));
        s.push_back (lfoSection (1, Colours::blue));
        // The attack item's width fraction 4 spans all four weight-1 columns for two units. The
        // gap of 2 in each other column starts its item below it.
        s.push_back (section ("ASSIGNBLE EG", Colours::orange,
                              { column ({ tall (P::EnvelopeAttack, 2.0f, 0.0f, 4.0f), P::EnvelopeDestination1 }),
                                column ({ tall (P::EnvelopeAmount1, 1.0f, 2.0f) }),
                                column ({ tall (P::EnvelopeDestination2, 1.0f, 2.0f) }),
                                column ({ tall (P::EnvelopeAmount2, 1.0f, 2.0f) }) }));
    }

    void addMotionPage (std::vector<SectionDescription>& s)
    {
        // The trigger-for-steps and steps-per-beat controls share one place, picked by the
        // sequencer-mode switch rule.
        s.push_back (section ("", Colours::blue.brighter (0.2f),
                              { column ({ P::MotionSeqState, P::MotionSeqMode,
                                          withAlternate (P::MotionSeqTrigForSteps, P::MotionSeqStepsPerBeat) }),
                                column ({ P::MotionSeqArpReset, P::MotionSeqDispatch, P::MotionSeqGridSnap }) }));
        s.push_back (section ("MOTION SEQUENCER", Colours::blue, { column ({ P::MotionSeqStep01 }) }));
        s.push_back (section ("", Colours::blue.darker (0.2f),
                              { column ({ P::MotionSeqLength, P::MotionSeqDestination1, P::MotionSeqDestination2 }),
                                column ({ P::MotionSeqRandomness, P::MotionSeqAmount1, P::MotionSeqAmount2 }) }));
    }

    void addEffectsPage (std::vector<SectionDescription>& s)
    {
        s.push_back (section ("CHORUS", Colours::green,
                              { column ({ P::ChorusState, P::ChorusTime, P::ChorusRate }),
                                column ({ P::ChorusDepth, P::ChorusFeedback, P::ChorusMix }) }));
        s.push_back (section ("TREMOLO", Colours::orange,
                              { column ({ P::TremoloState, P::TremoloRate, P::TremoloAmount }) }));
        // The free and sync delay times share one place, picked by the delay sync-mode switch
        // rule. The stereo width sits under the ping-pong switch that its dim rule tests.
        s.push_back (section ("DELAY", Colours::yellow,
                              { column ({ P::DelayState, P::DelayPingPong, P::DelayStereo }),
                                column ({ P::DelaySyncMode, P::DelayLowPass, P::DelayHighPass }),
                                column ({ withAlternate (P::DelayFreeTime, P::DelaySyncTime), P::DelayFeedback,
                                          P::DelayMix }) }));
        s.push_back (section ("REVERB", Colours::blue,
                              { column ({ P::ReverbState, P::ReverbLowCut, P::ReverbPreDelay }),
                                column ({ P::ReverbLength, P::ReverbColor, P::ReverbMix }) }));
    }
}

namespace IlvexLayout
{
    std::vector<SectionDescription> makeSections()
    {
        std::vector<SectionDescription> sections;
        // The call order fixes the section indices: general 0–4, FM 5–9, filter 10–12, modulation
        // 13–15, motion 16–18 and effects 19–22.
        addGeneralPage (sections);
        addFmPage (sections);
        addFilterPage (sections);
        addModulationPage (sections);
        addMotionPage (sections);
        addEffectsPage (sections);
        return sections;
    }

    // Each width list's length is the number of sections its page takes. The lengths 5, 5, 3, 3, 3
    // and 4 must add up to the 23 sections, or every later page lands on the wrong sections.
    std::vector<PageDescription> makePages()
    {
        // Each page lists its sections in the order makeSections builds them.
        const std::vector<std::pair<std::string, std::vector<float>>> pages {
            { "GENERAL", { 1, 2, 1, 4, 3 } }, { "FM", { 2, 3, 3, 3, 3 } },  { "FILTER / DRIVE", { 5, 5, 4 } },
            { "MODULATION", { 10, 10, 12 } }, { "MOTION", { 2, 6, 2 } },    { "FXs", { 2, 1, 3, 2 } },
        };

        std::vector<PageDescription> descriptions;
        // Runs on across pages rather than restarting, so the FM page's first section gets index
        // 5.
        int sectionIndex = 0;
        for (const auto& [name, widths] : pages)
        {
            PageDescription page { name, {} };
            for (const float widthUnits : widths)
                page.sections.push_back ({ sectionIndex++, widthUnits });
            descriptions.push_back (std::move (page));
        }
        return descriptions;
    }
}
