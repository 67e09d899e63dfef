/*
 * Turns preset documents into parameter states and back, and reads pack information and
 * categories, all from a plist whose top dict alternates "key" elements with value elements. Every
 * parse goes through createDocument, which refuses text that is over the size limit or that
 * isSafeMarkup rejects, before JUCE's reader sees it. walkDict is the shared traversal: it pairs
 * each element with the latest key and lets the caller stop early. Numbers read from or written to
 * presets pass through clampToParameter, which bounds them to float range and to the parameter's
 * range.
 */
#include "presets/PresetParser.h"
#include "presets/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace
{
    // Property lists are four levels deep; JUCE's reader recurses once per level.
    constexpr int maxNestingDepth = 64;

    // The property names for each state child's parameter identifier and its value.
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");

    // The length check comes before memcmp, so a prefix near the end of the text is never read
    // past the buffer.
    bool startsWith (const char* text, std::size_t length, std::size_t position, const char* prefix)
    {
        const auto prefixLength = std::strlen (prefix);
        return length - position >= prefixLength && std::memcmp (text + position, prefix, prefixLength) == 0;
    }

    bool startsWithIgnoringCase (const char* text, std::size_t length, std::size_t position, const char* prefix)
    {
        const auto prefixLength = std::strlen (prefix);
        if (length - position < prefixLength)
            return false;
        for (std::size_t i = 0; i < prefixLength; ++i)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) text[position + i])
                != juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) prefix[i]))
                return false;
        return true;
    }

    // Position just past `terminator`, or `length` when it never comes.
    std::size_t skipPast (const char* text, std::size_t length, std::size_t position, const char* terminator)
    {
        // The search runs only over the text from position onwards.
        const std::string_view rest (text + position, length - position);
        const auto found = rest.find (terminator);
        return found == std::string_view::npos ? length : position + found + std::strlen (terminator);
    }

    // Walks the markup the way JUCE's reader will and refuses what it would expand or
    // recurse on without limit: declarations with an internal subset, entity declarations,
    // and elements nested deeper than a preset ever is. Malformed text passes; the reader
    // itself rejects it.
    bool isSafeMarkup (const juce::String& text)
    {
        // The scan works on the UTF-8 bytes; every markup sign it looks for is ASCII, so
        // multi-byte characters can never be mistaken for one.
        const char* data = text.toRawUTF8();
        const std::size_t length = std::strlen (data);
        int depth = 0;

        for (std::size_t i = 0; i < length;)
        {
            if (data[i] != '<')
            {
                ++i;
                continue;
            }

            if (startsWith (data, length, i, "<!--"))
            {
                i = skipPast (data, length, i + 4, "-->");
            }
            else if (startsWith (data, length, i, "<![CDATA["))
            {
                i = skipPast (data, length, i + 9, "]]>");
            }
            else if (startsWith (data, length, i, "<?"))
            {
                i = skipPast (data, length, i + 2, "?>");
            }
            else if (startsWith (data, length, i, "<!"))
            {
                // Entity declarations are refused in any letter case.
                if (startsWithIgnoringCase (data, length, i, "<!ENTITY"))
                    return false;
                const auto end = skipPast (data, length, i, ">");
                // A "[" anywhere up to the next ">" marks an internal subset, as in "<!DOCTYPE x
                // [", which is refused.
                if (std::string_view (data + i, end - i).find ('[') != std::string_view::npos)
                    return false;
                i = end;
            }
            else if (startsWith (data, length, i, "</"))
            {
                --depth;
                i = skipPast (data, length, i, ">");
            }
            else
            {
                std::size_t j = i + 1;
                char quote = 0;
                // Quote tracking keeps a ">" inside an attribute value from ending the tag.
                for (; j < length; ++j)
                {
                    if (quote != 0)
                    {
                        if (data[j] == quote)
                            quote = 0;
                    }
                    else if (data[j] == '"' || data[j] == '\'')
                    {
                        quote = data[j];
                    }
                    else if (data[j] == '>')
                    {
                        break;
                    }
                }

                // A self-closing tag does not count towards the depth. For "<a><b/></a>", "<a>"
                // raises it to 1, "<b/>" leaves it there, and "</a>" brings it back to 0. A tag
                // with no closing ">" is not counted.
                if (j < length && data[j - 1] != '/' && ++depth > maxNestingDepth)
                    return false;
                i = j + 1;
            }
        }

        return true;
    }

    // A decimal number as text, or nothing: no "nan", no "inf", no trailing rubbish.
    std::optional<double> parseNumber (const juce::String& text)
    {
        // The leading "+" is removed because std::from_chars does not accept one. For example "
        // +0.5 " becomes "0.5", while "1e3x" is refused since not all of it was read.
        auto trimmed = text.trim();
        if (trimmed.startsWithChar ('+'))
            trimmed = trimmed.substring (1);

        const char* begin = trimmed.toRawUTF8();
        const char* end = begin + std::strlen (begin);
        double value = 0.0;
        const auto result = std::from_chars (begin, end, value, std::chars_format::general);
        // from_chars reads "nan" and "inf"; isfinite turns them away.
        if (result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
            return std::nullopt;
        return value;
    }

    double clampToParameter (double value, const Parameter* parameter)
    {
        // Bounding to float range first keeps the later float casts defined; for example 1e300
        // becomes the largest float even when there is no parameter.
        constexpr double largest = std::numeric_limits<float>::max();
        value = std::clamp (value, -largest, largest);
        if (parameter == nullptr)
            return value;
        // min and then max, so the parameter's minimum is applied last.
        return std::max (std::min (value, (double) parameter->maximum), (double) parameter->minimum);
    }

    const Parameter* findParameter (const ParameterList* parameters, const juce::String& identifier)
    {
        if (parameters == nullptr || identifier.isEmpty())
            return nullptr;
        // An empty identifier is never looked up.
        return parameters->findHostParameter (identifier.toStdString());
    }

    juce::String fromUtf8 (const std::string& text)
    {
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    // The integer whose display text is `text`, tried upwards from the minimum; 0 when none is.
    double valueOfText (const Parameter& parameter, const juce::String& text)
    {
        // For example, a range of 0 to 3 tries 0, 1, 2 and 3 and returns the first whose text
        // matches exactly. An unmatched text gives 0, which the caller still clamps to the range.
        const auto first = (long long) std::trunc (parameter.minimum);
        const auto last = (long long) std::floor (parameter.maximum);
        for (auto candidate = first; candidate <= last; ++candidate)
            if (fromUtf8 (parameter.getText ((float) candidate)) == text)
                return (double) candidate;
        return 0.0;
    }

    // The value a state child holds, made safe to write: finite and inside its parameter's range.
    double writableValue (const juce::ValueTree& child, const Parameter* parameter)
    {
        const double value = child.getProperty (valueProperty);
        if (std::isfinite (value))
            return clampToParameter (value, parameter);
        // A non-finite stored value is replaced by the parameter's clamped default, or by 0 when
        // the identifier names no parameter.
        return parameter != nullptr ? clampToParameter (parameter->defaultValue, parameter) : 0.0;
    }

    // Visits the children of the document's dict in order, each with the current key (a "key"
    // element sets it before it is visited itself). The visitor returns false to stop.
    template <typename Visitor>
    void walkDict (juce::XmlDocument* document, Visitor&& visit)
    {
        if (document == nullptr)
            return;

        // Only the first child of the root is walked, which in a plist is the top dict.
        const auto root = document->getDocumentElement();
        auto* dict = root != nullptr ? root->getFirstChildElement() : nullptr;
        if (dict == nullptr)
            return;

        juce::String key;
        for (auto* element : dict->getChildIterator())
        {
            // The key element itself is also visited, with key already set to its own text.
            if (element->hasTagName ("key"))
                key = element->getAllSubText();
            if (! visit (key, *element))
                return;
        }
    }

    void addTextChild (juce::XmlElement& parent, const char* tag, const juce::String& text)
    {
        parent.createNewChildElement (tag)->addTextElement (text);
    }
}

juce::ValueTree PresetParser::parsePreset (juce::ValueTree defaultState, juce::XmlDocument* document,
                                           const ParameterList* parameters)
{
    // The result starts from a copy of the defaults, so a parameter the document leaves out keeps
    // its default, and the caller's tree is never changed.
    auto result = defaultState.createCopy();

    walkDict (document, [&result, parameters] (const juce::String& key, const juce::XmlElement& element)
    {
        const bool isNumber = element.hasTagName ("real") || element.hasTagName ("integer");
        if (! isNumber && ! element.hasTagName ("string"))
            return true;

        const auto text = element.getAllSubText();
        auto child = result.getChildWithProperty (idProperty, key);
        // Elements with empty text, an empty key, or a key matching no state child are skipped
        // without stopping the walk.
        if (text.isEmpty() || key.isEmpty() || ! child.isValid())
            return true;

        const auto* parameter = findParameter (parameters, key);

        if (isNumber)
        {
            // Text that is not a plain finite decimal leaves the default in place.
            if (const auto number = parseNumber (text))
                child.setProperty (valueProperty, clampToParameter (*number, parameter), nullptr);
        }
        else if (parameter != nullptr && parameter->destinations != nullptr)
        {
            // A destination is stored as the index of the entry whose name matches; an unknown
            // name leaves the default.
            const auto& entries = parameter->destinations->entries;
            const auto name = text.toStdString();
            const auto found = std::find_if (entries.begin(), entries.end(),
                                             [&name] (const ModulationDestination& d) { return d.name == name; });
            if (found != entries.end())
                child.setProperty (valueProperty,
                                   clampToParameter ((double) std::distance (entries.begin(), found), parameter), nullptr);
        }
        else if (parameter != nullptr && parameter->hasFlag (ParameterFlag::TextInPresets))
        {
            // The parameter's value is found from its display text by valueOfText.
            child.setProperty (valueProperty, clampToParameter (valueOfText (*parameter, text), parameter), nullptr);
        }
        return true;
    });

    return result;
}

std::unique_ptr<juce::XmlElement> PresetParser::writePreset (juce::ValueTree state, const ParameterList* parameters,
                                                             std::vector<juce::String> categories)
{
    auto plist = std::make_unique<juce::XmlElement> ("plist");
    plist->setAttribute ("version", "1.0");
    auto* dict = plist->createNewChildElement ("dict");

    // Categories are written in lower case, the same form readCategories produces, so a saved
    // preset reads back the same way.
    if (! categories.empty())
    {
        addTextChild (*dict, "key", "Categories");
        auto* array = dict->createNewChildElement ("array");
        for (const auto& category : categories)
            addTextChild (*array, "string", category.toLowerCase());
    }

    // writeHook gets the dict after the categories and before the parameter entries.
    writeHook (dict);

    // Each state child becomes a key element followed by one value element, in the state's order.
    for (const auto& child : state)
    {
        const auto identifier = child.getProperty (idProperty).toString();
        addTextChild (*dict, "key", identifier);

        const auto* parameter = findParameter (parameters, identifier);
        const double value = writableValue (child, parameter);

        if (parameter != nullptr && parameter->destinations != nullptr && ! parameter->destinations->entries.empty())
        {
            const auto& entries = parameter->destinations->entries;
            // The value is truncated to an integer and held to the list's index range; for example
            // 7.9 with five entries picks index 4.
            const auto index = std::clamp<long long> ((long long) value, 0, (long long) entries.size() - 1);
            addTextChild (*dict, "string", fromUtf8 (entries[(std::size_t) index].name));
        }
        else if (parameter != nullptr && parameter->hasFlag (ParameterFlag::TextInPresets))
        {
            // A whole number: -0.5 truncates to 0, never to a "-0" text.
            addTextChild (*dict, "string", fromUtf8 (parameter->getText ((float) (long long) value)));
        }
        else
        {
            // Any other value is written as a real by formatReal.
            addTextChild (*dict, "real", formatReal (value));
        }
    }

    return plist;
}

PresetPackInfo PresetParser::parsePackInfo (juce::XmlDocument* document)
{
    PresetPackInfo info;
    info.type = PresetDirectoryType::Pack;
    bool descriptionIsForDesktop = false;

    walkDict (document, [&info, &descriptionIsForDesktop] (const juce::String& key, const juce::XmlElement& element)
    {
        // The pack is marked when a key element with this text is found, whatever value follows
        // it.
        if (element.hasTagName ("key") && key == "KeltroPack")
            info.isMakerPack = true;

        const auto text = element.getAllSubText();
        if (! element.hasTagName ("string") || text.isEmpty())
            return true;

        // Only string values with text are taken; a later entry for the same key replaces an
        // earlier one.
        if (key == "PackName")
        {
            info.packName = text;
        }
        else if (key == "PackDescription_desktop")
        {
            info.packDescription = text;
            // The flag makes the desktop description win in either order: a plain description that
            // comes after it is ignored, and one that came before it is overwritten.
            descriptionIsForDesktop = true;
        }
        else if (key == "PackDescription" && ! descriptionIsForDesktop)
        {
            info.packDescription = text;
        }
        else if (key == "WebURL")
        {
            info.webUrl = juce::URL (text);
        }
        return true;
    });

    return info;
}

std::vector<juce::String> PresetParser::readCategories (juce::XmlDocument* document)
{
    std::vector<juce::String> categories;

    // Only the first "Categories" array is read; returning false stops the walk there.
    walkDict (document, [&categories] (const juce::String& key, const juce::XmlElement& element)
    {
        if (! element.hasTagName ("array") || key != "Categories")
            return true;

        for (auto* item : element.getChildIterator())
        {
            const auto text = item->getAllSubText();
            // Text nodes between the items are skipped, and each item is stored in lower case.
            if (! item->isTextElement() && text.isNotEmpty())
                categories.push_back (text.toLowerCase());
        }
        return false;
    });

    return categories;
}

std::unique_ptr<juce::XmlDocument> PresetParser::createDocument (const juce::String& text)
{
    // The limit applies to the UTF-8 byte count, the same measure readDocument reads the file by;
    // either failed check gives null.
    if ((juce::int64) text.getNumBytesAsUTF8() > maxDocumentSize || ! isSafeMarkup (text))
        return nullptr;
    return std::make_unique<juce::XmlDocument> (text);
}

std::unique_ptr<juce::XmlDocument> PresetParser::readDocument (const juce::File& file)
{
    // The read is capped at the same limit, so an oversized file is refused before it is turned
    // into text.
    const auto data = RegularFile::read (file, maxDocumentSize);
    if (! data.has_value())
        return nullptr;
    return createDocument (juce::String::createStringFromData (data->getData(), (int) data->getSize()));
}

juce::MemoryBlock PresetParser::toFileBytes (const juce::XmlElement& preset)
{
    juce::MemoryOutputStream out;
    preset.writeTo (out, juce::XmlElement::TextFormat());
    return out.getMemoryBlock();
}

juce::String PresetParser::formatReal (double value)
{
    char text[32];
    // Six significant digits from the float value; for example 0.1 gives "0.1" and 1234567 gives
    // "1.23457e+06". "0" is written if conversion fails.
    const auto result = std::to_chars (text, text + sizeof (text), (float) value, std::chars_format::general, 6);
    if (result.ec != std::errc())
        return "0";
    return juce::String (text, (std::size_t) (result.ptr - text));
}
