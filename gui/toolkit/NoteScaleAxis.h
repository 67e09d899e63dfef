#pragma once

#include "gui/toolkit/XYControlView.h"

// Frequencies laid out on the note scale between an axis's bounds, so that equal distances
// are equal musical intervals (the middle of 20 Hz .. 20 kHz is their geometric mean).
// A bound at or below 0 Hz counts as note -1500.

// The position of a frequency, 0 at the axis's minimum and 1 at its maximum; not clamped.
// An axis whose bounds are the same note gives 0.
float frequencyToNormalisedPosition (float frequency, const XYAxis&);

// The frequency at a position; 0 Hz at or below note -1500, and never above note 1499.
float frequencyFromNormalisedPosition (float position, const XYAxis&);
