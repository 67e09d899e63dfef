#pragma once

#include "presets/Preset.h"

#include "engine/parameters/ParameterList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

// Reads and writes preset files: XML property lists whose "dict" pairs each "key" (a
// parameter identifier or "Categories") with a value element. A parameter state is a tree
// with one child per host parameter carrying "id" and "value" in the parameter's own units.
//
// Preset files are outside input. Documents reach the parser only through createDocument or
// readDocument, which refuse DTD internal subsets and entity declarations (JUCE's reader
// would expand them), deep nesting (its reader recurses) and texts over maxDocumentSize.
// The reader lets no non-finite number through and clamps values into their parameter's range.
class PresetParser
{
public:
    static constexpr juce::int64 maxDocumentSize = 1 << 20;

    PresetParser() = default;
    virtual ~PresetParser() = default;

    // A copy of defaultState with the values the document names; the default state for an
    // unreadable document.
    virtual juce::ValueTree parsePreset (juce::ValueTree defaultState, juce::XmlDocument* document,
                                         const ParameterList* parameters);

    // The element tree of a preset file: categories (lower case) first, then one entry per
    // child of `state` in the state's order.
    virtual std::unique_ptr<juce::XmlElement> writePreset (juce::ValueTree state, const ParameterList* parameters,
                                                           std::vector<juce::String> categories);

    // Called by writePreset after the categories, before the parameters.
    virtual void writeHook (juce::XmlElement* dict) {}

    virtual PresetPackInfo parsePackInfo (juce::XmlDocument* document);

    // Called by the processor around saving and restoring the host state.
    virtual void stateSavedHook (juce::ValueTree& state) {}
    virtual void stateRestoredHook (juce::XmlElement& xml) {}

    // The lower-case names of the document's "Categories" array.
    static std::vector<juce::String> readCategories (juce::XmlDocument* document);

    // Null when the text is refused (see above).
    static std::unique_ptr<juce::XmlDocument> createDocument (const juce::String& text);
    // Null when the file is not a regular file, cannot be read, is larger than maxDocumentSize
    // or is refused.
    static std::unique_ptr<juce::XmlDocument> readDocument (const juce::File& file);

    // The bytes of a preset file: XML declaration, an empty line, two-space indentation, CR LF.
    static juce::MemoryBlock toFileBytes (const juce::XmlElement& preset);

    // Six significant digits of the value as a float: 0, 0.58, -71.33, 1e-05, 1e+06.
    static juce::String formatReal (double value);
};
