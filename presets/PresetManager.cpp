/*
 * Keeps one plug-in instance's preset library: it owns every directory and preset record, builds
 * them from the factory archive and the user's folders, and loads, saves and deletes presets
 * through the delegate and the parser. initialise must run once, after construction, to fill the
 * lists and start a background thread. That thread re-reads user files' categories and queues them
 * under a mutex, and servePendingRequests applies them on the message thread. userPresetGeneration
 * ties the two sides together: each rebuild raises it, and results carrying an older value are
 * dropped.
 */
#include "presets/PresetManager.h"

#include "presets/RegularFile.h"

#include <algorithm>
#include <system_error>

namespace
{
    // Pause between two files of the background scan, so a large folder is read at a slow, steady
    // pace.
    constexpr int scanPauseMilliseconds = 4;

    bool contains (const std::vector<juce::String>& list, const juce::String& text)
    {
        return std::find (list.begin(), list.end(), text) != list.end();
    }
}

// Only records the inputs and creates the three fixed directories; nothing is read from disk or
// the archive until initialise.
PresetManager::PresetManager (std::string presetExtensionToUse, const void* archiveDataToUse,
                              std::size_t archiveSizeToUse, std::string defaultPresetNameToUse,
                              std::unique_ptr<PresetParser> parserToUse, juce::File documentsFolderToUse)
    : parser (std::move (parserToUse)),
      presetExtension (std::move (presetExtensionToUse)),
      defaultPresetName (std::move (defaultPresetNameToUse)),
      archiveData (archiveDataToUse),
      archiveSize (archiveSizeToUse),
      documentsFolder (std::move (documentsFolderToUse))
{
    // Both name arguments are empty strings; these directories differ by type only, and the list
    // is sorted later in addDefaultPreset.
    userDirectory = adopt (std::make_unique<PresetDirectory> (PresetDirectoryType::User, juce::String()));
    auto* all = adopt (std::make_unique<PresetDirectory> (PresetDirectoryType::All, juce::String()));
    auto* favourites = adopt (std::make_unique<PresetDirectory> (PresetDirectoryType::Favourites, juce::String()));
    directoryList = { all, favourites, userDirectory };
}

// The scan thread captures this, so it must stop and be joined here, before any member it reads is
// destroyed. Clearing keepScanning stops it at the next file, and the signal cuts short its
// current pause.
PresetManager::~PresetManager()
{
    keepScanning = false;
    scanWakeUp.signal();
    for (auto& task : scanTasks)
        task.wait();
    scanTasks.clear();
}

// The returned pointer stays valid for as long as the unique_ptr sits in ownedDirectories.
PresetDirectory* PresetManager::adopt (std::unique_ptr<PresetDirectory> directory)
{
    ownedDirectories.push_back (std::move (directory));
    return ownedDirectories.back().get();
}

Preset* PresetManager::adopt (std::unique_ptr<Preset> preset)
{
    ownedPresets.push_back (std::move (preset));
    return ownedPresets.back().get();
}

// The pointer is dropped from the visible list first; erasing it from ownedPresets then deletes
// the record, which leaves any outside copy of the pointer dangling.
void PresetManager::release (const Preset* preset)
{
    std::erase (presetList, preset);
    std::erase_if (ownedPresets, [preset] (const auto& owned) { return owned.get() == preset; });
}

// selectPresetByName upper-cases the name, so a host name "Bass" finds the record named "BASS".
void PresetManager::restoreHostState (const juce::String& name, bool modified)
{
    presetName = name;
    isModified = modified;
    // When no record matches, both pointers are cleared, so nothing left over from an earlier load
    // is shown as the current preset.
    if (! selectPresetByName (name, false))
    {
        currentPreset = nullptr;
        selectedPreset = nullptr;
    }
    currentPresetChanged = true;
}

void PresetManager::markModified() noexcept
{
    isModified = true;
    currentPresetChanged = true;
}

void PresetManager::setUserImage (const void* data, std::size_t size) noexcept
{
    userImageData = data;
    userImageSize = size;
}

