/*
 * Turns parsed pack and preset sources into a factory zip whose bytes depend only on those
 * sources, then checks the result. buildLibrary validates names, motifs and categories and fills
 * each preset from the parameter defaults plus its resolved settings. It then writes the preset's
 * bytes in one of three hands, along with each pack's info plist and encoded picture. writeArchive
 * lays out the root folder and a stray text entry, then each pack's folder followed by its files
 * in name order, all with one fixed time stamp. checkArchive reopens those bytes and checks entry
 * names and order, compression methods, folder membership, and that presets, pictures and pack
 * descriptions read back. Every failure is thrown as SourceError.
 */
#include "tools/factory/FactoryBuilder.h"

#include "tools/factory/FactoryArt.h"

#include "engine/parameters/ParameterList.h"
#include "presets/PresetParser.h"
#include "resources/FactoryDefaults.h"

#include <algorithm>
#include <cmath>

namespace Factory
{
    namespace
    {
        // StringArray::contains compares case-sensitively, so only these exact lower-case
        // spellings pass.
        const juce::StringArray knownCategories { "arpeggiator", "bass",  "drum",  "experimental", "fxs",
                                                  "keys",        "lead",  "mpe",   "pads",         "sequence" };

        // Time stamp of every entry: the archive's bytes must not depend on when it was built.
        const juce::Time entryTime (2024, 0, 1, 12, 0, 0, 0, true);

        // The level applies to file entries only; folders are added at level 0 and so are stored.
        constexpr int deflateLevel = 9;

        // Every check in this file leaves through this exception, so no caller sees a half-built
        // result returned.
        [[noreturn]] void fail (const juce::String& message)
        {
            throw SourceError { message };
        }

        juce::String extensionSuffix()
        {
            return "." + juce::String (IlvexResources::presetExtension);
        }

        // A name that every file system the plug-in runs on can hold as one file name.
        bool isValidFileName (const juce::String& name)
        {
            // Rejects empty names, leading or trailing white space, a trailing dot, and the
            // characters Windows forbids in file names.
            if (name.isEmpty() || name != name.trim() || name.endsWithChar ('.') || name.containsAnyOf ("<>:\"/\\|?*"))
                return false;

            // Control characters, tab and newline included, are refused as well.
            for (auto c : name)
                if (c < 0x20 || c == 0x7f)
                    return false;

            // Device names are reserved whatever the extension or case. "con.txt" and "Com1" both
            // give a stem that is in the list.
            const auto stem = name.upToFirstOccurrenceOf (".", false, false).toUpperCase();
            static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5",
                                                      "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4",
                                                      "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
            return ! reserved.contains (stem);
        }

        bool isDestination (const Parameter& p)
        {
            // The tabs hand writes parameters with a destinations table as their display text
            // rather than as numbers.
            return p.destinations != nullptr;
        }

        bool isWholeNumbered (const Parameter& p)
        {
            // Integer, on/off and choice parameters; the legacy hand writes these as <integer>.
            return p.kind == ParameterKind::Integer || p.kind == ParameterKind::OnOff || ! p.choiceValues.empty();
        }

        // Every host parameter at its default, clamped into its range as the host sees it.
        std::map<juce::String, double> defaultValues (const ParameterList& parameters)
        {
            // Keyed by name so a preset can override single entries by identifier. clampToRange
            // keeps an out-of-range default from reaching a file.
            std::map<juce::String, double> defaults;
            for (const auto* p : parameters.hostParameters)
                defaults[juce::String (p->name)] = p->clampToRange (p->defaultValue);
            return defaults;
        }

        // The host parameter state the processor keeps: one child per parameter, by identifier.
        juce::ValueTree makeState (const ParameterList& parameters, const std::map<juce::String, double>& values)
        {
            // Children are sorted by name, so the state's order does not depend on the order of
            // the parameter list.
            std::vector<const Parameter*> sorted (parameters.hostParameters.begin(), parameters.hostParameters.end());
            std::sort (sorted.begin(), sorted.end(), [] (auto* a, auto* b) { return a->name < b->name; });

            juce::ValueTree state ("Parameters");
            for (const auto* p : sorted)
            {
                juce::ValueTree child ("PARAM");
                child.setProperty ("id", juce::String (p->name), nullptr);
                // at throws when a host parameter is missing from values. Callers pass maps that
                // start as a copy of defaultValues, which holds every host parameter.
                child.setProperty ("value", values.at (juce::String (p->name)), nullptr);
                state.appendChild (child, nullptr);
            }
            return state;
        }

