/*
 * Lists five arpeggiator modes; Down and Up & Down reuse the ascending algorithm with its reverse
 * or bounce option.
 */
#include "engine/modulation/ArpPlayMode.h"

std::vector<ArpPlayMode> ArpPlayMode::instrumentModes()
{
    return {
        { Algorithm::pressOrder, "Normal", 0, 0 },
        { Algorithm::ascending, "Up", 0, 0 },
        { Algorithm::ascending, "Down", Option::reverse, 0 },
        { Algorithm::ascending, "Up & Down", Option::bounce, 0 },
        { Algorithm::random, "Random", 0, 0 },
    };
}
