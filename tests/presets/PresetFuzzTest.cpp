/*
 * Checks that the preset reader survives damaged files. It writes one preset with every value set
 * to 0.37, damages that text 3000 times with a seeded generator, and parses each result over the
 * defaults. Each parse must keep one child per parameter, name a known host parameter, and hold a
 * finite value inside that parameter's range. Reading categories from the same document must also
 * return.
 */
#include "tests/presets/PresetTestSupport.h"

#include "engine/parameters/FmParameterList.h"
#include "presets/PresetParser.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Damages a text the way transfers and hand edits do: flipped, dropped, doubled and
    // inserted characters, and cut-off endings.
    juce::String mutate (const juce::String& text, std::mt19937& rng)
    {
        std::string bytes = text.toStdString();
        // Each text gets one to eight edits. The loop stops once the bytes are empty, because the
        // next pick takes a remainder by the size.
        const int edits = 1 + (int) (rng() % 8);
        for (int e = 0; e < edits && ! bytes.empty(); ++e)
        {
            const auto at = (std::size_t) (rng() % bytes.size());
            switch (rng() % 5)
            {
                // Any byte value may land here, so the text handed to the parser need not be valid
                // UTF-8.
                case 0: bytes[at] = (char) (rng() % 256); break;
                case 1: bytes.erase (at, 1 + rng() % 16); break;
                case 2: bytes.insert (at, bytes.substr (at, 1 + rng() % 32)); break;
                // Inserts one character drawn from markup and number punctuation, so damage often
                // falls on tags, entities and numeric text.
                case 3: bytes.insert (at, 1, "<>&;!\"'/=?-0123456789.eE"[rng() % 25]); break;
                // Cuts the text at the chosen point, as an interrupted transfer would.
                default: bytes.resize (at); break;
            }
        }
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }
}

TEST (PresetParserFuzz, DamagedFilesNeverCrashAndNeverLetABadValueThrough)
{
    FmParameterList parameters;
    PresetParser parser;
    const auto defaults = makeDefaultState (parameters);

    auto state = defaults.createCopy();
    for (auto child : state)
        child.setProperty ("value", 0.37, nullptr);
    const auto original = juce::String::fromUTF8 (
        (const char*) PresetParser::toFileBytes (*parser.writePreset (state, &parameters, { "keys", "pads" })).getData());

    // With a fixed seed every round repeats exactly, and the round number streamed into each
    // assertion finds the failing one.
    std::mt19937 rng (2024);
    for (int round = 0; round < 3000; ++round)
    {
        const auto text = mutate (original, rng);
        auto document = PresetParser::createDocument (text);
        const auto parsed = parser.parsePreset (defaults, document.get(), &parameters);
        ASSERT_EQ (parsed.getNumChildren(), defaults.getNumChildren()) << round;
        for (const auto& child : parsed)
        {
            // The range checks below use the parameter the child's id names, so an unknown id
            // fails first.
            const auto* p = parameters.findHostParameter (child.getProperty ("id").toString().toStdString());
            ASSERT_NE (p, nullptr);
            const double value = child.getProperty ("value");
            ASSERT_TRUE (std::isfinite (value)) << round;
            ASSERT_GE (value, p->minimum) << round << " " << p->name;
            ASSERT_LE (value, p->maximum) << round << " " << p->name;
        }
        (void) PresetParser::readCategories (document.get());
    }
}
