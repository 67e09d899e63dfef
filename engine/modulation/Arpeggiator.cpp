/*
 * Turns the held notes of `input` into a note sequence and plays it one step per clock pulse,
 * writing note starts and releases with their sample positions to `output`. buildNoteOrder makes
 * the sequence from the held notes, the play mode and the octave range. render first runs a
 * requested rebuild, then walks the pulse buffer, calling playStep on each pulse and counting
 * every sounding note toward its gate length. playStep picks the step, ends sounding notes of the
 * same number, starts the new one and trims `sounding` to its capacity.
 */
#include "engine/modulation/Arpeggiator.h"

#include "engine/modulation/ClockPosition.h"

#include <algorithm>

namespace KeltroDSP
{
    Arpeggiator::Arpeggiator (RandomSource& randomSource)
        : playModes (ArpPlayMode::instrumentModes()), random (randomSource)
    {
        sequence.reserve (maxSequenceLength);
        currentNotes.reserve (1);
        // makeRoomForCurrentNotes trims against this capacity, so the insert in playStep stays
        // within the reserved memory.
        sounding.reserve (maxSounding);
    }

    const ArpPlayMode& Arpeggiator::currentMode() const noexcept
    {
        // A playMode outside the list is clamped: with five modes, 7 selects index 4 and -1
        // selects index 0.
        return playModes[(std::size_t) std::clamp (playMode, 0, (std::int32_t) playModes.size() - 1)];
    }

    void Arpeggiator::buildNoteOrder()
    {
        // Cleared first, so the flag is off even when the early return below leaves the sequence
        // empty.
        rebuildPending = false;
        sequence.clear();

        if (input == nullptr || input->heldNotes.empty())
            return;

        const auto& mode = currentMode();

        // Sustained notes count as held.
        for (const auto& held : input->heldNotes)
        {
            // At most maxBaseSteps held notes enter; the rest are left out.
            if ((int) sequence.size() == maxBaseSteps)
                break;
            sequence.push_back ({ held, false });
        }

        // Insertion sort: stable, so equal note numbers keep their order of arrival, and it
        // needs no scratch memory.
        if (mode.algorithm != ArpPlayMode::Algorithm::pressOrder)
            for (std::size_t i = 1; i < sequence.size(); ++i)
                for (std::size_t j = i; j > 0 && sequence[j].note.note < sequence[j - 1].note.note; --j)
                    std::swap (sequence[j], sequence[j - 1]);

        const auto baseSteps = sequence.size();
        const auto octaves = std::clamp (octaveRange, 0, maxOctaveRange);

        // Each extra octave appends the base steps 12 semitones higher: notes 60 64 with octave
        // range 2 give 60 64 72 76 84 88.
        for (int octave = 1; octave <= octaves; ++octave)
        {
            for (std::size_t i = 0; i < baseSteps; ++i)
            {
                auto raised = sequence[i];
                raised.note.note += 12 * octave;
                sequence.push_back (raised);
            }
        }

        // Reversed after the octaves are added, so the whole range runs from its top note down.
        if (mode.has (ArpPlayMode::Option::reverse))
            std::reverse (sequence.begin(), sequence.end());

        // A B C D becomes A B C D C B; a single step is not bounced.
        if (mode.has (ArpPlayMode::Option::bounce) && sequence.size() >= 2)
            for (auto i = sequence.size() - 2; i >= 1; --i)
                sequence.push_back (sequence[i]);
    }

    std::int64_t Arpeggiator::computeStepLength() const noexcept
    {
        // At 120 bpm, 48 kHz and 4 steps per beat, a step is 60/120*48000/4 = 6000 samples; free
        // at 250 ms it is 12000.
        if (synced)
            return wholeSamples (60.0 / tempo * sampleRate / stepsPerBeat);
        return wholeSamples ((double) freeRateMs / 1000.0 * sampleRate);
    }

