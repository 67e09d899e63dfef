#pragma once

#include "engine/synth/MonoSynth.h"

#include "engine/blocks/ProcessBlock.h"
#include "engine/blocks/WorkBuffer.h"
#include "engine/core/ChannelExpressionBank.h"
#include "engine/core/LinearRamp.h"
#include "engine/core/NotesState.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

// The voice manager: decides which voice plays which held note (poly, mono, stealing) and
// builds every voice's note inputs sample-accurately. Nothing here allocates after construction.
template <typename Voice>
class PolySynth : public ProcessBlock
{
public:
    static constexpr std::size_t maxVoices = 16;

    template <typename... VoiceArguments>
    PolySynth (std::uint64_t numVoices, ParameterBufferList& list, VoiceArguments&... voiceArguments)
        : voiceCount (std::min<std::uint64_t> (numVoices, maxVoices)), parameterBuffers (&list)
    {
        for (std::uint64_t i = 0; i < voiceCount; ++i)
        {
            voices.push_back (std::make_unique<Voice> (voiceArguments...));
            voices.back()->setVoice (i, list);
        }
        noteActiveVoices();
    }

    void prepare (int channels, double rate) override
    {
        ProcessBlock::prepare (channels, rate);
        expression.setSampleRate (rate);
    }

    void reset() override
    {
        for (auto& v : voices)
            v->reset();
        noteActiveVoices();
    }

    virtual void setTransport (const HostTransport&, double) {}
    virtual void process (std::size_t n) { renderVoiceInputs (n); }

    void distributeNotes (NotesState& notes);
    void updateVoiceMode();

    Voice& voice (std::size_t i) noexcept { return *voices[i]; }
    const Voice* getDisplayedVoice() const noexcept { return displayedVoice; }

    LinearRamp modWheelSmoother { 0.0f };
    LinearRamp pitchBendSmoother { 0.0f };
    ChannelExpressionBank expression;
    std::uint64_t voiceCount;
    bool retriggerSetting = false;
    float bendRange = 2.0f;
    WorkBuffer pitchOffset;
    // pitchOffset holds one value for the block; false: maybe not.
    bool pitchOffsetHolds = false;
    const float* modWheel = nullptr;
    ParameterBufferList* parameterBuffers;
    bool poly = true;
    std::vector<std::unique_ptr<Voice>> voices;
    Voice* displayedVoice = nullptr;
    float voiceGain = 0.501f;
    const float* glideBuffer = nullptr;
    int matchBySerial = 0;
    // Bit i set: voice i is active (its flag, kept where the flags change). Loops over the active
    // voices read it instead of every voice's cold flag.
    std::uint32_t activeVoices = 0;
    // Bit i set: voice i was handed notes since its last updateActive.
    std::uint32_t handedVoices = 0;

protected:
    // Renders every channel's pressure, slide and bend once per block. Voices read these, so the
    // smoothing time does not depend on how many voices share a channel.
    void renderChannelExpression (std::size_t n);

    // Gate, velocity, trigger, pitch (glide, channel bend and the global pitch offset) and
    // expression of one voice.
    void renderVoiceModulation (Voice& v, std::size_t n);

    // The note inputs of every active voice, the global pitch offset included. A voice that was
    // idle and was handed no notes since stays idle (nothing else queues notes or sets its last
    // note), so it is not asked.
    void renderVoiceInputs (std::size_t n)
    {
        renderChannelExpression (n);
        const std::uint32_t asked = voices.empty() ? 0u : activeVoices | handedVoices | 1u;
        activeVoices = 0;
        handedVoices = 0;
        for (auto bits = asked; bits != 0; bits &= bits - 1)
        {
            auto& v = voices[(std::size_t) std::countr_zero (bits)];
            v->active = v->updateActive();
            // Only rendered voices read their triggers; voice 0 renders for the shared LFOs.
            if (v->active || v->voiceIndex == 0)
            {
                VectorKit::zero (v->inputs.trigger.get(), (int) v->inputs.triggerEnd);
                v->inputs.triggerEnd = 0;
            }
            if (v->active)
            {
                activeVoices |= 1u << v->voiceIndex;
                v->glideTime = glideBuffer;
                renderVoiceModulation (*v, n);
            }
            else if (v->voiceIndex == 0)
                followExpression (*v, v->channel, 0, n);
        }
    }