        juce::String escaped (const juce::String& text)
        {
            // Only &, < and > are escaped, which is enough for element text, the only place these
            // strings are written.
            return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;");
        }

        juce::MemoryBlock toBlock (const juce::String& text)
        {
            // The raw UTF-8 bytes, without a terminating zero.
            return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        // The way the instrument saves a preset: every parameter, through the preset writer.
        juce::MemoryBlock writeSystemHand (const ParameterList& parameters, const BuiltPreset& preset)
        {
            PresetParser parser;
            // The system hand writes every host parameter, not only the ones the block sets.
            const auto xml = parser.writePreset (makeState (parameters, preset.values), &parameters, preset.categories);
            return PresetParser::toFileBytes (*xml);
        }

        // Hand-made files: only the parameters the preset sets. The tabs hand has a DOCTYPE,
        // tab indentation and LF line ends; the legacy hand has no declaration and no
        // categories, indents with spaces, ends lines with CR LF and stores destinations as
        // numbers and whole-numbered values as integers.
        juce::MemoryBlock writeOtherHand (const ParameterList& parameters, const BuiltPreset& preset,
                                          const std::vector<juce::String>& identifiers)
        {
            // Any hand other than "tabs" gets the legacy layout here; buildLibrary sends only
            // non-system hands to this function.
            const bool tabs = preset.hand == "tabs";
            const juce::String newLine = tabs ? "\n" : "\r\n";
            const juce::String indent = tabs ? "\t" : "    ";

            juce::String text;
            if (tabs)
                text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << newLine
                     << "<!DOCTYPE plist SYSTEM \"ilvex-preset.dtd\">" << newLine;
            // The legacy hand nests <dict> one indent deep and its entries two deep. The tabs hand
            // leaves <dict> at the margin and indents entries by one tab.
            text << "<plist version=\"1.0\">" << newLine << (tabs ? "" : indent) << "<dict>" << newLine;

            const juce::String entryIndent = tabs ? indent : indent + indent;
            // Categories appear only in the tabs hand; buildLibrary refuses legacy presets that
            // carry any.
            if (tabs && ! preset.categories.empty())
            {
                text << entryIndent << "<key>Categories</key>" << newLine << entryIndent << "<array>" << newLine;
                for (const auto& category : preset.categories)
                    text << entryIndent << indent << "<string>" << escaped (category) << "</string>" << newLine;
                text << entryIndent << "</array>" << newLine;
            }

            for (const auto& identifier : identifiers)
            {
                // Each identifier must name a host parameter, because the lookup's result is
                // dereferenced directly.
                const auto& p = *parameters.findHostParameter (identifier.toStdString());
                const double value = preset.values.at (identifier);
                text << entryIndent << "<key>" << escaped (identifier) << "</key>" << newLine << entryIndent;

                // Tabs writes destinations as display text and everything else as reals. Legacy
                // writes whole-numbered parameters as truncated integers (2.0 gives
                // <integer>2</integer>) and everything else as reals.
                if (tabs && isDestination (p))
                    text << "<string>" << escaped (p.getText ((float) value)) << "</string>";
                else if (! tabs && isWholeNumbered (p))
                    text << "<integer>" << juce::String ((int) value) << "</integer>";
                else
                    text << "<real>" << PresetParser::formatReal (value) << "</real>";
                text << newLine;
            }

            text << (tabs ? "" : indent) << "</dict>" << newLine << "</plist>" << newLine;
            return toBlock (text);
        }

        juce::MemoryBlock writePackInfo (const PackSource& pack)
        {
            // A plist dict of alternating key and string elements, turned into bytes by the same
            // writer the system hand uses.
            juce::XmlElement plist ("plist");
            plist.setAttribute ("version", "1.0");
            auto* dict = plist.createNewChildElement ("dict");

            const auto add = [dict] (const juce::String& key, const juce::String& value)
            {
                dict->createNewChildElement ("key")->addTextElement (key);
                dict->createNewChildElement ("string")->addTextElement (value);
            };

            add ("PackName", pack.name);
            add ("PackDescription", pack.description);
            // Optional keys are left out when empty rather than written as empty strings.
            if (pack.desktopDescription.isNotEmpty())
                add ("PackDescription_desktop", pack.desktopDescription);
            if (pack.webUrl.isNotEmpty())
                add ("WebURL", pack.webUrl);
            // The flag is a key followed by an empty true element. Packs without it simply lack
            // the key.
            if (pack.isMakerPack)
            {
                dict->createNewChildElement ("key")->addTextElement ("KeltroPack");
                dict->createNewChildElement ("true");
            }

            return PresetParser::toFileBytes (plist);
        }

        juce::String strayText()
        {
            // Lines end with CR LF.
            return "Factory presets of Ilvex\r\n"
                   "\r\n"
                   "Each folder below is one pack: its presets (." + juce::String (IlvexResources::presetExtension)
                   + " files, XML property lists of parameter identifiers and values), a description in\r\n"
                   "packInfo.plist and a picture in packImage.png. The instrument reads them in place.\r\n";
        }

        juce::String packFolderEntry (const PackSource& pack)
        {
            // Every pack folder entry ends with a slash, which checkArchive uses to tell folders
            // from files.
            return rootEntry + pack.folder + "/";
        }

        struct FileEntry
        {
            juce::String name;
            // Points into the BuiltPack it came from, so it is valid only while that pack stays in
            // place.
            const juce::MemoryBlock* bytes;
        };

        // A pack's files with packInfo.plist and packImage.png among the presets, by name.
        std::vector<FileEntry> packFiles (const BuiltPack& pack)
        {
            // The two pack files are sorted in among the presets rather than placed first.
            std::vector<FileEntry> files { { "packInfo.plist", &pack.info }, { "packImage.png", &pack.picture } };
            for (const auto& preset : pack.presets)
                files.push_back ({ preset.name + extensionSuffix(), &preset.bytes });

            std::sort (files.begin(), files.end(), [] (const FileEntry& a, const FileEntry& b)
            {
                // Case-insensitive order first, with an exact comparison as tie-break. For
                // example, "Organ" sorts before packImage.png and "Pulse" after it, and "Bass" and
                // "bass" still get a fixed order.
                const int order = a.name.compareIgnoreCase (b.name);
                return order != 0 ? order < 0 : a.name.compare (b.name) < 0;
            });
            return files;
        }

        std::vector<juce::String> expectedEntryNames (const Library& library)
        {
            // The exact order in which writeArchive adds entries; checkArchive compares the
            // archive against it index by index.
            std::vector<juce::String> names { rootEntry, strayEntry };
            for (const auto& pack : library.packs)
            {
                names.push_back (packFolderEntry (*pack.source));
                for (const auto& file : packFiles (pack))
                    names.push_back (packFolderEntry (*pack.source) + file.name);
            }
            return names;
        }

        // The compression method of every entry, from the archive's central directory.
        std::vector<int> compressionMethods (const juce::MemoryBlock& archive)
        {
            // Reads the ZIP end-of-central-directory record from exactly the last 22 bytes, so the
            // archive must carry no trailing comment, then walks the directory headers in order.
            const auto* bytes = static_cast<const juce::uint8*> (archive.getData());
            const auto size = archive.getSize();
            if (size < 22)
                fail ("the archive is too short");

            const auto end = size - 22;
            const auto read16 = [bytes] (std::size_t at) { return (int) juce::ByteOrder::littleEndianShort (bytes + at); };
            const auto read32 = [bytes] (std::size_t at) { return (std::size_t) juce::ByteOrder::littleEndianInt (bytes + at); };
            if (read32 (end) != 0x06054b50)
                fail ("the archive ends without its directory record");

            std::vector<int> methods;
            // Offset 16 of the end record holds the directory's start and offset 10 the total
            // entry count.
            auto at = read32 (end + 16);
            for (int i = 0; i < read16 (end + 10); ++i)
            {
                // Bounds and signature are checked before each 46-byte fixed header is read.
                if (at + 46 > size || read32 (at) != 0x02014b50)
                    fail ("the archive's directory is damaged");
                // Offset 10 of a directory header is the compression method: 0 for stored, 8 for
                // deflated.
                methods.push_back (read16 (at + 10));
                // Skip the fixed part plus the file name, extra field and comment, whose lengths
                // sit at offsets 28, 30 and 32.
                at += 46 + (std::size_t) (read16 (at + 28) + read16 (at + 30) + read16 (at + 32));
            }
            return methods;
        }

        juce::String readEntry (juce::ZipFile& zip, int index)
        {
            const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
            // An entry that cannot be opened reads as empty text.
            return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
        }

        juce::MemoryBlock readEntryBytes (juce::ZipFile& zip, int index)
        {
            juce::MemoryBlock block;
            const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
            if (stream != nullptr)
                stream->readIntoMemoryBlock (block);
            return block;
        }

        void checkPreset (const juce::String& entry, const juce::String& text, const BuiltPreset& preset,
                          const ParameterList& parameters, const juce::ValueTree& defaultState)
        {
            const auto document = PresetParser::createDocument (text);
            if (document == nullptr)
                fail (entry + ": the preset reader refuses the file");

            if (PresetParser::readCategories (document.get()) != preset.categories)
                fail (entry + ": the categories do not read back");

            PresetParser parser;
            // Parsing starts from the all-defaults state. A parameter a hand-made file leaves out
            // therefore takes its default, which is also what preset.values holds for it.
            const auto state = parser.parsePreset (defaultState, document.get(), &parameters);
            for (const auto& child : state)
            {
                const auto identifier = child.getProperty ("id").toString();
                // Both sides go through formatReal, so values that differ only beyond the writer's
                // precision still match.
                const auto read = PresetParser::formatReal ((double) child.getProperty ("value"));
                const auto meant = PresetParser::formatReal (preset.values.at (identifier));
                if (read != meant)
                    fail (entry + ": " + identifier + " reads back as " + read + " instead of " + meant);
            }
        }

        void checkPicture (const juce::String& entry, const juce::MemoryBlock& bytes, bool expectJpeg)
        {
            juce::MemoryInputStream in (bytes, false);
            // The format is told by JPEG detection, so a PNG for a pack that asks for JPEG fails,
            // and so does the reverse.
            if (juce::JPEGImageFormat().canUnderstand (in) != expectJpeg)
                fail (entry + ": the picture is not in the format the pack asks for");

            // The picture is then decoded to confirm it is pictureSize on both axes.
            const auto picture = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
            if (! picture.isValid() || picture.getWidth() != pictureSize || picture.getHeight() != pictureSize)
                fail (entry + ": the picture does not decode to " + juce::String (pictureSize) + " x "
                      + juce::String (pictureSize));
        }
    }

