#pragma once

#include "IlvexBinaryData.h"
#include "resources/FactoryDefaults.h"

#include <cstddef>

// The data compiled into the plug-in (target ilvex_resources): the factory preset archive,
// read in place by the preset manager, the generator's manifest of it (the preset list's facts
// without parsing every preset) and the USER directory's picture.
namespace IlvexResources
{
    inline const void* factoryArchiveData() noexcept { return IlvexBinaryData::FactoryPresets_zip; }
    inline std::size_t factoryArchiveSize() noexcept { return (std::size_t) IlvexBinaryData::FactoryPresets_zipSize; }

    inline const char* factoryManifestData() noexcept { return IlvexBinaryData::FactoryManifest_txt; }
    inline std::size_t factoryManifestSize() noexcept { return (std::size_t) IlvexBinaryData::FactoryManifest_txtSize; }

    inline const void* userPictureData() noexcept { return IlvexBinaryData::UserPicture_png; }
    inline std::size_t userPictureSize() noexcept { return (std::size_t) IlvexBinaryData::UserPicture_pngSize; }
}
