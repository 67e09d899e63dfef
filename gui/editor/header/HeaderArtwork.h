#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The header's vector pictures, carried in the plug-in as SVG text.
namespace HeaderArtwork
{
    // A white ring with a question mark, on transparent ground (800 px square, view box 24).
    extern const char* const helpIconSvg;
    // The maker's mark: a white "K" in a rounded square, on transparent ground.
    extern const char* const makerLogoSvg;

    // The drawable of an SVG text; an empty drawable if the text cannot be read.
    std::unique_ptr<juce::Drawable> createDrawable (const char* svgText);
}