// Order matters here: the archive's directories and presets come first, then DEFAULT, which also
// sorts the directories, then the user files. Favourites are restored inside the rebuild, and the
// scan starts last, over the complete list.
void PresetManager::initialise (FmDSPKernel* kernel, PresetManagerDelegate* delegateToUse,
                                juce::ValueTree defaultStateToUse)
{
    delegate = delegateToUse;
    defaultState = defaultStateToUse;
    attachKernel (kernel);

    // The stream does not copy or own the archive bytes, which is why they must outlive the
    // manager.
    if (archiveData != nullptr && archiveSize > 0)
    {
        archiveStream = std::make_unique<juce::MemoryInputStream> (archiveData, archiveSize, false);
        archive = std::make_unique<juce::ZipFile> (*archiveStream);
        readArchive();
    }

    addDefaultPreset();
    rebuildUserPresets();
    presetsBuilt();
    afterInitialise();

    userDirectory->packInfo.packName = "User Presets";
    userDirectory->packInfo.packDescription = "Your own amazing presets!";
    if (userImageData != nullptr && userImageSize > 0)
        userDirectory->setImageSource ([data = userImageData, size = userImageSize]
                                       { return juce::ImageFileFormat::loadFrom (data, size); });

    // Loads by name, so the default preset is looked up among every list built above.
    if (! defaultPresetName.empty())
        selectPresetByName (juce::String (defaultPresetName), true);

    startScan();
}

// A linear search of the list, so a pointer whose record was released by a rebuild is refused
// without being dereferenced.
bool PresetManager::holds (const Preset* preset) const
{
    return preset != nullptr && std::find (presets.begin(), presets.end(), preset) != presets.end();
}

bool PresetManager::loadPreset (Preset* preset)
{
    // The browser may still hold a pointer from before a rebuild: only presets of this list load.
    if (! holds (preset))
        return false;

    // The preset is selected even when it is already current; in that case nothing is reloaded and
    // false is returned.
    selectedPreset = preset;
    if (preset == currentPreset)
        return false;

    // parameters may be null; the parser then applies no range checks.
    auto* parameters = delegate != nullptr ? delegate->getParameterList() : nullptr;
    juce::ValueTree state;

    // Any other kind, DEFAULT among them, loads a copy of the default state. An unreadable file
    // gives a null document, and the parser then returns the defaults unchanged.
    switch (preset->kind)
    {
        case PresetKind::UserFile:
        {
            auto document = PresetParser::readDocument (preset->file);
            state = parser->parsePreset (defaultState, document.get(), parameters);
            break;
        }
        case PresetKind::ArchiveEntry:
        {
            auto document = PresetParser::createDocument (readArchiveEntry (preset->archiveIndex));
            state = parser->parsePreset (defaultState, document.get(), parameters);
            break;
        }
        default:
            state = defaultState.createCopy();
            break;
    }

    if (delegate != nullptr)
        delegate->loadState (state);

    isModified = false;
    currentPresetChanged = true;
    // The hook runs while currentPreset still points at the previous preset.
    presetLoaded (preset, state);
    currentPreset = preset;
    // A name restored from the host described the sound before this load, not this one.
    presetName.clear();
    return true;
}

// Names are compared exactly against the upper-cased text, so this finds records whose names are
// stored in upper case, as the rebuild stores user files and DEFAULT is created.
bool PresetManager::selectPresetByName (juce::String name, bool load)
{
    const auto upperCaseName = name.toUpperCase();
    const auto found = std::find_if (presets.begin(), presets.end(),
                                     [&upperCaseName] (const Preset* p) { return p->name == upperCaseName; });
    if (found == presets.end())
        return false;

    if (load)
    {
        loadPreset (*found);
    }
    else
    {
        currentPreset = *found;
        selectedPreset = *found;
    }
    return true;
}

// A preset passes when it carries the directory name as a tag, shares at least one category with a
// non-empty categoryFilter, and contains the search text, ignoring case. With no directory
// selected, the tag "ALL" is required.
std::vector<Preset*> PresetManager::getFilteredPresets() const
{
    const juce::String directoryName = selectedDirectory != nullptr ? selectedDirectory->name : juce::String ("ALL");
    const auto search = searchText.toLowerCase();

    std::vector<Preset*> result;
    for (auto* preset : presets)
    {
        if (! contains (preset->tags, directoryName))
            continue;

        if (! categoryFilter.empty()
            && std::none_of (categoryFilter.begin(), categoryFilter.end(),
                             [preset] (const juce::String& c) { return contains (preset->categories, c); }))
            continue;

        if (search.isNotEmpty() && ! preset->name.toLowerCase().contains (search))
            continue;

        result.push_back (preset);
    }
    return result;
}

