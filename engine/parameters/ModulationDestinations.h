#pragma once

#include "engine/parameters/ModulationDestination.h"

#include <string>

// The five modulation sources, numbered as their destination lists are. A later source may
// reach the rates and amounts of the earlier ones, never its own.
namespace ModulationSource
{
    enum : int
    {
        lfo2 = 0,
        lfo1 = 1,
        envelope = 2,
        motionSequencer = 3,
        midiControls = 4,   // modulation wheel, channel pressure and slide share one list
        count = 5
    };
}

// A fresh destination list of one source with only the list fields set (name, depth, limits,
// centring); the routing fields are the owner's to fill. Presets store destinations by entry
// name, so the names and their order never change.
ModulationDestinationList buildModulationDestinations (int source);

// The process-wide read-only copy of a source's list, built on first use by whichever thread
// asks first. It carries no routing fields: anything that binds destinations to parameters or
// buffers works on a copy of its own, so no instance ever points into another's memory.
// A source outside 0..4 throws std::out_of_range.
const ModulationDestinationList& getModulationDestinations (int source);

// "None", "Pitch", "Volume" and "Pan" address buffers of the voice itself, not parameters.
// "Volume" is the voice's level; it shares its name with the master "Volume" parameter,
// which a destination must never reach.
bool isVoiceBufferDestination (const std::string& destinationName);

// The identifier of the parameter a destination drives, or an empty string for the voice's
// own buffers.
std::string destinationParameterName (const std::string& destinationName);
