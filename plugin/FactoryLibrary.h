#pragma once

#include <cstddef>
#include <string>

// The factory presets and pictures carried inside the plug-in.
namespace FactoryLibrary
{
    // The factory preset archive, read in place; null and 0 when the build carries none.
    const void* archiveData() noexcept;
    std::size_t archiveSize() noexcept;
    // The generator's manifest of the archive, as text.
    std::string manifest();
    // The factory preset a new instance loads.
    std::string defaultPresetName();
    // The USER directory's picture.
    const void* userImageData() noexcept;
    std::size_t userImageSize() noexcept;
}