Preset* PresetManager::savePreset (juce::String name, std::vector<juce::String> categories)
{
    // The name is checked before it becomes a file name, so it cannot point outside the folder.
    if (delegate == nullptr || ! isValidPresetName (name))
        return nullptr;

    const auto folder = getUserPresetFolder();
    if (folder == juce::File())
        return nullptr;

    // Replace the file already standing for this name, whatever its case, so a case-sensitive
    // file system does not end up with two files listed under one name.
    const auto existing = findPresetFiles (folder, name.toUpperCase());
    const auto exactName = folder.getChildFile (name + "." + presetExtension);
    // Example: with "bass.ext" on disk and the name "BASS", the exact file "BASS.ext" is not among
    // the matches, so "bass.ext" is overwritten. With no match at all, a new file gets the exact
    // name.
    const auto target = existing.contains (exactName) || existing.isEmpty() ? exactName : existing.getFirst();
    if (target.getParentDirectory() != folder || target.isDirectory())
        return nullptr;

    auto* parameters = delegate->getParameterList();
    const auto xml = parser->writePreset (delegate->copyState(), parameters, std::move (categories));
    // The old file is kept whenever writing fails, since writeFileSafely only renames a complete
    // new file over it.
    if (xml == nullptr || ! writeFileSafely (target, PresetParser::toFileBytes (*xml)))
        return nullptr;

    // Same-named files in the data folder are removed, so the file just written is the only copy
    // of this name.
    deleteRootPresetFiles (name);
    rebuildUserPresets();

    // Found by its file: by name alone, a factory preset of the same name could come first.
    const auto saved = std::find_if (presets.begin(), presets.end(), [&target] (const Preset* p)
                                     { return p->kind == PresetKind::UserFile && p->file == target; });
    return saved != presets.end() ? *saved : nullptr;
}

// Only user files are deleted, and only from the preset folder or the data folder, the two places
// the rebuild lists them from.
bool PresetManager::deletePreset (Preset* preset)
{
    if (! holds (preset) || preset->kind != PresetKind::UserFile)
        return false;

    const auto folder = getUserPresetFolder();
    if (folder == juce::File())
        return false;

    const auto file = preset->file;
    const auto parent = file.getParentDirectory();
    if ((parent != folder && parent != getUserDataFolder()) || ! file.existsAsFile() || ! file.deleteFile())
        return false;

    deleteRootPresetFiles (preset->name); // before the rebuild, which deletes the record
    rebuildUserPresets();
    currentPreset = nullptr;
    selectedPreset = nullptr;
    // No preset is current now, and no name restored earlier stands in for one.
    presetName.clear();
    currentPresetChanged = true;
    // Rewrites the stored favourites without the deleted preset.
    saveFavourites();
    return true;
}

// One "directory/name" line per favourite, in list order; loadFavourites reads this format back.
void PresetManager::saveFavourites()
{
    juce::String text;
    for (const auto* preset : presets)
        if (preset->isFavourite)
            text << preset->directory->name << "/" << preset->name << "\n";

    if (delegate != nullptr)
        delegate->storeFavourites (text);
}

void PresetManager::loadFavourites (juce::String text)
{
    std::vector<std::pair<juce::String, juce::String>> favourites;

    juce::StringArray lines;
    // Example: "USER/BASS\nPACK/LEAD" gives the pairs (USER, BASS) and (PACK, LEAD). A line that
    // splits into anything other than two parts is ignored.
    lines.addTokens (text, "\n", "\"");
    for (const auto& line : lines)
    {
        juce::StringArray parts;
        parts.addTokens (line, "/", "\"");
        if (parts.size() == 2)
            favourites.emplace_back (parts[0], parts[1]);
    }

    // Every preset is cleared first, so the text replaces the whole set of favourites instead of
    // adding to it.
    for (auto* preset : presets)
    {
        preset->setFavourite (false);
        const auto marked = std::any_of (favourites.begin(), favourites.end(), [preset] (const auto& f)
                                         { return f.second == preset->name && f.first == preset->directory->name; });
        if (marked)
            preset->setFavourite (true);
    }
}

