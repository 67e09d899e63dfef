/*
 * Splits one flat parameter list into the three bands' descriptors, reading four or two
 * consecutive entries per band.
 */
#include "gui/extra/MultibandDescriptors.h"

std::array<MultibandBandDescriptors, 3> splitMultibandDescriptors (const std::vector<Parameter*>& descriptors)
{
    const bool four = descriptors.size() == 12;
    const size_t perBand = four ? 4 : 2;
    // Positions past the end give null, so a list of three leaves band 1's upper threshold and all
    // of band 2 empty.
    const auto at = [&] (size_t index) { return index < descriptors.size() ? descriptors[index] : nullptr; };

    std::array<MultibandBandDescriptors, 3> bands;
    for (size_t b = 0; b < bands.size(); ++b)
    {
        auto& band = bands[b];
        const size_t first = b * perBand;
        band.lowerThreshold = at (first);
        band.upperThreshold = at (first + 1);
        if (four)
        {
            band.lowerRatio = at (first + 2);
            band.upperRatio = at (first + 3);
            band.fourParameters = true;
        }
    }
    return bands;
}
