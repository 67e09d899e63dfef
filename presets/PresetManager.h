#pragma once

#include "presets/FactoryCatalogue.h"
#include "presets/Preset.h"
#include "presets/PresetManagerDelegate.h"
#include "presets/PresetParser.h"
#include "presets/UserFolders.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FmDSPKernel;

// The preset library of one plug-in instance: the directory list (ALL, USER, FAVOURITES and
// the factory packs), every preset (DEFAULT, the factory presets, the user's files), the
// current and selected preset, the browser's filter, loading, saving and deleting, and the
// favourites.
//
// Threads: the records, the lists and the filter belong to the message thread. The flags are
// atomics, since the processor's parameter listener raises isModified and currentPresetChanged
// from the audio thread during host automation. The background scan works on its own copy of
// the files to read and hands its results back through servePendingRequests; it never touches
// a record.
//
// Preset names never leave the user preset folder: a name with a path separator, a drive
// colon, a leading "~", a control character, only dots or only spaces is refused.
//
// Only regular files (after following links) are listed and read: a pipe, socket or device
// named like a preset is skipped, so nothing the user's folders hold can block the instrument.
class PresetManager : public PresetDirectoryDelegate
{
public:
    // `archiveData` stays owned by the caller and must outlive the manager. The user folders
    // live below `documentsFolder`.
    PresetManager (std::string presetExtension, const void* archiveData, std::size_t archiveSize,
                   std::string defaultPresetName, std::unique_ptr<PresetParser> parser,
                   juce::File documentsFolder = getDocumentsFolder());
    ~PresetManager() override;

    // Once, at the end of the processor's construction: builds the library, loads the default
    // preset and starts the background scan. `defaultState` holds every parameter at its default.
    void initialise (FmDSPKernel* kernel, PresetManagerDelegate* delegate, juce::ValueTree defaultState);

    // False for null, for a preset this library does not hold, and for the current preset
    // (which still becomes the selected one).
    virtual bool loadPreset (Preset* preset);
    // The first preset named `name` in upper case; with load false it becomes current and
    // selected without being loaded.
    bool selectPresetByName (juce::String name, bool load);
    std::vector<Preset*> getFilteredPresets() const;

    // Writes the current state as the user preset `name` (an existing file of that name, in
    // any case, is replaced) and hands back the user preset it wrote, which a factory preset
    // of the same name never stands in for. Null, with any old file kept, when the name is
    // refused or the file cannot be written.
    Preset* savePreset (juce::String name, std::vector<juce::String> categories);
    // Deletes a user preset's own file and clears the current and selected preset, raising
    // currentPresetChanged so the shown name follows. False for any other kind and when the
    // file is gone.
    bool deletePreset (Preset* preset);

    void saveFavourites();
    // Lines of "directory/preset"; malformed lines and unknown names are skipped.
    void loadFavourites (juce::String text);
    // Re-reads the user's files. Current and selected user presets are cleared.
    void rebuildUserPresets();

    // Message thread, from the processor's timer: serves needsSort (sort, favourites restored,
    // presetListChanged raised) and takes in the categories the background scan has read.
    void servePendingRequests();

    static bool isValidPresetName (const juce::String& name);
    // Why a name is refused, in words for the user; empty when it is accepted.
    static juce::String presetNameProblem (const juce::String& name);

    // The host restored a state saved with preset `name`: that preset becomes current and
    // selected, without loading, when this library holds it; otherwise none is, since the sound
    // that plays is the restored one. The shown name follows.
    void restoreHostState (const juce::String& name, bool modified);
    // Any thread (host automation reaches it on the audio thread): the sound no longer is the
    // current preset's.
    void markModified() noexcept;

    // Created when missing; empty when they cannot be reached.
    juce::File getUserPresetFolder() const;
    juce::File getUserDataFolder() const;

