/*
 * Builds each modulation source's destination list from one shared table. A source's list is the
 * leading run of rows whose firstSource is at or below the source number, so later sources see
 * longer lists with the same names at the same indices. getModulationDestinations builds all five
 * lists once into a static array and hands out read-only references to it. The two name helpers
 * separate the four voice-buffer destinations from those that name a parameter.
 */
#include "engine/parameters/ModulationDestinations.h"

#include <array>
#include <cstddef>

namespace
{
    // One destination as written in the table; its fields are copied into a ModulationDestination
    // entry, and the routing fields are left at their defaults.
    struct DestinationRow
    {
        const char* name;
        float depth;
        float minimum;
        float maximum;
        bool centred;
        // Rows must be ordered by non-decreasing firstSource. buildModulationDestinations stops at
        // the first row above the requested source, so an out-of-order row would hide every row
        // after it.
        int firstSource;   // the lowest-numbered source whose list holds the row
    };

    // In list order, so a row's index is the same in every list that holds it; the rows that
    // only later sources offer come last.
    constexpr DestinationRow destinationRows[] = {
        { "None", 0.0f, 0.0f, 1.0f, false, 0 },
        { "Pitch", 0.12f, 0.0f, 1000.0f, false, 0 },
        { "VibratoAmount", 0.005f, 0.0f, 1.0f, false, 0 },
        { "Feedback", 1.0f, 0.0f, 1.0f, false, 0 },
        { "Algorithm", 1.0f, 0.0f, 1.0f, false, 0 },
        { "Volume", 0.01f, 0.0f, 2.0f, true, 0 },
        { "Pan", 0.01f, -1.0f, 1.0f, true, 0 },
        { "Operator1Coarse", 0.6f, 0.0f, 1.0f, false, 0 },
        { "Operator1Fine", 0.5f, 0.0f, 1.0f, false, 0 },
        { "Operator1FixedFrequency", 5.0f, 0.0f, 1.0f, false, 0 },
        { "Operator1Multiplier", 0.005f, 0.0f, 1.0f, false, 0 },
        { "Operator1Volume", 0.01f, 0.0f, 1.0f, false, 0 },
        { "Operator2Coarse", 0.6f, 0.0f, 1.0f, false, 0 },
        { "Operator2Fine", 0.5f, 0.0f, 1.0f, false, 0 },
        { "Operator2FixedFrequency", 5.0f, 0.0f, 1.0f, false, 0 },
        { "Operator2Multiplier", 0.005f, 0.0f, 1.0f, false, 0 },
        { "Operator2Volume", 0.01f, 0.0f, 1.0f, false, 0 },
        { "Operator3Coarse", 0.6f, 0.0f, 1.0f, false, 0 },
        { "Operator3Fine", 0.5f, 0.0f, 1.0f, false, 0 },
        { "Operator3FixedFrequency", 5.0f, 0.0f, 1.0f, false, 0 },
        { "Operator3Multiplier", 0.005f, 0.0f, 1.0f, false, 0 },
        { "Operator3Volume", 0.01f, 0.0f, 1.0f, false, 0 },
        { "Operator4Coarse", 0.6f, 0.0f, 1.0f, false, 0 },
        { "Operator4Fine", 0.5f, 0.0f, 1.0f, false, 0 },
        { "Operator4FixedFrequency", 5.0f, 0.0f, 1.0f, false, 0 },
        { "Operator4Multiplier", 0.005f, 0.0f, 1.0f, false, 0 },
        { "Operator4Volume", 0.01f, 0.0f, 1.0f, false, 0 },
        { "Drive", 1.0f, 0.0f, 1.0f, false, 0 },
        { "WaveshaperBlend", 1.0f, 0.0f, 1.0f, false, 0 },
        { "WaveshaperOffset", 1.0f, 0.0f, 1.0f, false, 0 },
        { "WaveshaperDepth", 1.0f, 0.0f, 1.0f, false, 0 },
        { "WaveshaperPeriod", 1.0f, 0.0f, 1.0f, false, 0 },
        { "WaveshaperStrength", 1.0f, 0.0f, 1.0f, false, 0 },
        { "FilterCutoff", 1.0f, 0.0f, 1.0f, false, 0 },
        { "FilterResonance", 1.0f, 0.0f, 1.0f, false, 0 },
        { "Lfo2FreeRate", 1.0f, 0.0f, 1.0f, false, ModulationSource::lfo1 },
        { "Lfo2Amount1", 1.0f, 0.0f, 1.0f, false, ModulationSource::lfo1 },
        { "Lfo2Amount2", 1.0f, 0.0f, 1.0f, false, ModulationSource::lfo1 },
        { "Lfo1FreeRate", 1.0f, 0.0f, 1.0f, false, ModulationSource::envelope },
        { "Lfo1Amount1", 1.0f, 0.0f, 1.0f, false, ModulationSource::envelope },
        { "Lfo1Amount2", 1.0f, 0.0f, 1.0f, false, ModulationSource::envelope },
        { "EnvelopeAmount1", 1.0f, 0.0f, 1.0f, false, ModulationSource::motionSequencer },
        { "EnvelopeAmount2", 1.0f, 0.0f, 1.0f, false, ModulationSource::motionSequencer },
        { "TimeRatio", 1.0f, 0.0f, 1.0f, false, ModulationSource::motionSequencer },
        { "MotionSeqAmount1", 1.0f, 0.0f, 1.0f, false, ModulationSource::midiControls },
        { "MotionSeqAmount2", 1.0f, 0.0f, 1.0f, false, ModulationSource::midiControls },
    };

