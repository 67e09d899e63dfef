#pragma once

#include <juce_graphics/juce_graphics.h>

// A font on the embedded typeface at JUCE's default height; the typeface is made once per
// process and shared with the toolkit's fonts.
juce::Font loadEditorTypeface();