    std::atomic<bool> isModified { false };
    std::atomic<bool> currentPresetChanged { true };
    std::atomic<bool> presetListChanged { false };
    std::atomic<bool> needsSort { true };
    // The name the host's restored state gave, shown while no preset is current; a load or a
    // delete clears it.
    juce::String presetName;
    PresetDirectory* userDirectory = nullptr;
    // The browser's directory list and every preset (DEFAULT first), in their sorted orders.
    // The manager owns what they point at; the lists change only through its commands.
    const std::vector<PresetDirectory*>& directories = directoryList;
    const std::vector<Preset*>& presets = presetList;
    std::vector<juce::String> categoryFilter;
    juce::String searchText;
    Preset* currentPreset = nullptr;
    // The current preset, when it is one of the user's own files: only those can be
    // overwritten or deleted.
    Preset* currentUserPreset() const noexcept
    {
        return currentPreset != nullptr && currentPreset->kind == PresetKind::UserFile ? currentPreset : nullptr;
    }
    Preset* selectedPreset = nullptr;
    PresetDirectory* selectedDirectory = nullptr; // null stands for ALL
    std::unique_ptr<PresetParser> parser;

    // The USER directory's picture, compiled into the plug-in; set before initialise. The
    // bytes stay owned by the caller.
    void setUserImage (const void* data, std::size_t size) noexcept;

    // The factory presets' categories as the factory generator listed them; set before
    // initialise. A preset the catalogue does not list is read from the archive instead.
    void useFactoryCatalogue (FactoryCatalogue catalogue);

protected:
    virtual void attachKernel (FmDSPKernel*) {}
    virtual void presetLoaded (Preset*, juce::ValueTree) {}
    virtual void presetsBuilt() {}
    virtual void afterInitialise() {}

    // Fills `directories` and `presets` from the factory archive, with addPackDirectory and
    // addArchivePreset; `archive` is open when it runs.
    void readArchive();
    PresetDirectory* addPackDirectory (juce::String name);
    Preset* addArchivePreset (int index, PresetDirectory* pack, juce::String name);
    // The text of one archive entry; empty when there is no such entry or it is too large.
    juce::String readArchiveEntry (int index) const;

    const std::string presetExtension;
    const std::string defaultPresetName;
    const void* const archiveData;
    const std::size_t archiveSize;
    std::unique_ptr<juce::MemoryInputStream> archiveStream;
    std::unique_ptr<juce::ZipFile> archive; // reads archiveStream, so it is declared after it

private:
    PresetDirectory* adopt (std::unique_ptr<PresetDirectory> directory);
    Preset* adopt (std::unique_ptr<Preset> preset);
    // Takes the preset out of the list and deletes it.
    void release (const Preset* preset);

    // Presets unregister from their directories when deleted, so they are declared after the
    // directories and go first.
    std::vector<std::unique_ptr<PresetDirectory>> ownedDirectories;
    std::vector<std::unique_ptr<Preset>> ownedPresets;
    std::vector<PresetDirectory*> directoryList;
    std::vector<Preset*> presetList;
    const void* userImageData = nullptr;
    std::size_t userImageSize = 0;

    struct ScanResult
    {
        juce::File file;
        std::vector<juce::String> categories;
        int generation = 0;
    };

    bool holds (const Preset* preset) const;
    std::vector<juce::String> archivePresetCategories (int index, const PresetDirectory& pack, const juce::String& name) const;
    void addDefaultPreset();
    void addUserPresetFile (const juce::File& file, juce::String name);
    juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& upperCaseName) const;
    void deleteRootPresetFiles (const juce::String& name);
    bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& bytes) const;
    void sortPresets();
    void startScan();
    void scanPresetFiles (const std::vector<juce::File>& files, int generation);

    PresetManagerDelegate* delegate = nullptr;
    FactoryCatalogue catalogue;
    juce::ValueTree defaultState;
    const juce::File documentsFolder;

    std::atomic<bool> keepScanning { true };
    juce::WaitableEvent scanWakeUp;
    // Raised by every rebuild: scan results read before it are stale.
    std::atomic<int> userPresetGeneration { 0 };
    std::mutex scanResultsLock;
    std::vector<ScanResult> scanResults;
    std::vector<std::future<void>> scanTasks;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