    void noteActiveVoices() noexcept
    {
        activeVoices = 0;
        for (std::size_t i = 0; i < voices.size(); ++i)
            activeVoices |= voices[i]->active ? 1u << i : 0u;
    }

private:
    struct Change
    {
        std::size_t position;
        float value;
    };

    void handList (Voice& v, const NotesState& notes, int note);
    void relieve (Voice& v, NotesState& notes);
    void glideSegment (Voice& v, std::size_t a, std::size_t b);
    static void fillWithChanges (float* buffer, HeldFill& held, std::size_t n, float& current, const Change* changes,
                                 std::size_t count);
    // The voice follows `channel`'s expression from sample `from` on.
    void followExpression (Voice& v, int channel, std::size_t from, std::size_t n);

    // Per MIDI channel: pitch bend, pressure, slide.
    static constexpr std::array<int, 3> expressionRamps { ChannelExpressionBank::pitchBendRamp,
                                                          ChannelExpressionBank::pressureRamp,
                                                          ChannelExpressionBank::slideRamp };
    // The ramps' own buffers as rendered for this block, read in place.
    std::array<std::array<const float*, 3>, ChannelExpressionBank::numChannels> channelExpression {};
    // The bank's publication count seen last call, and the call length for which every ramp
    // rested after it (0: some ramp moved).
    std::uint32_t expressionSeen = 0;
    std::size_t expressionRestingLength = 0;
    std::array<Change, PendingNotes::capacity> gateChanges {};
    std::array<Change, PendingNotes::capacity> velocityChanges {};
};

// The records of one note number, in order, without copying them.
class NoteRecords
{
public:
    NoteRecords (const std::vector<HeldNote>& records, int noteNumber) : all (records), note (noteNumber) {}

    class Iterator
    {
    public:
        Iterator (const std::vector<HeldNote>& r, std::size_t i, int n) : records (r), index (i), note (n) { skip(); }
        const HeldNote& operator*() const { return records[index]; }
        Iterator& operator++()
        {
            ++index;
            skip();
            return *this;
        }
        bool operator!= (const Iterator& other) const { return index != other.index; }

    private:
        void skip()
        {
            while (index < records.size() && records[index].note != note)
                ++index;
        }
        const std::vector<HeldNote>& records;
        std::size_t index;
        int note;
    };

    Iterator begin() const { return { all, 0, note }; }
    Iterator end() const { return { all, all.size(), note }; }
    bool containsSerial (std::uint64_t serial) const
    {
        for (const auto& r : all)
            if (r.note == note && r.serial == serial && serial != 0)
                return true;
        return false;
    }

    const HeldNote* first() const
    {
        for (const auto& r : all)
            if (r.note == note)
                return &r;
        return nullptr;
    }

private:
    const std::vector<HeldNote>& all;
    int note;
};

template <typename Voice>
void PolySynth<Voice>::handList (Voice& v, const NotesState& notes, int note)
{
    v.appendNoteEvents (NoteRecords (notes.heldNotes, note));
    handedVoices |= 1u << v.voiceIndex;
}

template <typename Voice>
void PolySynth<Voice>::relieve (Voice& v, NotesState& notes)
{
    v.releaseEnvelopes();
    if (! v.lastNoteIsOn())
        return;
    // Only the voice's own record is dropped: a voice in its release tail no longer owns its
    // note, and the same key may be held again elsewhere.
    const HeldNote released = v.lastNote;
    v.releaseLastNote();
    notes.noteOff (released.note, true, released.channel);
}