    Library buildLibrary (const Sources& sources, const ParameterList& parameters)
    {
        Library library;

        // Computed once and copied into every preset.
        const auto defaults = defaultValues (parameters);

        for (const auto& pack : sources.packs)
        {
            // The folder becomes one path segment of every entry in its pack, so it must be a
            // single valid file name.
            if (! isValidFileName (pack.folder))
                fail (pack.origin + ": \"" + pack.folder + "\" cannot be a folder name");
            if (! isKnownMotif (pack.motif))
                fail (pack.origin + ": no motif \"" + pack.motif + "\"");

            BuiltPack built;
            built.source = &pack;
            built.info = writePackInfo (pack);
            // Seeded with the folder name's 64-bit hash, so a rebuild gives the same picture bytes
            // and renaming the folder changes the picture.
            built.picture = encodePicture (drawPackPicture (pack.motif, pack.colours, pack.folder.hashCode64()), pack.jpegImage);
            // built.source points into sources.packs, so sources must outlive the library.
            library.packs.push_back (std::move (built));
        }

        for (const auto& block : sources.blocks)
        {
            // Blocks marked as templates produce no preset file.
            if (block.isTemplate)
                continue;

            // The name plus the extension becomes the entry's file name, so it must be valid and
            // must not already end in the extension.
            if (! isValidFileName (block.name) || block.name.endsWithIgnoreCase (extensionSuffix()))
                fail (block.origin + ": \"" + block.name + "\" cannot be a file name");

            BuiltPreset preset;
            preset.name = block.name;
            // An empty hand means the system hand.
            preset.hand = block.hand.isEmpty() ? juce::String ("system") : block.hand;

            if (preset.hand == "legacy" && ! block.categories.empty())
                fail (block.origin + ": presets in the legacy hand carry no categories");
            if (preset.hand != "legacy" && block.categories.empty())
                fail (block.origin + ": a preset needs at least one category");
            for (const auto& category : block.categories)
            {
                if (! knownCategories.contains (category))
                    fail (block.origin + ": no category \"" + category + "\"");
                preset.categories.push_back (category.toLowerCase());
            }

            // Every preset starts from all defaults, because the system hand writes all
            // parameters. identifiers keeps only what the block set, for the hand-made writers.
            preset.values = defaults;
            std::vector<juce::String> identifiers;
            for (const auto& [identifier, setting] : resolveSettings (sources, block))
            {
                preset.values[identifier] = resolveValue (parameters, setting);
                identifiers.push_back (identifier);
            }

            preset.bytes = preset.hand == "system" ? writeSystemHand (parameters, preset)
                                                   : writeOtherHand (parameters, preset, identifiers);
            // block.pack indexes library.packs, which matches sources.packs in order and count
            // because the first loop pushes every pack or throws. It must be a valid index.
            library.packs[(std::size_t) block.pack].presets.push_back (std::move (preset));
        }

        // Checked after all blocks are placed: each pack must end up with 30 to 113 presets
        // inclusive.
        for (const auto& pack : library.packs)
            if (pack.presets.size() < 30 || pack.presets.size() > 113)
                fail (pack.source->origin + ": a pack holds 30 to 113 presets, not " + juce::String (pack.presets.size()));

        // The user picture is always PNG.
        library.userPicture = encodePicture (drawUserPicture(), false);
        return library;
    }

