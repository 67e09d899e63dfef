#include "engine/synth/PanStage.h"

#include "engine/vector/VectorKit.h"

void PanStage::apply (float* data, std::size_t n, int channel) noexcept
{
    const int count = (int) n;
    if (count <= 0)
        return;

    float low = 0.0f, high = 0.0f;
    VectorKit::minMax (pan.get(), count, low, high);
    if (pan[0] == 0.0f && low == high)
        return;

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
    VectorKit::fill (volume.get(), 1.0f, (int) n);
    VectorKit::zero (panStage.pan.get(), (int) n);
}