void PresetManager::rebuildUserPresets()
{
    // Raising the generation first makes any scan result read before this rebuild stale, and it
    // stops a scan that is still running.
    ++userPresetGeneration;

    // The user records are collected first, because release erases from presetList and would upset
    // an iteration over that same list.
    std::vector<const Preset*> userPresets;
    for (const auto* preset : presetList)
        if (preset->kind == PresetKind::UserFile)
            userPresets.push_back (preset);

    for (const auto* preset : userPresets)
    {
        // Current and selected are cleared before release, so neither keeps pointing at a deleted
        // record.
        if (currentPreset == preset)
            currentPreset = nullptr;
        if (selectedPreset == preset)
            selectedPreset = nullptr;
        release (preset);
    }
    presetListChanged = true;

    const auto folder = getUserPresetFolder();
    if (folder == juce::File())
        return;

    const auto pattern = "*." + juce::String (presetExtension);
    juce::StringArray names;

    // The preset folder is read first; a file in the data folder whose upper-cased name was
    // already listed here is skipped, so on a name clash the preset folder wins.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
    {
        if (! RegularFile::exists (file))
            continue;
        const auto name = file.getFileNameWithoutExtension().toUpperCase();
        addUserPresetFile (file, name);
        names.add (name);
    }

    const auto dataFolder = getUserDataFolder();
    if (dataFolder != juce::File())
    {
        for (const auto& file : dataFolder.findChildFiles (juce::File::findFiles, false, pattern))
        {
            const auto name = file.getFileNameWithoutExtension().toUpperCase();
            if (RegularFile::exists (file) && ! names.contains (name))
                addUserPresetFile (file, name);
        }
    }

    // The new records start without favourite marks, so the favourites are restored after sorting.
    sortPresets();
    if (delegate != nullptr)
        delegate->restoreFavourites();
}

void PresetManager::servePendingRequests()
{
    // Results are taken out in a swap, so the lock is held only briefly and the scan thread is
    // never kept waiting on the updates below.
    std::vector<ScanResult> results;
    {
        const std::lock_guard<std::mutex> lock (scanResultsLock);
        results.swap (scanResults);
    }

    bool changed = false;
    for (auto& result : results)
    {
        // Results from before the latest rebuild are dropped; they may name files that are no
        // longer listed.
        if (result.generation != userPresetGeneration)
            continue;

        for (auto* preset : presets)
        {
            if (preset->kind == PresetKind::UserFile && preset->file == result.file
                && preset->categories != result.categories)
            {
                preset->categories = result.categories;
                changed = true;
            }
        }
    }

    // exchange clears the request in the same step it reads it, so one request causes one sort.
    if (needsSort.exchange (false))
    {
        sortPresets();
        if (delegate != nullptr)
            delegate->restoreFavourites();
        changed = true;
    }

    if (changed)
        presetListChanged = true;
}

bool PresetManager::isValidPresetName (const juce::String& name)
{
    return presetNameProblem (name).isEmpty();
}

// The checks run in order and the first one that fails gives the message; for example ".." passes
// the first three checks and is refused as being only dots.
juce::String PresetManager::presetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "The name cannot be empty or only spaces.";
    if (name.startsWithChar ('~'))
        return "The name cannot start with ~.";
    if (name.containsAnyOf ("/\\:"))
        return "The name cannot contain / \\ or :.";
    if (name.containsOnly ("."))
        return "The name cannot be only dots.";

    // Refuses any code point below 0x20 and DEL (0x7f).
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return "The name cannot contain control characters.";

    return {};
}

juce::File PresetManager::getUserPresetFolder() const
{
    return ::getUserDataFolder (documentsFolder, "Presets");
}

juce::File PresetManager::getUserDataFolder() const
{
    return ::getUserDataFolder (documentsFolder, {});
}

PresetDirectory* PresetManager::addPackDirectory (juce::String name)
{
    auto* pack = adopt (std::make_unique<PresetDirectory> (PresetDirectoryType::Pack, std::move (name)));
    // The pack is given this manager as its delegate so it can call back into it.
    pack->delegate = this;
    directoryList.push_back (pack);
    return pack;
}

void PresetManager::useFactoryCatalogue (FactoryCatalogue catalogueToUse)
{
    catalogue = std::move (catalogueToUse);
}

// The catalogue is tried first; only a preset it does not list costs an archive entry read and
// parse.
std::vector<juce::String> PresetManager::archivePresetCategories (int index, const PresetDirectory& pack,
                                                                  const juce::String& name) const
{
    if (const auto* listed = catalogue.findCategories (pack.name, name))
        return *listed;

    const auto document = PresetParser::createDocument (readArchiveEntry (index));
    return PresetParser::readCategories (document.get());
}

Preset* PresetManager::addArchivePreset (int index, PresetDirectory* pack, juce::String name)
{
    auto categories = archivePresetCategories (index, *pack, name);
    // The pack's name is the preset's only tag, which is what getFilteredPresets matches when that
    // pack is selected.
    auto* preset = adopt (std::make_unique<Preset> (std::move (name), pack, std::vector<juce::String> { pack->name },
                                                    std::move (categories)));
    preset->kind = PresetKind::ArchiveEntry;
    preset->archiveIndex = index;
    presetList.push_back (preset);
    return preset;
}

