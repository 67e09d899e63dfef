/*
 * Scales a voice's output channel by its pan, and tracks lazily whether the volume and pan buffers
 * still hold their block-start values (1 and 0), writing those values only when holdAt or
 * fillStarts asks. beginBlock must run first each block, since it sets the length and resets the
 * flags.
 */
#include "engine/synth/PanStage.h"

#include "engine/vector/VectorKit.h"

void PanStage::apply (float* data, std::size_t n, int channel) noexcept
{
    const int count = (int) n;
    if (count <= 0)
        return;

    // An all-zero pan gives gain 1 on every channel, so the data stays untouched.
    if (VectorKit::isConstantZero (pan.get(), count))
        return;

    // Example: pan 0.5 gives channel 0 gain 0.5 and other channels 1.5, clamped to 1.
    if (channel == 0)
        VectorKit::constantSubtract (work.get(), 1.0f, pan.get(), count);
    else
        VectorKit::addConstant (work.get(), pan.get(), 1.0f, count);

    VectorKit::clamp (work.get(), work.get(), 0.0f, 1.0f, count);
    VectorKit::multiply (data, data, work.get(), count);
}

VolumeAndPanStage::VolumeAndPanStage()
    : volume (1.0f)
{
}

void VolumeAndPanStage::beginBlock (std::size_t n) noexcept
{
    length = n;
    unityVolume = true;
    centredPan = true;
    volumeHeld = false;
}

bool VolumeAndPanStage::holdsStart (const float* buffer, float& start) const noexcept
{
    start = buffer == volume.get() ? 1.0f : 0.0f;
    return buffer == volume.get() ? unityVolume : buffer == panStage.pan.get() && centredPan;
}

void VolumeAndPanStage::mayWrite (const float* buffer) noexcept
{
    if (buffer == volume.get())
    {
        // The writer overwrote the buffer, so the remembered held fill no longer matches it.
        volumeFill.forget();
        unityVolume = false;
        volumeHeld = false;
    }
    else if (buffer == panStage.pan.get())
    {
        panFill.forget();
        centredPan = false;
    }
}

void VolumeAndPanStage::holdAt (const float* buffer, float value) noexcept
{
    if (buffer == volume.get())
    {
        volumeFill.fill (volume.get(), value, length);
        unityVolume = false;
        volumeHeld = true;
        // Lets volumeHolds report this value without scanning the buffer.
        heldVolume = value;
    }
    else if (buffer == panStage.pan.get())
    {
        panFill.fill (panStage.pan.get(), value, length);
        centredPan = false;
    }
}

void VolumeAndPanStage::fillStarts() noexcept
{
    if (unityVolume)
        volumeFill.fill (volume.get(), 1.0f, length);
    if (centredPan)
        panFill.fill (panStage.pan.get(), 0.0f, length);
}
