#pragma once

#include "FactoryDefaults.h"
#include "IlvexBinaryData.h"

#include <cstddef>

// The data compiled into the plug-in (target ilvex_resources): the factory preset archive,
// read in place by the preset manager, and the USER directory's picture.
namespace IlvexResources
{
    inline const void* factoryArchiveData() noexcept { return IlvexBinaryData::FactoryPresets_zip; }
    inline std::size_t factoryArchiveSize() noexcept { return (std::size_t) IlvexBinaryData::FactoryPresets_zipSize; }

    inline const void* userPictureData() noexcept { return IlvexBinaryData::UserPicture_png; }
    inline std::size_t userPictureSize() noexcept { return (std::size_t) IlvexBinaryData::UserPicture_pngSize; }
}
