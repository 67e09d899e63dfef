#include "FactoryLibrary.h"

namespace FactoryLibrary
{
    const void* archiveData() noexcept { return nullptr; }
    std::size_t archiveSize() noexcept { return 0; }
    std::string defaultPresetName() { return "DEFAULT"; }
    const void* userImageData() noexcept { return nullptr; }
    std::size_t userImageSize() noexcept { return 0; }
}
