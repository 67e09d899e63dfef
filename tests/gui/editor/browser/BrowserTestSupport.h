/*
 * Shared data for the browser tests. BrowserRecords builds and owns the directories and presets
 * and hands out raw pointers by fixed index: directories All, User, Favourites and the "KEYS" pack
 * at 0 to 3, and presets GRAND, MINE and TINES at 0 to 2. RecordingBrowserDelegate turns each
 * PresetBrowserDelegate call into one line of text, so a test can compare the whole call sequence.
 * tenCategories supplies the instrument's category list.
 */
#pragma once

#include "gui/editor/browser/PresetBrowser.h"

#include <memory>
#include <vector>

// A small library of records the browser reads: the three fixed directories, one pack and a
// few presets, owned here as the preset manager owns them.
struct BrowserRecords
{
    BrowserRecords()
    {
        // The fixed directories have empty names. Their push order sets the indexes that all(),
        // user(), favourites() and pack() read.
        for (int type : { PresetDirectoryType::All, PresetDirectoryType::User, PresetDirectoryType::Favourites })
            directories.push_back (std::make_unique<PresetDirectory> (type, juce::String()));
        directories.push_back (std::make_unique<PresetDirectory> (PresetDirectoryType::Pack, "KEYS"));

        // The order of these calls sets the indexes preset (i) returns.
        addPreset ("GRAND", pack(), { "keys" }, PresetKind::ArchiveEntry);
        addPreset ("MINE", user(), { "bass", "lead" }, PresetKind::UserFile);
        addPreset ("TINES", pack(), { "keys", "pads" }, PresetKind::ArchiveEntry);
    }

    ~BrowserRecords()
    {
        presets.clear(); // they leave their directories first
    }

    Preset* addPreset (juce::String name, PresetDirectory* directory, std::vector<juce::String> categories, int kind)
    {
        // The kind is set after construction, so each preset's kind is whatever the caller passes.
        presets.push_back (std::make_unique<Preset> (name, directory, std::vector<juce::String> {}, categories));
        presets.back()->kind = kind;
        return presets.back().get();
    }

    PresetDirectory* all() const { return directories[0].get(); }
    PresetDirectory* user() const { return directories[1].get(); }
    PresetDirectory* favourites() const { return directories[2].get(); }
    PresetDirectory* pack() const { return directories[3].get(); }
    // There is no bounds check; i must be below the number of presets added.
    Preset* preset (int i) const { return presets[(size_t) i].get(); }

    // Returns non-owning pointers in storage order, valid only while these records live.
    std::vector<PresetDirectory*> directoryList() const
    {
        std::vector<PresetDirectory*> list;
        for (auto& d : directories)
            list.push_back (d.get());
        return list;
    }

    std::vector<Preset*> presetList() const
    {
        std::vector<Preset*> list;
        for (auto& p : presets)
            list.push_back (p.get());
        return list;
    }

    std::vector<std::unique_ptr<PresetDirectory>> directories;
    std::vector<std::unique_ptr<Preset>> presets;
};

// Records every delegate call of the browser, in order.
struct RecordingBrowserDelegate : PresetBrowserDelegate
{
    // A null argument is recorded as "null", so a call made with nullptr still shows up.
    void directorySelected (PresetDirectory* d) override { calls.push_back ("directory " + (d != nullptr ? d->name : "null")); }
    void presetSelected (Preset* p) override { calls.push_back ("preset " + (p != nullptr ? p->name : "null")); }
    void saveCurrentPreset() override { calls.push_back ("save"); }
    void savePresetAs (juce::String name, std::vector<juce::String> categories) override
    {
        calls.push_back ("save as " + name + " [" + joined (categories) + "]");
    }
    void deleteCurrentPreset() override { calls.push_back ("delete"); }
    void categoryFilterChanged (std::vector<juce::String> categories) override { calls.push_back ("categories [" + joined (categories) + "]"); }
    void searchTextChanged (juce::String text) override { calls.push_back ("search " + text); }
    void favouritesChanged() override { calls.push_back ("favourites"); }

    // Joins with bare commas, so { "bass", "lead" } gives "bass,lead" and a save reads "save as X
    // [bass,lead]".
    static juce::String joined (const std::vector<juce::String>& list)
    {
        juce::StringArray array;
        for (auto& s : list)
            array.add (s);
        return array.joinIntoString (",");
    }

    std::vector<juce::String> calls;
};

// The instrument's ten categories, in the layout's order.
inline std::vector<juce::String> tenCategories()
{
    return { "Arpeggiator", "Bass", "Drum", "Experimental", "Fxs", "Keys", "Lead", "Mpe", "Pads", "Sequence" };
}