    juce::MemoryBlock writeArchive (const Library& library)
    {
        juce::ZipFile::Builder builder;
        const auto addFolder = [&builder] (const juce::String& name)
        {
            // Folders are empty entries at level 0, so they are stored; the trailing slash in the
            // name marks them as folders.
            builder.addEntry (new juce::MemoryInputStream (nullptr, 0, false), 0, name, entryTime);
        };
        const auto addFile = [&builder] (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            // With true the stream keeps its own copy of the bytes. The stray text block below is
            // a temporary that is gone before writeToStream runs.
            builder.addEntry (new juce::MemoryInputStream (bytes, true), deflateLevel, name, entryTime);
        };

        // Entries are added in the same order as expectedEntryNames.
        addFolder (rootEntry);
        addFile (strayEntry, toBlock (strayText()));

        for (const auto& pack : library.packs)
        {
            addFolder (packFolderEntry (*pack.source));
            for (const auto& file : packFiles (pack))
                addFile (packFolderEntry (*pack.source) + file.name, *file.bytes);
        }

        juce::MemoryOutputStream out;
        if (! builder.writeToStream (out, nullptr))
            fail ("the archive could not be written");
        return out.getMemoryBlock();
    }

    void checkArchive (const juce::MemoryBlock& archive, const Library& library, const ParameterList& parameters)
    {
        juce::MemoryInputStream stream (archive, false);
        juce::ZipFile zip (stream);

        const auto expected = expectedEntryNames (library);
        // The count is checked first, so the index-by-index comparison below never reads past
        // expected.
        if (zip.getNumEntries() != (int) expected.size())
            fail ("the archive holds " + juce::String (zip.getNumEntries()) + " entries instead of "
                  + juce::String (expected.size()));

        // Taken from the raw bytes in directory order, and indexed alongside the zip's entries
        // below.
        const auto methods = compressionMethods (archive);
        std::map<juce::String, const BuiltPreset*> presetsByEntry;
        std::map<juce::String, const BuiltPack*> packsByFolder;
        for (const auto& pack : library.packs)
        {
            packsByFolder[packFolderEntry (*pack.source)] = &pack;
            for (const auto& preset : pack.presets)
                presetsByEntry[packFolderEntry (*pack.source) + preset.name + extensionSuffix()] = &preset;
        }

        // The plug-in loads this preset first.
        if (std::none_of (presetsByEntry.begin(), presetsByEntry.end(), [] (const auto& entry)
                          { return entry.second->name.toUpperCase() == IlvexResources::defaultPresetName; }))
            fail (juce::String ("no preset is named ") + IlvexResources::defaultPresetName);

        // The same defaults the builder started from, so parsed values of unset parameters match
        // preset.values.
        const auto defaultState = makeState (parameters, defaultValues (parameters));

        juce::String currentFolder;
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto name = zip.getEntry (i)->filename;
            // Names must match in exact order, not merely as a set.
            if (name != expected[(std::size_t) i])
                fail ("entry " + juce::String (i) + " is " + name + " instead of " + expected[(std::size_t) i]);

            const bool isFolder = name.endsWithChar ('/');
            // Folders must be stored (method 0) and files deflated (method 8).
            if (methods[(std::size_t) i] != (isFolder ? 0 : 8))
                fail (name + ": folders are stored and files deflated");

            if (isFolder)
            {
                // The root entry is not a pack folder, so currentFolder keeps naming the last pack
                // folder seen.
                if (name != rootEntry)
                    currentFolder = name;
                continue;
            }

            // Any other entry, such as the stray text, is checked only by name and method.
            const bool isPackFile = name.endsWith (extensionSuffix()) || name.endsWith ("/packInfo.plist")
                                    || name.endsWith ("/packImage.png");
            if (! isPackFile)
                continue;

            // The reader takes a pack file as belonging to the last folder entry before it.
            if (currentFolder.isEmpty() || ! name.startsWith (currentFolder)
                || name.substring (currentFolder.length()).containsChar ('/'))
                fail (name + " does not follow its pack's folder entry");

            // Reached only when the name lies directly in currentFolder. A preset in the Bass
            // folder passes right after the Bass folder entry, but a file in a subfolder or after
            // another pack's folder entry fails.
            const auto& pack = *packsByFolder.at (currentFolder);
            // Each kind of pack file goes to its own check; preset entries are found in
            // presetsByEntry by their full name, which has just matched expected.
            if (name.endsWith ("/packImage.png"))
                checkPicture (name, readEntryBytes (zip, i), pack.source->jpegImage);
            else if (name.endsWith ("/packInfo.plist"))
            {
                PresetParser parser;
                const auto document = PresetParser::createDocument (readEntry (zip, i));
                const auto info = parser.parsePackInfo (document.get());
                // Only the pack name and the maker flag are compared.
                if (info.packName != pack.source->name || info.isMakerPack != pack.source->isMakerPack)
                    fail (name + ": the pack description does not read back");
            }
            else
                checkPreset (name, readEntry (zip, i), *presetsByEntry.at (name), parameters, defaultState);
        }
    }

