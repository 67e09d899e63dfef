#pragma once

// Facts about the factory library that the plug-in and the library's generator share.
namespace IlvexResources
{
    // The factory preset a new instance loads; the generator refuses a library without it.
    inline constexpr const char* defaultPresetName = "WELCOME KEYS";

    // Preset files end in "." followed by this.
    inline constexpr const char* presetExtension = "ilvps";
}
