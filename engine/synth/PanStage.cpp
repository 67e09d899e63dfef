#include "engine/synth/PanStage.h"

#include "engine/vector/VectorKernels.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>

void PanStage::apply (float* data, std::size_t n, int channel) noexcept
{
    const int count = (int) n;
    if (count <= 0)
        return;

    if (VectorKit::isConstantZero (pan.get(), count))
        return;

    if (channel == 0)
        VectorKit::constantSubtract (work.get(), 1.0f, pan.get(), count);
    else
        VectorKit::addConstant (work.get(), pan.get(), 1.0f, count);

    VectorKit::clamp (work.get(), work.get(), 0.0f, 1.0f, count);
    VectorKit::multiply (data, data, work.get(), count);
}

void PanStage::addPanned (float* mix, const float* voice, const float* volume, std::size_t n, int channel) const noexcept
{
    const int count = (int) n;
    const float* p = pan.get();
    if (VectorKit::isConstantZero (p, count))
    {
        if (volume == nullptr)
            VectorKit::add (mix, mix, voice, count);
        else
            VectorKit::multiplyAccumulate (mix, voice, volume, count);
        return;
    }

    // 1 - pan on the left, pan + 1 on the right, limited to 0..1 as clamp does (min first; a
    // NaN passes both, hence the operands' order in the batch min and max).
    const bool left = channel == 0;
    using VectorKernels::Batch;
    const Batch one (1.0f), zero (0.0f);
    const auto gains = [left, one, zero] (const Batch& panValues) {
        return xsimd::max (zero, xsimd::min (one, left ? one - panValues : panValues + one));
    };
    const auto gain = [left] (float panValue) { return std::max (std::min (left ? 1.0f - panValue : panValue + 1.0f, 1.0f), 0.0f); };

    std::size_t i = 0;
    for (; i + VectorKernels::batchSize <= n; i += VectorKernels::batchSize)
    {
        const auto panned = Batch::load_unaligned (voice + i) * gains (Batch::load_unaligned (p + i));
        const auto scaled = volume == nullptr ? panned : panned * Batch::load_unaligned (volume + i);
        (Batch::load_unaligned (mix + i) + scaled).store_unaligned (mix + i);
    }
    for (; i < n; ++i)
    {
        const float panned = voice[i] * gain (p[i]);
        mix[i] += volume == nullptr ? panned : panned * volume[i];
    }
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
}

bool VolumeAndPanStage::holdsStart (const float* buffer, float& start) const noexcept
{
    start = buffer == volume.get() ? 1.0f : 0.0f;
    return buffer == volume.get() ? unityVolume : buffer == panStage.pan.get() && centredPan;
}

void VolumeAndPanStage::prepareWrite (const float* buffer) noexcept
{
    if (buffer == volume.get() && unityVolume)
        volumeFill.fill (volume.get(), 1.0f, length);
    else if (buffer == panStage.pan.get() && centredPan)
        panFill.fill (panStage.pan.get(), 0.0f, length);
}

void VolumeAndPanStage::mayWrite (const float* buffer) noexcept
{
    if (buffer == volume.get())
    {
        volumeFill.forget();
        unityVolume = false;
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
    }
    else if (buffer == panStage.pan.get())
    {
        panFill.fill (panStage.pan.get(), value, length);
        centredPan = false;
    }
}

void VolumeAndPanStage::fillStarts() noexcept
{
    prepareWrite (volume.get());
    prepareWrite (panStage.pan.get());
}
