#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

// What the preset list needs to know of each factory preset (its pack, its name and its
// categories), read from the manifest the factory generator writes beside the archive. With it
// the library is listed without inflating and parsing every preset of the archive.
//
// The manifest's lines are tab-separated; only the preset records count here:
// "preset", pack name, preset name (both upper case), the file's hand, categories joined by ",".
class FactoryCatalogue
{
public:
    FactoryCatalogue() = default;
    explicit FactoryCatalogue (const juce::String& manifest);

    // The categories listed for a preset of a pack; null when the catalogue has no such preset.
    const std::vector<juce::String>* findCategories (const juce::String& pack, const juce::String& preset) const;

    bool isEmpty() const noexcept { return categories.empty(); }

private:
    std::map<std::pair<juce::String, juce::String>, std::vector<juce::String>> categories;
};
