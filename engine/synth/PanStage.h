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

    // Volume 1 and pan 0 for the block. The buffers are written only when someone needs their
    // values (holdAt, fillStarts, or a writer that writes them whole from their start values);
    // until then the flags below say what they hold.
    void beginBlock (std::size_t n) noexcept;
    // `buffer` is the volume or the pan.
    bool owns (const float* buffer) const noexcept { return buffer == volume.get() || buffer == panStage.pan.get(); }
    // True, with the start value (1 or 0), for the volume or the pan while nothing has written it
    // since beginBlock.
    bool holdsStart (const float* buffer, float& start) const noexcept;
    // Someone (modulation) wrote into `buffer`: if it is the volume or the pan, it no longer
    // holds its start value.
    void mayWrite (const float* buffer) noexcept;
    // The volume or the pan holds `value` throughout the block (not written again while it does).
    void holdAt (const float* buffer, float value) noexcept;
    // Both buffers hold the block's values, for readers that do not go by the flags.
    void fillStarts() noexcept;

    // Nothing wrote the volume since beginBlock: it holds 1.
    bool volumeIsUnity() const noexcept { return unityVolume; }
    // True, with the value, while the volume holds one value known without a scan (1 or what
    // holdAt gave it).
    bool volumeHolds (float& value) const noexcept
    {
        value = unityVolume ? 1.0f : heldVolume;
        return unityVolume || volumeHeld;
    }
    // Nothing wrote the pan since beginBlock: it holds 0.
    bool panIsCentred() const noexcept { return centredPan; }

    WorkBuffer volume;
    PanStage panStage;

private:
    HeldFill volumeFill, panFill;
    std::size_t length = 0;
    bool unityVolume = false;
    bool centredPan = false;
    bool volumeHeld = false;
    float heldVolume = 1.0f;
};
