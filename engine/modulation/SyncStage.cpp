/*
 * Keeps the stage's clock in step with the sample rate and the host transport, and passes mapped
 * parameter ids on to `applySetting`.
 */
#include "engine/modulation/SyncStage.h"

void SyncStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    clock.prepare (1, newSampleRate);
}

void SyncStage::setTransport (const HostTransport& transport, bool isPlaying)
{
    playing = isPlaying;
    tempo = usableTempo (transport.bpm, tempo);
    // The clock gets the filtered tempo, not the host's raw bpm.
    clock.followTransport (tempo, transport.ppqPosition, isPlaying);
}

void SyncStage::setParameter (int id, float value)
{
    const auto found = settingMap.find (id);
    if (found != settingMap.end())
        applySetting (found->second, value);
}
