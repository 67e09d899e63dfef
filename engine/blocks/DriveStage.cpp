#include "engine/blocks/DriveStage.h"

#include "engine/vector/VectorKit.h"

void DriveStage::prepare (double sampleRate)
{
    waveshaper.prepare (1, sampleRate);
    waveshaper.rippleEnabled = true;
    waveshaper.dcFilterEnabled = true;
    blend.curvedGains = false;
}

void DriveStage::process (float* voice, std::size_t count, const DriveStageParameters& parameters)
{
    if (! enabled || count == 0)
        return;

    const int n = (int) count;
    VectorKit::copy (wet.get(), voice, n);
    drive.process (wet.get(), count, GainParameters { parameters.drive });

    if (! settled)
    {
        waveshaper.settleFilter (parameters.shaper);
        settled = true;
    }

    waveshaper.process (wet.get(), count, 0, parameters.shaper);
    VectorKit::tanh (wet.get(), wet.get(), n);

    const float* mix = parameters.blend.buffer;
    if (! parameters.blend.useBuffer)
    {
        VectorKit::fill (blendAmount.get(), parameters.blend.value, n);
        mix = blendAmount.get();
    }
    blend.process (voice, wet.get(), voice, count, mix);
}
