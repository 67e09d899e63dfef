#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Reading files from folders the user controls. Anything can stand there: a named pipe, whose
// opening blocks until someone writes to it; a socket; a link to a device that never ends. Only
// a regular file (after following links) is opened, without blocking, and read up to a cap.
namespace RegularFile
{
    // True when a regular file stands at the path, after following links.
    bool exists (const juce::File& file);

    // True when something stands at the path that is not a regular file: a folder, pipe,
    // socket or device, or a link to one.
    bool isSomethingElse (const juce::File& file);

    // The file's bytes; nothing when it is not a regular file, cannot be read or holds more
    // than maxBytes.
    std::optional<juce::MemoryBlock> read (const juce::File& file, juce::int64 maxBytes);
}