template <typename Voice>
void PolySynth<Voice>::distributeNotes (NotesState& notes)
{
    if (! notes.changed)
        return;

    if (poly)
    {
        std::bitset<maxVoices> busy;

        for (const int m : notes.heldNoteNumbers)
        {
            const NoteRecords list (notes.heldNotes, m);
            const HeldNote* firstRecord = list.first();
            if (firstRecord == nullptr)
                continue;

            Voice* chosen = nullptr;
            std::size_t chosenIndex = 0;

            // A voice takes at most one note list per pass. A voice that started any record of
            // the list keeps it: its last serial is that of the newest record it started, which
            // is not the first one once a key is held on two channels or pressed again.
            for (std::size_t i = 0; i < voiceCount && chosen == nullptr; ++i)
            {
                auto& v = *voices[i];
                const bool matches = matchBySerial == 1 ? list.containsSerial (v.lastSerial) : v.lastNote.note == m;
                if (matches && ! busy.test (i))
                {
                    chosen = &v;
                    chosenIndex = i;
                }
            }

            for (std::size_t i = 0; i < voiceCount && chosen == nullptr; ++i)
                if (! busy.test (i) && voices[i]->isSilent())
                {
                    chosen = voices[i].get();
                    chosenIndex = i;
                }

            for (std::size_t i = voiceCount; i-- > 0 && chosen == nullptr;)
                if (! busy.test (i))
                {
                    chosen = voices[i].get();
                    chosenIndex = i;
                }

            if (chosen != nullptr)
            {
                handList (*chosen, notes, m);
                busy.set (chosenIndex);
            }
        }

        std::size_t sounding = 0;
        Voice* oldest = nullptr;
        for (std::size_t i = 0; i < voiceCount; ++i)
        {
            auto& v = *voices[i];
            if (v.isSilent())
                continue;
            ++sounding;
            if (oldest == nullptr || v.lastSerial < oldest->lastSerial)
                oldest = &v;
        }

        if (oldest != nullptr && sounding + 3 >= voiceCount)
            relieve (*oldest, notes);

        for (std::size_t i = 0; i < voiceCount; ++i)
            if (! busy.test (i))
                voices[i]->releaseLastNote();
    }
    else if (! voices.empty())
    {
        auto& v = *voices[0];
        if (notes.heldNotes.empty())
        {
            HeldNote off;
            off.note = notes.lastNote;
            off.velocity = 0;
            off.channel = notes.lastChannel;
            off.keyPosition = 0.0f;
            off.startOffset = 0;
            off.serial = 0;
            const std::array<HeldNote, 1> single { off };
            v.appendNoteEvents (single);
        }
        else
        {
            handList (v, notes, notes.heldNotes.back().note);
        }
    }

    Voice* newest = nullptr;
    for (auto& v : voices)
        if (v->lastNoteIsOn() && (newest == nullptr || v->lastNote.serial > newest->lastNote.serial))
            newest = v.get();

    if (newest != nullptr)
    {
        for (auto& v : voices)
            v->displayed = false;
        newest->displayed = true;
        displayedVoice = newest;
        parameterBuffers->displayVoice = newest->voiceIndex;
    }

    notes.applyPendingReleases();
}

template <typename Voice>
void PolySynth<Voice>::updateVoiceMode()
{
    for (auto& v : voices)
    {
        v->retrigger = retriggerSetting && ! poly;
        v->applyRetrigger();
    }
}

template <typename Voice>
void PolySynth<Voice>::renderChannelExpression (std::size_t n)
{
    // Without new MIDI expression, ramps that all rested last call give the same buffers again.
    const auto published = expression.publications();
    if (published == expressionSeen && n == expressionRestingLength)
        return;
    expressionSeen = published;

    const auto lengthFor = [this] (double seconds) { return (std::uint64_t) (seconds * sampleRate); };
    const std::array<std::uint64_t, 3> lengths { lengthFor (0.0125), lengthFor (0.08), lengthFor (0.0245) };

    bool resting = true;
    for (int c = 0; c < ChannelExpressionBank::numChannels; ++c)
    {
        for (std::size_t k = 0; k < expressionRamps.size(); ++k)
        {
            auto& ramp = expression.getRamp (c, expressionRamps[k]);
            ramp.startIfChanged (lengths[k]);
            bool changed = false;
            channelExpression[(std::size_t) c][k] = ramp.render (n, changed);
            resting = resting && ramp.holds();
        }
    }
    expressionRestingLength = resting ? n : 0;
}

template <typename Voice>
void PolySynth<Voice>::followExpression (Voice& v, int channel, std::size_t from, std::size_t n)
{
    const auto c = (std::size_t) std::clamp (channel, 0, ChannelExpressionBank::numChannels - 1);
    for (std::size_t k = 0; k < expressionRamps.size(); ++k)
    {
        const float* values = channelExpression[c][k];
        if (from == 0)
        {
            v.expression[k] = values;
            continue;
        }
        if (v.expression[k] == values)
            continue;
        // Another channel from `from` on: the voice's own copy joins the two.
        float* joined = v.joinedExpression[k].get();
        if (v.expression[k] != joined)
            VectorKit::copy (joined, v.expression[k], (int) from);
        VectorKit::copy (joined + from, values + from, (int) (n - from));
        v.expression[k] = joined;
    }
    const auto readsHeld = [this, &v, c] (std::size_t k) {
        return v.expression[k] == channelExpression[c][k] && expression.getRamp ((int) c, expressionRamps[k]).holds();
    };
    v.pitchBendHolds = readsHeld (0);
    v.pressureHolds = readsHeld (1);
    v.slideHolds = readsHeld (2);
}

