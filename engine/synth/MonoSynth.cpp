#include "engine/synth/MonoSynth.h"

MonoSynth::MonoSynth()
{
    lastNote.note = 60;
    lastNote.velocity = 0;
    for (std::size_t k = 0; k < expression.size(); ++k)
        expression[k] = joinedExpression[k].get();
}

void MonoSynth::setVoice (std::uint64_t index, ParameterBufferList& list)
{
    voiceIndex = index;
    parameterBuffers = &list;
}

void MonoSynth::giveUpLastNote() noexcept
{
    releaseLastNote();
    lastSerial = 0;
}

void MonoSynth::releaseLastNote() noexcept
{
    if (lastNote.velocity == 0)
        return;
    lastNote.velocity = 0;
    // The release belongs to the current block: the note-on's own offset may lie in a block
    // long gone, and waiting for it would hold the note that many samples too long.
    lastNote.startOffset = 0;
    pendingNotes.push (lastNote);
}
