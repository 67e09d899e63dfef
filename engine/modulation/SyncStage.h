#pragma once

#include "engine/modulation/Clock.h"

#include "engine/blocks/WorkBuffer.h"
#include "engine/core/HostTransport.h"

#include <map>

// The base of the kernel's tempo-driven stages (the arpeggiator and the motion sequencer): a
// step Clock with its gate buffer, the host transport of the current block, and the map from
// parameter ids to the stage's own setting indexes.
//
// Audio thread only: the kernel defers every parameter change to the start of its next block,
// so setParameter, setTransport and rendering never overlap.
class SyncStage
{
public:
    SyncStage() = default;
    virtual ~SyncStage() = default;

    SyncStage (const SyncStage&) = delete;
    SyncStage& operator= (const SyncStage&) = delete;

    virtual void prepare (double newSampleRate);
    // Once per rendered sub-block, before the stage renders. A tempo the host cannot state
    // (zero, negative, not finite) keeps the last usable one, so step lengths stay finite.
    virtual void setTransport (const HostTransport& transport, bool isPlaying);

    // Applies a parameter the kernel has mapped to this stage; unmapped ids are ignored.
    void setParameter (int id, float value);
    // Built once by the kernel.
    void mapSetting (int id, int settingIndex) { settingMap[id] = settingIndex; }

    std::map<int, int> settingMap;
    Clock clock;
    WorkBuffer gate;
    bool playing = false;
    double tempo = 120.0;
    double sampleRate = 44100.0;

protected:
    virtual void applySetting (int settingIndex, float value) = 0;
};
