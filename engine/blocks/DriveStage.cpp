/*
 * Runs a voice's drive stage in place. shape writes the driven, waveshaped voice into the wet work
 * buffer, the waveshaper's DC filter then runs on that buffer, and blendShaped mixes it back over
 * the voice. process chains the three steps and skips the last two when shape returns false.
 * Owners that call the steps themselves must keep that order.
 */
#include "engine/blocks/DriveStage.h"

void DriveStage::prepare (double sampleRate)
{
    waveshaper.prepare (1, sampleRate);
    waveshaper.rippleEnabled = true;
    waveshaper.dcFilterEnabled = true;
}

void DriveStage::process (float* voice, std::size_t count, const DriveStageParameters& parameters)
{
    if (! shape (voice, count, parameters))
        return;
    const auto filter = dcFilterJob();
    if (filter.filter != nullptr)
        filter.filter->process (filter.data, count, 0, filter.parameters);
    blendShaped (voice, count, parameters);
}

bool DriveStage::shape (const float* voice, std::size_t count, const DriveStageParameters& parameters)
{
    if (! enabled || count == 0)
        return false;

    if (! settled)
    {
        // The first block processed, and the first after each reset, settles the DC filter from
        // the current shaper settings before any sample goes through it.
        waveshaper.settleFilter (parameters.shaper);
        settled = true;
    }

    // A drive that holds for the block scales the shaper's input on the way in.
    if (float factor = 1.0f; drive.heldFactorOf (parameters.drive, count, factor))
    {
        // The held factor is folded into the shaper's input, so the voice is read directly and the
        // separate gain pass is skipped.
        waveshaper.processBeforeFilter (voice, factor, wet.get(), count, parameters.shaper);
        return true;
    }
    // A moving drive is applied per sample into the wet buffer, and the waveshaper then works on
    // that buffer.
    drive.apply (voice, wet.get(), count, GainParameters { .gain = parameters.drive });
    waveshaper.processBeforeFilter (wet.get(), count, parameters.shaper);
    return true;
}

void DriveStage::blendShaped (float* voice, std::size_t count, const DriveStageParameters& parameters)
{
    // The voice buffer is the dry input and the output at once.
    waveshaper.kernels().blendSaturated (voice, wet.get(), voice, count, parameters.blend);
}