    // Compared by exact, case-sensitive string match in isVoiceBufferDestination.
    constexpr const char* voiceBufferDestinations[] = { "None", "Pitch", "Volume", "Pan" };
}

// Walks destinationRows in order. E.g. for source lfo1 (1), the 35 rows with firstSource 0 and the
// three Lfo2 rows are taken, and the walk stops at "Lfo1FreeRate", whose firstSource is envelope
// (2), giving 38 entries. Sizes run 35, 38, 41, 44 and 46 for sources 0 to 4. A source below 0
// yields an empty list, and one above 4 yields all 46.
ModulationDestinationList buildModulationDestinations (int source)
{
    ModulationDestinationList list;
    // Equals the struct's default, so the list's pitch depth matches the "Pitch" row's depth of
    // 0.12.
    list.pitchDepth = 0.12f;

    for (const auto& row : destinationRows)
    {
        // A break rather than a continue, relying on the table's firstSource ordering.
        if (row.firstSource > source)
            break;

        // voice, buffers, parameter and the curve fields keep their defaults here; the list's
        // owner fills them.
        ModulationDestination entry;
        entry.name = row.name;
        entry.depth = row.depth;
        entry.minimum = row.minimum;
        entry.maximum = row.maximum;
        entry.centred = row.centred;
        list.entries.push_back (std::move (entry));
    }

    return list;
}

// The static lists are copied by callers that bind routing, so callers never write into them.
const ModulationDestinationList& getModulationDestinations (int source)
{
    // A function-local static: its first fill is safe when two instances are built at once.
    static const auto lists = []
    {
        std::array<ModulationDestinationList, ModulationSource::count> built;
        for (int s = 0; s < ModulationSource::count; ++s)
            built[(std::size_t) s] = buildModulationDestinations (s);
        return built;
    }();

    // at() range-checks the index; a negative source becomes a huge size_t and so also throws
    // std::out_of_range.
    return lists.at ((std::size_t) source);
}

// Linear scan of four names; any other name, including an empty string, returns false.
bool isVoiceBufferDestination (const std::string& destinationName)
{
    for (const auto* name : voiceBufferDestinations)
        if (destinationName == name)
            return true;
    return false;
}

std::string destinationParameterName (const std::string& destinationName)
{
    // "Volume" maps to an empty string, so the master Volume parameter of the same name is never
    // targeted through a destination.
    return isVoiceBufferDestination (destinationName) ? std::string() : destinationName;
}