    juce::String writeManifest (const Library& library, const juce::MemoryBlock& archive)
    {
        juce::MemoryInputStream stream (archive, false);
        juce::ZipFile zip (stream);

        juce::String text;
        // The entry count comes from the written archive itself, not from the library.
        text << "# The factory library, written by ilvex_factory_generator.\n"
             << "entries\t" << zip.getNumEntries() << "\n"
             << "default\t" << IlvexResources::defaultPresetName << "\n"
             << "stray\t" << strayEntry << "\n";

        // One line per pack: upper-cased folder, maker flag as 1 or 0, preset count, picture
        // format.
        for (const auto& pack : library.packs)
            text << "pack\t" << pack.source->folder.toUpperCase() << "\t" << (pack.source->isMakerPack ? 1 : 0) << "\t"
                 << (int) pack.presets.size() << "\t" << (pack.source->jpegImage ? "jpeg" : "png") << "\n";

        for (const auto& pack : library.packs)
        {
            // Walks packFiles so presets are listed in archive order, and skips the two files that
            // match no preset.
            for (const auto& file : packFiles (pack))
            {
                const auto preset = std::find_if (pack.presets.begin(), pack.presets.end(), [&file] (const BuiltPreset& p)
                                                  { return p.name + extensionSuffix() == file.name; });
                if (preset == pack.presets.end())
                    continue;

                juce::StringArray categories;
                for (const auto& category : preset->categories)
                    categories.add (category);
                // Tab-separated: pack folder, preset name (both upper-cased), hand, and categories
                // joined with commas.
                text << "preset\t" << pack.source->folder.toUpperCase() << "\t" << preset->name.toUpperCase() << "\t"
                     << preset->hand << "\t" << categories.joinIntoString (",") << "\n";
            }
        }
        return text;
    }
}
