/*
 * Keeps the settings as copies of the file's VALUE elements under one PROPERTIES element: reload
 * fills them from the file or the former file, getValue and setValue work on them in memory, and
 * nothing reaches the disk until save.
 */
#include "plugin/SettingsFile.h"

#include "presets/PresetParser.h"
#include "presets/RegularFile.h"

namespace
{
    // True only when the path holds neither a regular file nor anything else, so a folder or pipe
    // at the new path keeps the former file from being read.
    bool nothingStandsAt (const juce::File& file)
    {
        return ! RegularFile::exists (file) && ! RegularFile::isSomethingElse (file);
    }
}

SettingsFile::SettingsFile (juce::File fileToUse, juce::File formerFileToUse)
    : file (std::move (fileToUse)), formerFile (std::move (formerFileToUse))
{
}

void SettingsFile::reload()
{
    // Cleared first, so any failed read or parse below leaves no values at all.
    values.deleteAllChildElements();
    readFormerFile = formerFile != juce::File() && nothingStandsAt (file) && RegularFile::exists (formerFile);

    const auto data = RegularFile::read (readFormerFile ? formerFile : file, maxSize);
    if (! data.has_value())
        return;

    const auto document = PresetParser::createDocument (juce::String::createStringFromData (data->getData(), (int) data->getSize()));
    const auto root = document != nullptr ? document->getDocumentElement() : nullptr;
    if (root == nullptr || ! root->hasTagName (values.getTagName()))
        return;

    // A VALUE without a name could never be found by getValue, so it is dropped; every other VALUE
    // is copied whole, child elements included.
    for (const auto* value : root->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name").isNotEmpty())
            values.addChildElement (new juce::XmlElement (*value));
}

juce::String SettingsFile::getValue (const juce::String& key) const
{
    const auto* value = values.getChildByAttribute ("name", key);
    if (value == nullptr)
        return {};

    // A value that read as XML was kept as elements.
    if (const auto* element = value->getFirstChildElement())
        return element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return value->getStringAttribute ("val");
}

void SettingsFile::setValue (const juce::String& key, const juce::String& value)
{
    auto* element = values.getChildByAttribute ("name", key);
    if (element == nullptr)
    {
        element = values.createNewChildElement ("VALUE");
        element->setAttribute ("name", key);
    }
    // Child elements would otherwise shadow the new attribute in getValue.
    element->deleteAllChildElements();
    element->setAttribute ("val", value);
}

bool SettingsFile::save()
{
    if (file == juce::File() || RegularFile::isSomethingElse (file) || ! file.getParentDirectory().createDirectory())
        return false;
    return values.writeTo (file);
}
