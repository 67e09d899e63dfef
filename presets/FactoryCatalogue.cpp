/*
 * Builds a map from each (pack, preset) pair to its categories, one manifest line at a time;
 * findCategories only looks a pair up in it.
 */
#include "presets/FactoryCatalogue.h"

FactoryCatalogue::FactoryCatalogue (const juce::String& manifest)
{
    juce::StringArray lines;
    lines.addLines (manifest);

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        if (fields.size() < 4 || fields[0] != "preset")
            continue;

        std::vector<juce::String> presetCategories;
        // A record of only four fields reads fields[4] as an empty string, giving an empty list; a
        // later record for the same pair replaces an earlier one.
        for (const auto& category : juce::StringArray::fromTokens (fields[4], ",", ""))
            if (category.isNotEmpty())
                presetCategories.push_back (category);
        categories[{ fields[1], fields[2] }] = std::move (presetCategories);
    }
}

const std::vector<juce::String>* FactoryCatalogue::findCategories (const juce::String& pack, const juce::String& preset) const
{
    const auto found = categories.find ({ pack, preset });
    return found != categories.end() ? &found->second : nullptr;
}
