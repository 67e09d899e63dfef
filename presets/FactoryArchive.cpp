#include "PresetManager.h"

// The walk over the factory archive's entries. The factory packs are not part of this build
// yet, so the archive contributes no directories or presets.
void PresetManager::readArchive()
{
}