template <typename Voice>
void PolySynth<Voice>::glideSegment (Voice& v, std::size_t a, std::size_t b)
{
    if (b <= a)
        return;
    std::uint64_t length = 0;
    if (v.glideEnabled && v.glideTime != nullptr)
        length = (std::uint64_t) std::max (0.0, (double) v.glideTime[0] * sampleRate * 0.001);
    v.glide.startIfChanged (length);
    bool changed = false;
    const float* values = v.glide.render (b - a, changed);
    // (glide + bend) + offset in one pass, the sums in the order two passes would take them;
    // one sum when all three hold.
    float* pitch = v.inputs.pitch.get();
    const float* bend = v.pitchBend();
    const float* offset = pitchOffset.get();
    if (v.glide.holds() && v.pitchBendHolds && pitchOffsetHolds)
    {
        // A held pitch from the block's start is not written again while the buffer holds it.
        const float value = (values[0] + bend[a]) + offset[a];
        if (a == 0)
        {
            v.inputs.heldPitch.fill (pitch, value, b);
            return;
        }
        v.inputs.heldPitch.forget();
        VectorKit::fill (pitch + a, value, (int) (b - a));
        return;
    }
    v.inputs.heldPitch.forget();
    for (std::size_t i = a; i < b; ++i)
        pitch[i] = (values[i - a] + bend[i]) + offset[i];
}

template <typename Voice>
void PolySynth<Voice>::fillWithChanges (float* buffer, HeldFill& held, std::size_t n, float& current, const Change* changes,
                                        std::size_t count)
{
    held.fill (buffer, current, n);
    if (count > 0)
        held.forget();
    for (std::size_t i = 0; i < count; ++i)
    {
        VectorKit::fill (buffer + changes[i].position, changes[i].value, (int) (n - changes[i].position));
        current = changes[i].value;
    }
}

template <typename Voice>
void PolySynth<Voice>::renderVoiceModulation (Voice& v, std::size_t n)
{
    followExpression (v, v.channel, 0, n);

    std::size_t prev = 0;
    std::size_t taken = 0;
    std::size_t changeCount = 0;

    for (; taken < v.pendingNotes.size(); ++taken)
    {
        auto& record = v.pendingNotes[taken];
        const float level = record.velocity != 0 ? (float) record.velocity / 127.0f : v.lastVelocityLevel;
        const auto o = (std::size_t) std::max (record.startOffset, 0);

        if (o >= n)
        {
            for (std::size_t i = taken; i < v.pendingNotes.size(); ++i)
                v.pendingNotes[i].startOffset -= (int) n;
            break;
        }

        followExpression (v, record.channel, o, n);
        v.channel = record.channel;

        if (record.velocity != 0 && record.serial != v.lastSerial)
        {
            v.inputs.trigger[o] = 1.0f;
            v.inputs.triggerEnd = std::max (v.inputs.triggerEnd, o + 1);
            v.lastSerial = record.serial;
        }

        gateChanges[changeCount] = { o, record.velocity != 0 ? 1.0f : 0.0f };
        velocityChanges[changeCount] = { o, level };
        ++changeCount;

        glideSegment (v, prev, o);

        if (v.glide.getRequested() != (float) record.note)
            v.glide.publish ((float) record.note);

        v.lastVelocityLevel = level;
        prev = o;
    }

    v.pendingNotes.removeFront (taken);
    glideSegment (v, prev, n);

    fillWithChanges (v.inputs.gate.get(), v.inputs.heldGate, n, v.inputs.gateValue, gateChanges.data(), changeCount);
    fillWithChanges (v.inputs.velocity.get(), v.inputs.heldVelocity, n, v.inputs.velocityValue, velocityChanges.data(),
                     changeCount);
    v.inputs.gateHolds = changeCount == 0;
    v.inputs.velocityHolds = changeCount == 0;
}
