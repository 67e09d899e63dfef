#pragma once

#include "engine/modulation/ArpPlayMode.h"
#include "engine/modulation/NotesStateArpeggiatorOut.h"

#include "engine/blocks/ProcessBlock.h"
#include "engine/core/HeldNote.h"
#include "engine/core/NotesState.h"
#include "engine/core/RandomSource.h"

#include <cstdint>
#include <vector>

// One step of an arpeggio. The instrument plays one note per step.
struct ArpStep
{
    HeldNote note;
    bool played = false;
};

// A note the arpeggiator started: the held note it came from, the note number it sounds at
// (octaves included) and how many samples it has sounded.
struct ArpNote
{
    HeldNote source;
    int note = 60;
    std::int64_t count = 0;
    bool active = true;
};

namespace KeltroDSP
{
    // Turns the held notes into a sequence of single notes, one step per clock pulse. Each step
    // starts its note at the pulse's sample and ends it after `gateFraction` of a step; a step
    // is played `repeat` times before the next. Started and ended notes go to `output`, with
    // their sample positions, for the poly synth.
    //
    // Audio thread only, and nothing here allocates once built: the sequence, the note lists
    // and the output are reserved for the largest arpeggio (maxBaseSteps held notes, five extra
    // octaves, bounced); held notes beyond maxBaseSteps are left out.
    class Arpeggiator : public ProcessBlock
    {
    public:
        static constexpr int maxOctaveRange = 5;
        static constexpr int maxBaseSteps = 128;
        static constexpr int maxSequenceLength = 2 * maxBaseSteps * (maxOctaveRange + 1);
        static constexpr int maxSounding = 256;
        // playCount after a restart: any repeat count is used up, so the next pulse moves on.
        static constexpr std::int32_t restartPlayCount = 99;

        explicit Arpeggiator (RandomSource& randomSource);

        // Rebuilds `sequence` from `input`, the play mode and the octave range; `stepIndex` is
        // kept and wraps when the next step is chosen.
        void buildNoteOrder();
        // Asks for buildNoteOrder at the start of the next render, so a settings change never
        // rebuilds the sequence while it is being played.
        void requestRebuild() noexcept { rebuildPending = true; }
        bool isRebuildPending() const noexcept { return rebuildPending; }

        // Plays `count` samples: a pulse sample (> 0) plays a step there; sounding notes end
        // after ceil(gateFraction × stepLength) samples, counting their first one.
        void render (const float* pulses, int count);
        void playStep (int sampleIndex);
        void releaseNote (const ArpNote& note, int sampleIndex);

        // Samples per step at the current settings: at least one, never beyond the 32-bit range.
        std::int64_t computeStepLength() const noexcept;

        double gateFraction = 0.5;
        std::int32_t repeat = 1;
        double stepsPerBeat = 4.0;
        float freeRateMs = 250.0f;
        bool synced = false;
        std::int32_t playMode = 0;      // index into playModes
        std::int32_t octaveRange = 0;   // 0..maxOctaveRange extra octaves
        std::vector<ArpPlayMode> playModes;
        const NotesState* input = nullptr;
        NotesStateArpeggiatorOut output;
        std::int64_t stepLength = 0;
        std::int32_t stepIndex = 0;
        std::int32_t playCount = 0;
        double tempo = 120.0;
        std::vector<ArpStep> sequence;
        std::vector<ArpNote> currentNotes;
        std::vector<ArpNote> sounding;

    private:
        const ArpPlayMode& currentMode() const noexcept;
        std::int32_t chooseStep (std::int32_t length) noexcept;
        void releaseSameNotes (int sampleIndex);
        void makeRoomForCurrentNotes (int sampleIndex);

        RandomSource& random;
        bool rebuildPending = false;
    };
}
