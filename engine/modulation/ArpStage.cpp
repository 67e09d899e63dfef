/*
 * Links the arpeggiator to the step clock of its SyncStage base. Preparing and transport updates
 * go to the base first, then pass the sample rate and the stage's tempo on to the arpeggiator.
 * Settings arrive as floats and are rounded to whole numbers.
 */
#include "engine/modulation/ArpStage.h"

#include <algorithm>
#include <cmath>

void ArpStage::prepare (double newSampleRate)
{
    SyncStage::prepare (newSampleRate);
    arpeggiator.prepare (1, newSampleRate);
}

void ArpStage::setTransport (const HostTransport& transport, bool isPlaying)
{
    SyncStage::setTransport (transport, isPlaying);
    arpeggiator.tempo = tempo;
}

void ArpStage::restartPhrase() noexcept
{
    clock.sampleCounter = 0;
    arpeggiator.stepIndex = 0;
    // With playCount at restartPlayCount, the next playStep picks a new step instead of repeating
    // the last one, for repeat counts up to that value, and stepIndex 0 makes it the first step.
    arpeggiator.playCount = KeltroDSP::Arpeggiator::restartPlayCount;
}

void ArpStage::applySetting (int settingIndex, float value)
{
    // Rounded to nearest: 2.6 gives 3, 2.4 gives 2.
    const auto whole = (std::int32_t) std::lround (value);

    switch (settingIndex)
    {
        case Setting::syncMode:
            syncMode = whole;
            break;
        case Setting::gate:
            // A gate of 50 gives 0.5 of a step; zero or below is held at 0.01 of a step.
            arpeggiator.gateFraction = std::max ((double) value / 100.0, 0.01);
            break;
        case Setting::playMode:
            // Only a real change requests a rebuild, so resending the same value leaves the
            // sequence as it is.
            if (whole != arpeggiator.playMode)
            {
                arpeggiator.playMode = whole;
                arpeggiator.requestRebuild();
            }
            break;
        case Setting::octaveRange:
            if (whole != arpeggiator.octaveRange)
            {
                arpeggiator.octaveRange = whole;
                arpeggiator.requestRebuild();
            }
            break;
        case Setting::repeat:
            arpeggiator.repeat = whole;
            break;
        default:
            break;
    }
}
