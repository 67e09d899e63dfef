#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pictures of the library: abstract artwork drawn from a motif, three colours and a seed,
// so the same sources always give the same pixels.
namespace Factory
{
    constexpr int pictureSize = 480;

    // Motifs: rings, grid, waves, orbits, bars, bloom, shards, lattice, spiral. False for any other.
    bool isKnownMotif (const juce::String& motif);

    // Background, figure and highlight colours, in that order.
    juce::Image drawPackPicture (const juce::String& motif, const std::vector<juce::Colour>& colours, juce::int64 seed);

    // The USER directory's picture: a white figure on black.
    juce::Image drawUserPicture();

    // PNG, or JPEG at a fixed quality.
    juce::MemoryBlock encodePicture (const juce::Image& picture, bool asJpeg);
}
