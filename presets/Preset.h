#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// How the manager reads a preset when it is loaded.
namespace PresetKind
{
    enum : int
    {
        UserFile = 1,     // a file in the user's folders; the only kind that may be overwritten or deleted
        Default = 2,      // "DEFAULT": every parameter at its default
        ArchiveEntry = 3  // an entry of the factory archive, read in place
    };
}

// The kind of a directory; also the first key of the directory list's order.
namespace PresetDirectoryType
{
    enum : int
    {
        All = 0,
        User = 1,
        Favourites = 2,
        Pack = 3
    };
}

// What the browser's pack view shows about a directory.
struct PresetPackInfo
{
    int type = PresetDirectoryType::Pack;
    juce::String packName;
    juce::String packDescription;
    juce::URL webUrl;
    bool isMakerPack = false;
};

// The owner of pack directories made from the factory archive.
class PresetDirectoryDelegate
{
public:
    virtual ~PresetDirectoryDelegate() = default;
};

class PresetDirectory;

// The common part of the library's records. Every field is public: the browser and the
// header read them directly.
class PresetObject
{
public:
    explicit PresetObject (juce::String name);
    virtual ~PresetObject() = default;

    PresetObject (const PresetObject&) = delete;
    PresetObject& operator= (const PresetObject&) = delete;

    juce::String name;
    int isDirectory = 0;
    juce::File file; // user presets only
};

// One preset. It lists itself in its directory's `presets` while it lives, so the directory
// must outlive it.
class Preset : public PresetObject
{
public:
    // `tags` follow "ALL"; the kind starts as Default and is set by the maker.
    Preset (juce::String name, PresetDirectory* directory, std::vector<juce::String> tags,
            std::vector<juce::String> categories);
    Preset (juce::File file, juce::String name, PresetDirectory* directory, std::vector<juce::String> tags,
            std::vector<juce::String> categories);
    ~Preset() override;

    // true appends one "FAVOURITES" tag per call; false removes them all.
    void setFavourite (bool favourite);

    int kind = PresetKind::Default;
    PresetDirectory* directory = nullptr;
    bool isFavourite = false;
    std::vector<juce::String> tags;
    std::vector<juce::String> categories;
    int archiveIndex = -1;
};

// A user preset in the USER directory, tagged ["ALL", "USER"].
std::unique_ptr<Preset> createUserPreset (juce::File file, juce::String name, PresetDirectory* userDirectory,
                                          std::vector<juce::String> categories);

// One entry of the browser's directory list: ALL, USER, FAVOURITES or a factory pack.
class PresetDirectory : public PresetObject
{
public:
    // Types All, User and Favourites take their fixed names whatever `name` says.
    PresetDirectory (int type, juce::String name);

    // The directory's picture, decoded on first use from the source set for it: a host creates
    // instances far more often than anyone looks at a pack. Null when there is no picture or
    // its data is not an image. Message thread only.
    const juce::Image& getImage() const;
    void setImageSource (std::function<juce::Image()> decode);
    // A picture already decoded.
    void setImage (juce::Image picture);

    PresetDirectoryDelegate* delegate = nullptr;
    PresetPackInfo packInfo;
    std::vector<Preset*> presets; // not owned: the presets registered here

private:
    mutable std::function<juce::Image()> imageSource;
    mutable juce::Image image;
};

// The preset list's order: DEFAULT first, then by name (code points, case-sensitive).
bool comparePresets (const Preset* a, const Preset* b);

// The directory list's order: by type, maker packs before other packs, then by name.
bool comparePresetDirectories (const PresetDirectory* a, const PresetDirectory* b);
