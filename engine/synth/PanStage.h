#pragma once

#include "engine/blocks/WorkBuffer.h"

#include <cstddef>

// Pan (-1 left .. +1 right) applied to one output channel of a voice.
class PanStage
{
public:
    virtual ~PanStage() = default;

    // gain = clamp (1 - pan) on channel 0 and clamp (1 + pan) on the others. A centred,
    // constant pan costs nothing.
    void apply (float* data, std::size_t n, int channel) noexcept;

    WorkBuffer pan;
    WorkBuffer work;
};

// The voice's level and pan; modulation adds to both every block.
class VolumeAndPanStage
{
public:
    VolumeAndPanStage();
    virtual ~VolumeAndPanStage() = default;

    void beginBlock (std::size_t n) noexcept;

    WorkBuffer volume;
    PanStage panStage;
};
