/*
 * Presets and directories keep each other in step: a preset adds itself to its directory's list
 * when built and removes itself when destroyed, while a directory decodes its picture once, on
 * first use, from a stored source.
 */
#include "presets/Preset.h"

#include <algorithm>

namespace
{
    const juce::String favouritesTag ("FAVOURITES");
}

PresetObject::PresetObject (juce::String nameToUse) : name (std::move (nameToUse))
{
}

Preset::Preset (juce::String nameToUse, PresetDirectory* directoryToUse, std::vector<juce::String> tagsToUse,
                std::vector<juce::String> categoriesToUse)
    : PresetObject (std::move (nameToUse)),
      directory (directoryToUse),
      categories (std::move (categoriesToUse))
{
    // One extra slot for the leading "ALL" tag.
    tags.reserve (tagsToUse.size() + 1);
    tags.push_back ("ALL");
    for (auto& tag : tagsToUse)
        tags.push_back (std::move (tag));

    jassert (directory != nullptr);
    if (directory != nullptr)
        directory->presets.push_back (this);
}

Preset::Preset (juce::File fileToUse, juce::String nameToUse, PresetDirectory* directoryToUse,
                std::vector<juce::String> tagsToUse, std::vector<juce::String> categoriesToUse)
    : Preset (std::move (nameToUse), directoryToUse, std::move (tagsToUse), std::move (categoriesToUse))
{
    file = std::move (fileToUse);
}

Preset::~Preset()
{
    // A preset built with a null directory was never registered, so there is nothing to remove.
    if (directory != nullptr)
        std::erase (directory->presets, this);
}

void Preset::setFavourite (bool favourite)
{
    isFavourite = favourite;
    if (favourite)
        tags.push_back (favouritesTag);
    else
        std::erase (tags, favouritesTag);
}

std::unique_ptr<Preset> createUserPreset (juce::File file, juce::String name, PresetDirectory* userDirectory,
                                          std::vector<juce::String> categories)
{
    auto preset = std::make_unique<Preset> (std::move (file), std::move (name), userDirectory,
                                            std::vector<juce::String> { "USER" }, std::move (categories));
    preset->kind = PresetKind::UserFile;
    return preset;
}

PresetDirectory::PresetDirectory (int type, juce::String nameToUse) : PresetObject (std::move (nameToUse))
{
    isDirectory = 1;
    packInfo.type = type;

    // The three fixed types overwrite the given name; a Pack keeps the name it was given.
    switch (type)
    {
        case PresetDirectoryType::All:        name = "ALL"; break;
        case PresetDirectoryType::User:       name = "USER"; break;
        case PresetDirectoryType::Favourites: name = "FAVOURITES"; break;
        default: break;
    }
}

const juce::Image& PresetDirectory::getImage() const
{
    // The source runs once: it is dropped after decoding, so a failed decode keeps the null image
    // instead of trying again.
    if (imageSource != nullptr)
    {
        image = imageSource();
        imageSource = nullptr;
    }
    return image;
}

void PresetDirectory::setImageSource (std::function<juce::Image()> decode)
{
    imageSource = std::move (decode);
    // Drops any earlier picture, so the next getImage decodes from the new source.
    image = {};
}

void PresetDirectory::setImage (juce::Image picture)
{
    imageSource = nullptr;
    image = std::move (picture);
}

bool comparePresets (const Preset* a, const Preset* b)
{
    const bool aIsDefault = a->kind == PresetKind::Default;
    const bool bIsDefault = b->kind == PresetKind::Default;
    // A default preset sorts before any other; for two defaults or two others, the name decides.
    if (aIsDefault != bIsDefault)
        return aIsDefault;
    return a->name.compare (b->name) < 0;
}

bool comparePresetDirectories (const PresetDirectory* a, const PresetDirectory* b)
{
    // Types order ALL (0), USER (1), FAVOURITES (2), then packs (3); among packs, maker packs come
    // first.
    if (a->packInfo.type != b->packInfo.type)
        return a->packInfo.type < b->packInfo.type;
    if (a->packInfo.isMakerPack != b->packInfo.isMakerPack)
        return a->packInfo.isMakerPack;
    return a->name.compare (b->name) < 0;
}
