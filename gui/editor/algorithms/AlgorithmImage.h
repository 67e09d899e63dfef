#pragma once

#include "engine/blocks/FmAlgorithm.h"

#include <juce_graphics/juce_graphics.h>

// A 200 by 200 picture of one algorithm for the algorithm menu: the operator boxes in their
// colours joined by white lines, a square loop at the feedback operator, a stem under each
// carrier and the algorithm's number (index + 1) underneath. The rest is transparent.
juce::Image renderAlgorithmImage (int algorithmIndex, FmAlgorithm algorithm);
