/*
 * Forwards each FactoryLibrary accessor to the generated IlvexResources tables, so the rest of the
 * plug-in reads the embedded factory presets, manifest and picture without touching those tables
 * itself.
 */
#include "plugin/FactoryLibrary.h"

#include "resources/IlvexResources.h"

namespace FactoryLibrary
{
    const void* archiveData() noexcept { return IlvexResources::factoryArchiveData(); }
    std::size_t archiveSize() noexcept { return IlvexResources::factoryArchiveSize(); }
    // The manifest is built from its pointer and size, so it does not have to end in a null byte.
    std::string manifest() { return { IlvexResources::factoryManifestData(), IlvexResources::factoryManifestSize() }; }
    std::string defaultPresetName() { return IlvexResources::defaultPresetName; }
    const void* userImageData() noexcept { return IlvexResources::userPictureData(); }
    std::size_t userImageSize() noexcept { return IlvexResources::userPictureSize(); }
}
