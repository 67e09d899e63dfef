#pragma once

#include "engine/blocks/HeldValues.h"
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

    // Volume 1 and pan 0 for the block; buffers that still hold them from the last block are
    // not written again.
    void beginBlock (std::size_t n) noexcept;
    // Someone (modulation) may write into `buffer` this block: if it is the volume or the pan,
    // it no longer holds its start value.
    void mayWrite (const float* buffer) noexcept;

    // Nothing wrote the volume since beginBlock: it holds 1.
    bool volumeIsUnity() const noexcept { return unityVolume; }
    // Nothing wrote the pan since beginBlock: it holds 0.
    bool panIsCentred() const noexcept { return centredPan; }

    WorkBuffer volume;
    PanStage panStage;

private:
    HeldFill volumeFill, panFill;
    bool unityVolume = false;
    bool centredPan = false;
};