juce::String PresetManager::readArchiveEntry (int index) const
{
    if (archive == nullptr)
        return {};

    // The declared uncompressed size is checked before any decompression, so an oversized entry is
    // never read.
    const auto* entry = archive->getEntry (index);
    if (entry == nullptr || (juce::int64) entry->uncompressedSize > PresetParser::maxDocumentSize)
        return {};

    const std::unique_ptr<juce::InputStream> stream (archive->createStreamForEntry (index));
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}

void PresetManager::addDefaultPreset()
{
    // Sorting the directories fixes their order, and DEFAULT takes the first one as its directory.
    std::sort (directoryList.begin(), directoryList.end(), comparePresetDirectories);
    sortPresets();

    auto* all = directoryList.front();
    auto* preset = adopt (std::make_unique<Preset> ("DEFAULT", all, std::vector<juce::String>(), std::vector<juce::String>()));
    // DEFAULT is listed by its tag alone, never among the ALL directory's own presets.
    std::erase (all->presets, preset);
    // Put at the head of the list.
    presetList.insert (presetList.begin(), preset);
}

void PresetManager::addUserPresetFile (const juce::File& file, juce::String name)
{
    const auto document = PresetParser::readDocument (file);
    presetList.push_back (adopt (createUserPreset (file, std::move (name), userDirectory,
                                                   PresetParser::readCategories (document.get()))));
}

// Matches names without regard to case, by comparing upper-cased file names; an empty folder gives
// no files.
juce::Array<juce::File> PresetManager::findPresetFiles (const juce::File& folder, const juce::String& upperCaseName) const
{
    juce::Array<juce::File> found;
    if (folder == juce::File())
        return found;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*." + juce::String (presetExtension)))
        if (file.getFileNameWithoutExtension().toUpperCase() == upperCaseName)
            found.add (file);
    return found;
}

void PresetManager::deleteRootPresetFiles (const juce::String& name)
{
    for (const auto& file : findPresetFiles (getUserDataFolder(), name.toUpperCase()))
        file.deleteFile();
}

bool PresetManager::writeFileSafely (const juce::File& target, const juce::MemoryBlock& bytes) const
{
    // The old file is replaced only by a complete new one, in one rename.
    const auto temporary = target.getParentDirectory().getNonexistentChildFile (target.getFileName(), ".tmp", false);

    bool written = false;
    {
        juce::FileOutputStream out (temporary);
        if (out.openedOk())
        {
            written = out.write (bytes.getData(), bytes.getSize());
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // The size check confirms that every byte reached the disk before the target is replaced; on
    // any failure the temporary file is removed and the target is left as it was.
    if (written && temporary.getSize() == (juce::int64) bytes.getSize() && temporary.replaceFileIn (target))
        return true;

    temporary.deleteFile();
    return false;
}

void PresetManager::sortPresets()
{
    std::sort (presetList.begin(), presetList.end(), comparePresets);
}

void PresetManager::startScan()
{
    // The scan gets its own list of files, so the worker never touches a record. Archive entries
    // and records without a file, such as DEFAULT, are left out.
    std::vector<juce::File> files;
    for (const auto* preset : presets)
        if (preset->kind != PresetKind::ArchiveEntry && preset->file != juce::File())
            files.push_back (preset->file);

    const int generation = userPresetGeneration;

    try
    {
        // std::async throws std::system_error when it cannot start a thread.
        scanTasks.push_back (std::async (std::launch::async, [this, files = std::move (files), generation]
                                         { scanPresetFiles (files, generation); }));
    }
    catch (const std::system_error&)
    {
        // Without a thread there is no scan; the categories read by the rebuild stand.
    }
}

// Both stop conditions are checked before each file: destruction clears keepScanning, and a
// rebuild changes the generation.
void PresetManager::scanPresetFiles (const std::vector<juce::File>& files, int generation)
{
    for (const auto& file : files)
    {
        if (! keepScanning || userPresetGeneration != generation)
            return;

        const auto document = PresetParser::readDocument (file);
        ScanResult result { file, PresetParser::readCategories (document.get()), generation };
        {
            const std::lock_guard<std::mutex> lock (scanResultsLock);
            scanResults.push_back (std::move (result));
        }

        // Paced so the scan never competes with the host; woken at once on destruction.
        if (scanWakeUp.wait (scanPauseMilliseconds))
            return;
    }
}
