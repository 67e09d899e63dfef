/*
 * Checks that splitMultibandDescriptors spreads a flat descriptor list over three bands.
 * Descriptors creates and owns a given number of decibel parameters named P0, P1 and so on, and
 * exposes raw pointers to them in list. describe prints a band's four slots, with - for an empty
 * one, and adds four when the band holds all four. The table shows that exactly twelve descriptors
 * give four per band, while other counts of six or more use only the first six as threshold pairs.
 * Shorter lists fill pairs in order and leave the rest empty.
 */
#include "gui/extra/MultibandDescriptors.h"

#include "engine/parameters/ParameterList.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Named descriptors "P0", "P1", ...
    struct Descriptors
    {
        explicit Descriptors (int count)
        {
            for (int i = 0; i < count; ++i)
            {
                owned.push_back (std::make_unique<Parameter> (i, ("P" + juce::String (i)).toStdString(), makeNumericRange (-60.0f, 0.0f, ParameterKind::Decibels), 0.0f, 0));
                list.push_back (owned.back().get());
            }
        }
        // owned keeps the parameters alive while list's pointers are in use.
        std::vector<std::unique_ptr<Parameter>> owned;
        std::vector<Parameter*> list;
    };

    std::string nameOf (const Parameter* p) { return p != nullptr ? p->name : "-"; }

    std::string describe (const MultibandBandDescriptors& band)
    {
        return nameOf (band.lowerThreshold) + " " + nameOf (band.upperThreshold) + " " + nameOf (band.lowerRatio) + " "
               + nameOf (band.upperRatio) + (band.fourParameters ? " four" : "");
    }
}

TEST (MultibandDescriptors, SplitIntoThreeBands)
{
    struct Case
    {
        int count;
        std::array<std::string, 3> bands;
    };
    for (const auto& c : { Case { 12, { "P0 P1 P2 P3 four", "P4 P5 P6 P7 four", "P8 P9 P10 P11 four" } },
                           Case { 6, { "P0 P1 - -", "P2 P3 - -", "P4 P5 - -" } },
                           Case { 7, { "P0 P1 - -", "P2 P3 - -", "P4 P5 - -" } },
                           Case { 13, { "P0 P1 - -", "P2 P3 - -", "P4 P5 - -" } },
                           Case { 3, { "P0 P1 - -", "P2 - - -", "- - - -" } },
                           Case { 0, { "- - - -", "- - - -", "- - - -" } } })
    {
        Descriptors descriptors (c.count);
        const auto bands = splitMultibandDescriptors (descriptors.list);
        for (size_t b = 0; b < 3; ++b)
            EXPECT_EQ (describe (bands[b]), c.bands[b]) << c.count << " descriptors, band " << b;
    }
}