    void Arpeggiator::render (const float* pulses, int count)
    {
        // Rebuilt before any pulse of this block, so the sequence never changes while the steps
        // below are played.
        if (rebuildPending)
            buildNoteOrder();

        stepLength = computeStepLength();
        // gateFraction 0.5 of 6000 samples gives 3000; a note ends on the sample where its count
        // reaches 3000.
        const double gateLength = gateFraction * (double) stepLength;

        for (int i = 0; i < count; ++i)
        {
            // The step plays before the gate count, so a new note counts its pulse sample as its
            // first.
            if (pulses[i] > 0.0f)
                playStep (i);

            for (auto& note : sounding)
            {
                if (note.active && (double) ++note.count >= gateLength)
                {
                    releaseNote (note, i);
                    note.active = false;
                }
            }
        }

        // Ended notes stay flagged inactive during the loop and are removed in one pass here.
        std::erase_if (sounding, [] (const ArpNote& note) { return ! note.active; });
    }

    std::int32_t Arpeggiator::chooseStep (std::int32_t length) noexcept
    {
        // stepIndex may lie past a sequence that a rebuild shortened; the remainder brings it into
        // 0..length-1, e.g. 9 with 4 steps gives 1. playStep never calls this with an empty
        // sequence.
        stepIndex %= length;
        if (stepIndex < 0)
            stepIndex += length;

        if (currentMode().algorithm != ArpPlayMode::Algorithm::random)
            return stepIndex;

        return length < 2 ? 0 : random.nextInt() % length;
    }

    void Arpeggiator::playStep (int sampleIndex)
    {
        if (input == nullptr || input->heldNotes.empty())
            return;

        // The same notes replay until playCount reaches repeat: with repeat 2, each step sounds on
        // two pulses.
        if (playCount >= repeat)
        {
            // Held notes without a sequence (no rebuild yet) play nothing rather than guess.
            if (sequence.empty())
                return;

            playCount = 0;
            auto& step = sequence[(std::size_t) chooseStep ((std::int32_t) sequence.size())];

            currentNotes.clear();
            currentNotes.push_back ({ step.note, step.note.note, 0, true });
            step.played = true;
            ++stepIndex;
        }

        // Ends any sounding note at the new note's number at this sample, before its noteOn.
        releaseSameNotes (sampleIndex);

        for (const auto& note : currentNotes)
            output.noteOn (note.note, std::clamp (note.source.velocity, 1, 127), note.source.channel, sampleIndex);

        // Called before the insert, so sounding plus the current notes fits within the reserved
        // capacity.
        makeRoomForCurrentNotes (sampleIndex);
        sounding.insert (sounding.end(), currentNotes.begin(), currentNotes.end());
        ++playCount;
    }

    void Arpeggiator::releaseNote (const ArpNote& note, int sampleIndex)
    {
        output.addRelease (note.note, note.source.channel, HeldNote::keyPositionOf (note.note), sampleIndex);
    }

    // A repeated or recurring note number ends where the new one starts.
    void Arpeggiator::releaseSameNotes (int sampleIndex)
    {
        // Inactive matches are removed without a second release, since their gate already sent
        // one.
        for (const auto& current : currentNotes)
        {
            std::erase_if (sounding, [&] (const ArpNote& note)
            {
                if (note.note != current.note)
                    return false;
                if (note.active)
                    releaseNote (note, sampleIndex);
                return true;
            });
        }
    }

    // Only a gate far longer than a step could pile up this many notes; the oldest end first.
    void Arpeggiator::makeRoomForCurrentNotes (int sampleIndex)
    {
        // With capacity 256 and one current note, room is 255; a full sounding list then releases
        // and erases its oldest entry.
        const auto room = sounding.capacity() - std::min (sounding.capacity(), currentNotes.size());
        if (sounding.size() <= room)
            return;

        const auto excess = sounding.size() - room;
        for (std::size_t i = 0; i < excess; ++i)
            if (sounding[i].active)
                releaseNote (sounding[i], sampleIndex);
        sounding.erase (sounding.begin(), sounding.begin() + (std::ptrdiff_t) excess);
    }
}
