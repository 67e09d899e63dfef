#include "presets/PresetManager.h"

// The walk over the factory archive, in the archive's own entry order. A folder entry opens a
// pack; the files after it belong to that pack until the next folder entry. A file before the
// first pack folder has no pack to join and is skipped, as is any file that is neither a
// preset nor its pack's description or picture.
void PresetManager::readArchive()
{
    if (archive == nullptr)
        return;

    const juce::String extension (presetExtension);
    const juce::String presetSuffix = "." + extension;
    PresetDirectory* pack = nullptr;

    for (int index = 0; index < archive->getNumEntries(); ++index)
    {
        const auto entryName = archive->getEntry (index)->filename;

        if (entryName == "Presets/")
            continue;

        if (entryName.endsWithChar ('/'))
        {
            // "Presets/Xyz/" is the pack XYZ.
            pack = addPackDirectory (entryName.dropLastCharacters (1).toUpperCase().fromFirstOccurrenceOf ("/", false, false));
            continue;
        }

        if (pack == nullptr)
            continue;

        // The extension counts only at the end, so "notes.ilvps.txt" is no preset.
        if (extension.isEmpty() || entryName.endsWith (presetSuffix))
        {
            // "Presets/Xyz/Warm Pad.ilvps" is the preset WARM PAD.
            const auto name = entryName.dropLastCharacters (extension.length() + 1)
                                  .fromFirstOccurrenceOf ("/", false, false)
                                  .fromFirstOccurrenceOf ("/", false, false)
                                  .toUpperCase();
            addArchivePreset (index, pack, name);
        }
        else if (entryName.contains ("packInfo.plist"))
        {
            const auto document = PresetParser::createDocument (readArchiveEntry (index));
            pack->packInfo = parser->parsePackInfo (document.get());
        }
        else if (entryName.contains ("packImage.png"))
        {
            pack->setImageSource ([this, index]
            {
                // PNG or JPEG, whatever the name says: the format is chosen by the content.
                const std::unique_ptr<juce::InputStream> stream (archive->createStreamForEntry (index));
                return stream != nullptr ? juce::ImageFileFormat::loadFrom (*stream) : juce::Image();
            });
        }
    }
}
