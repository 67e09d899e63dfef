/*
 * Drives MidiKernel through a subclass that logs each hook by name and exposes its decoded state.
 * The tests check single-message decoding, malformed and truncated input, time stamps, and
 * held-note bookkeeping under random playing against a reference model. They also check the
 * hand-over of changed notes in process, output clearing, prepare and reset, and a kernel that
 * refuses MIDI. Most tests send setup bytes and call process to flush pending note changes. They
 * then clear the hook log and compare the state and hooks that one further message produces.
 */
#include "engine/kernel/MidiKernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    using Bytes = std::vector<std::uint8_t>;

    // Records every hook call by name, and exposes the decoded state.
    class TestKernel : public MidiKernel
    {
    public:
        using MidiKernel::channelController75;
        using MidiKernel::channelPitchBend;
        using MidiKernel::channelPressure;
        using MidiKernel::channelSlide;
        using MidiKernel::controller113;
        using MidiKernel::controller114;
        using MidiKernel::modWheel;
        using MidiKernel::notes;
        using MidiKernel::notesChanged;
        using MidiKernel::pitchBend;
        using MidiKernel::releaseVelocity;

        // Logging this lets the prepare-and-reset test tell reset, which should call it, from
        // prepare, which should not.
        void resetProcessing() override { hooks.push_back ("resetProcessing"); }
        void setDiscreteParameter (int, float) override {}
        // Tests set midiAccepted to false to check that a refusing kernel ignores messages,
        // prepare, reset and process alike.
        bool acceptsMidi() const override { return midiAccepted; }

        // Passes the vector's own size, so truncated and empty messages reach the kernel exactly
        // as built; the last argument is always 0 here.
        void send (const Bytes& bytes, std::int64_t timeStamp = 0)
        {
            handleMidiMessage (bytes.data(), (int) bytes.size(), timeStamp, 0);
        }

        // Every decoded value by name, so a test can check that a message changed only what it should.
        std::map<std::string, float> values() const
        {
            // "held" counts every stored note record and "released" counts those flagged released,
            // so pedal cases can check both without comparing records.
            std::map<std::string, float> v {
                { "pitchBend", pitchBend },         { "modWheel", modWheel },
                { "controller113", controller113 }, { "controller114", controller114 },
                { "notesChanged", notesChanged },   { "sustain", notes.sustain },
                { "held", (float) notes.heldNotes.size() },
            };
            float released = 0.0f;
            for (const auto& r : notes.heldNotes)
                released += r.released ? 1.0f : 0.0f;
            v["released"] = released;

            // Each per-channel array becomes one entry per channel with a 0-based index, so
            // channel 4 (status 0xd3) shows up as channelPressure[3].
            const std::pair<const char*, const ChannelValues*> arrays[] {
                { "releaseVelocity", &releaseVelocity }, { "channelPitchBend", &channelPitchBend },
                { "channelPressure", &channelPressure }, { "channelSlide", &channelSlide },
                { "channelController75", &channelController75 },
            };
            for (const auto& [name, values] : arrays)
                for (int c = 0; c < numMidiChannels; ++c)
                    v[std::string (name) + "[" + std::to_string (c) + "]"] = (*values)[(std::size_t) c];
            return v;
        }

        bool midiAccepted = true;
        std::vector<std::string> hooks;
        std::vector<std::int64_t> stamps;

    protected:
        // Note hooks also keep their time stamps in call order, for the time-stamp test.
        void noteOnReceived (std::int64_t t) override { hooks.push_back ("noteOn"); stamps.push_back (t); }
        void noteOffReceived (std::int64_t t) override { hooks.push_back ("noteOff"); stamps.push_back (t); }
        void releaseVelocityChanged() override { hooks.push_back ("releaseVelocity"); }
        void pitchBendChanged() override { hooks.push_back ("pitchBend"); }
        void channelPitchBendChanged() override { hooks.push_back ("channelPitchBend"); }
        void channelSlideChanged() override { hooks.push_back ("channelSlide"); }
        void channelPressureChanged() override { hooks.push_back ("channelPressure"); }
        void channelController75Changed() override { hooks.push_back ("controller75"); }
        void modWheelChanged() override { hooks.push_back ("modWheel"); }
        void controller113Changed() override { hooks.push_back ("controller113"); }
        void controller114Changed() override { hooks.push_back ("controller114"); }
        void heldNotesChanged() override { hooks.push_back ("heldNotes"); }
    };

    // Expected hook order when process hands changed notes on: held notes first, then the three
    // per-channel expression hooks.
    const std::vector<std::string> handOver { "heldNotes", "channelPitchBend", "channelPressure", "channelSlide" };
    // Hooks that a note-on fires before its own note hook, also when its velocity is 0 or one of
    // its bytes is above 127.
    const std::vector<std::string> noteOnBookkeeping { "controller75", "releaseVelocity", "channelSlide" };

    // Builds expected hook lists; the left side is taken by value and the right side is appended
    // to that copy.
    std::vector<std::string> operator+ (std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    struct DecodeCase
    {
        const char* name;
        // Messages sent before the snapshot, to put notes, pedal or controllers in place.
        std::vector<Bytes> setup;
        Bytes message;
        std::map<std::string, float> changes;   // everything else must keep its value
        // The exact hook sequence the message must produce, in order; empty means no hook at all.
        std::vector<std::string> hooks;
    };

    // On channel 1 only the coarse byte counts, mapping 0x00 to -1, 0x40 to 0 and 0x7f to 1. On
    // channel 2, bytes 7f 7f form 16383 of 16384 steps: (16383/16384 − 0.5) × 96 ≈ 47.99
    // semitones. Bytes 01 40 form 8193, one step above centre, or 96/16384. Pressure 64 gives
    // (64/127)². Sustain counts as down from 64. A velocity-0 note-on logs noteOff without
    // releaseVelocity. A byte above 127 or a short message changes nothing, except that a bad
    // note-on still zeroes its channel's controller 75 and release velocity.
    const DecodeCase decodeCases[] {
        // Pitch bend: the first channel is the ordinary wheel (coarse byte only), the others
        // carry 14 bits over +-48 semitones.
        { "bend centre, channel 1", {}, { 0xe0, 0x00, 0x40 }, {}, { "pitchBend" } },
        { "bend down, channel 1", {}, { 0xe0, 0x00, 0x00 }, { { "pitchBend", -1.0f } }, { "pitchBend" } },
        { "bend up, channel 1", {}, { 0xe0, 0x7f, 0x7f }, { { "pitchBend", 1.0f } }, { "pitchBend" } },
        { "bend fine byte ignored, channel 1", {}, { 0xe0, 0x7f, 0x40 }, {}, { "pitchBend" } },
        { "bend centre, channel 2", {}, { 0xe1, 0x00, 0x40 }, {}, { "channelPitchBend" } },
        { "bend top, channel 2", {}, { 0xe1, 0x7f, 0x7f }, { { "channelPitchBend[1]", (16383.0f / 16384.0f - 0.5f) * 96.0f } }, { "channelPitchBend" } },
        { "bend bottom, channel 16", {}, { 0xef, 0x00, 0x00 }, { { "channelPitchBend[15]", -48.0f } }, { "channelPitchBend" } },
        { "bend fine step, channel 3", {}, { 0xe2, 0x01, 0x40 }, { { "channelPitchBend[2]", 96.0f / 16384.0f } }, { "channelPitchBend" } },

        { "pressure is squared", {}, { 0xd3, 0x40 }, { { "channelPressure[3]", (64.0f / 127.0f) * (64.0f / 127.0f) } }, { "channelPressure" } },
        { "mod wheel", {}, { 0xb5, 0x01, 0x40 }, { { "modWheel", 64.0f / 127.0f } }, { "modWheel" } },
        { "slide", {}, { 0xb2, 0x4a, 0x7f }, { { "channelSlide[2]", 1.0f } }, { "channelSlide" } },
        { "controller 113", {}, { 0xb0, 0x71, 0x00 }, { { "controller113", -1.0f } }, { "controller113" } },
        { "controller 114 leaves slide alone", { { 0xb2, 0x4a, 0x40 } }, { 0xb2, 0x72, 0x7f }, { { "controller114", 1.0f } }, { "controller114" } },
        { "controller 114 centre", {}, { 0xb0, 0x72, 0x40 }, {}, { "controller114" } },
        { "unlisted controller", {}, { 0xb0, 0x07, 0x7f }, {}, {} },

        { "controller 75 needs a held note on its channel", { { 0x94, 0x3c, 0x40 } }, { 0xb5, 0x4b, 0x7f }, {}, {} },
        { "controller 75 with a held note", { { 0x94, 0x3c, 0x40 } }, { 0xb4, 0x4b, 0x00 }, { { "channelController75[4]", -1.0f } }, { "controller75" } },

        { "sustain down at 64", {}, { 0xb0, 0x40, 0x40 }, { { "sustain", 1.0f }, { "notesChanged", 1.0f } }, {} },
        { "sustain up at 63", { { 0xb0, 0x40, 0x7f } }, { 0xb0, 0x40, 0x3f }, { { "sustain", 0.0f }, { "notesChanged", 1.0f } }, {} },
        { "note-off under sustain keeps the note", { { 0xb0, 0x40, 0x7f }, { 0x90, 0x3c, 0x40 } }, { 0x80, 0x3c, 0x7f },
          { { "released", 1.0f }, { "notesChanged", 1.0f }, { "releaseVelocity[0]", 1.0f } }, { "noteOff", "releaseVelocity" } },
        { "lifting the pedal ends released notes", { { 0xb0, 0x40, 0x7f }, { 0x90, 0x3c, 0x40 }, { 0x90, 0x3e, 0x40 }, { 0x80, 0x3c, 0x00 } },
          { 0xb0, 0x40, 0x00 }, { { "sustain", 0.0f }, { "held", 1.0f }, { "released", 0.0f }, { "notesChanged", 1.0f } }, {} },

        { "note-on", {}, { 0x91, 0x3c, 0x64 }, { { "held", 1.0f }, { "notesChanged", 1.0f } }, noteOnBookkeeping + std::vector<std::string> { "noteOn" } },
        { "note-on with velocity 0 ends the note", { { 0x91, 0x3c, 0x64 } }, { 0x91, 0x3c, 0x00 }, { { "held", 0.0f }, { "notesChanged", 1.0f } },
          noteOnBookkeeping + std::vector<std::string> { "noteOff" } },
        { "note-off sets release velocity", { { 0x91, 0x3c, 0x64 } }, { 0x81, 0x3c, 0x40 },
          { { "held", 0.0f }, { "notesChanged", 1.0f }, { "releaseVelocity[1]", 64.0f / 127.0f } }, { "noteOff", "releaseVelocity" } },
        { "note-off of a note not held", {}, { 0x81, 0x3c, 0x40 }, { { "notesChanged", 1.0f }, { "releaseVelocity[1]", 64.0f / 127.0f } }, { "noteOff", "releaseVelocity" } },
        { "note-off on another channel keeps the note", { { 0x91, 0x3c, 0x64 } }, { 0x82, 0x3c, 0x40 },
          { { "notesChanged", 1.0f }, { "releaseVelocity[2]", 64.0f / 127.0f } }, { "noteOff", "releaseVelocity" } },

        // A note-on with a note or velocity above 127 still resets its channel, then stops.
        { "note-on with a bad velocity", { { 0x90, 0x3c, 0x40 }, { 0xb0, 0x4b, 0x7f }, { 0x80, 0x3d, 0x7f } }, { 0x90, 0x3e, 0xff },
          { { "channelController75[0]", 0.0f }, { "releaseVelocity[0]", 0.0f } }, noteOnBookkeeping },
        { "note-on with a bad note", {}, { 0x90, 0x80, 0x40 }, {}, noteOnBookkeeping },
        { "note-off with a bad velocity", { { 0x90, 0x3c, 0x40 } }, { 0x80, 0x3c, 0x80 }, {}, {} },

        { "controller value above 127", {}, { 0xb0, 0x01, 0x80 }, {}, {} },
        { "controller number above 127", {}, { 0xb0, 0x81, 0x40 }, {}, {} },
        { "pressure above 127", {}, { 0xd0, 0xff }, {}, {} },
        { "bend byte above 127", {}, { 0xe1, 0x80, 0x40 }, {}, {} },
        { "truncated note-on", {}, { 0x90, 0x3c }, {}, {} },
        { "truncated bend", {}, { 0xe1, 0x00 }, {}, {} },
        { "truncated pressure", {}, { 0xd0 }, {}, {} },
        { "empty message", {}, {}, {}, {} },
        { "data byte without status", {}, { 0x3c, 0x40, 0x40 }, {}, {} },
        { "polyphonic pressure", {}, { 0xa0, 0x3c, 0x40 }, {}, {} },
        { "program change", {}, { 0xc0, 0x05 }, {}, {} },
        { "system exclusive", {}, { 0xf0, 0x7e, 0x7f, 0xf7 }, {}, {} },
        { "clock", {}, { 0xf8 }, {}, {} },
    };
}

TEST (MidiKernel, DecodesEachMessageIntoItsValueAndHook)
{
    for (const auto& c : decodeCases)
    {
        TestKernel kernel;
        for (const auto& bytes : c.setup)
            kernel.send (bytes);
        // Flushing the setup's note changes sets notesChanged back to 0 in the snapshot, so a case
        // can expect it to become 1; the hooks logged so far are then dropped.
        kernel.process (1, 0, 0);
        kernel.hooks.clear();

        // Starts from every current value and overwrites only the listed names, so any other
        // change shows up as a mismatch.
        auto expected = kernel.values();
        for (const auto& [name, value] : c.changes)
        {
            // A misspelled name would otherwise add an entry that the comparison loop, which walks
            // the kernel's own names, never reads.
            ASSERT_TRUE (expected.count (name)) << c.name << ": " << name;
            expected[name] = value;
        }

        kernel.send (c.message);

        for (const auto& [name, value] : kernel.values())
            EXPECT_NEAR (value, expected[name], 1.0e-5f) << c.name << ": " << name;
        EXPECT_EQ (kernel.hooks, c.hooks) << c.name;
    }
}

TEST (MidiKernel, NothingIsReadPastTheGivenSize)
{
    // A complete note-on in memory, of which only the status byte is offered.
    TestKernel kernel;
    const std::uint8_t bytes[] { 0x90, 0x3c, 0x64 };
    // Size 1 offers only the status byte, so the note-on is truncated; the null pointer and the
    // negative size must likewise leave no hook and no note.
    kernel.handleMidiMessage (bytes, 1, 0, 0);
    kernel.handleMidiMessage (nullptr, 3, 0, 0);
    kernel.handleMidiMessage (bytes, -3, 0, 0);
    EXPECT_TRUE (kernel.hooks.empty());
    EXPECT_TRUE (kernel.notes.heldNotes.empty());
}

TEST (MidiKernel, NoteHooksReceiveTheTimeStamp)
{
    TestKernel kernel;
    kernel.send ({ 0x90, 0x3c, 0x64 }, 1234);
    kernel.send ({ 0x80, 0x3c, 0x00 }, 5678);
    // A velocity-0 note-on ends the note, so it reaches noteOffReceived with its own stamp.
    kernel.send ({ 0x90, 0x3c, 0x00 }, 91011);
    EXPECT_EQ (kernel.stamps, (std::vector<std::int64_t> { 1234, 5678, 91011 }));
}

TEST (MidiKernel, HeldNotesFollowRandomPlayingOnSeveralChannels)
{
    // The reference: a record per (channel, note, velocity), stamped with its arrival, that a
    // key-up under the pedal marks released and a pedal lift (or a key-up without pedal) removes.
    struct Record
    {
        bool released;
        // Arrival order, which the kernel's held-note list must follow.
        int arrival;
    };
    using Key = std::tuple<int, int, int>;

    // A fixed seed makes every run repeatable, so a failure reproduces at the same run and step.
    std::mt19937 rng (20240611);
    for (int run = 0; run < 20; ++run)
    {
        TestKernel kernel;
        // The key includes velocity, so one key held at velocities 1 and 127 keeps two records.
        // Pressing it again at the same velocity replaces the record with a new arrival and clears
        // released.
        std::map<Key, Record> model;
        bool pedal = false;
        int arrivals = 0;
        int lastNote = 60, lastChannel = 0;

        // Erases every velocity of one channel and note, including a record pressed again after
        // its release. lastNote and lastChannel change only when a removal empties a non-empty
        // model, and until then the kernel should report 60 and 0.
        auto removeKey = [&] (int channel, int note)
        {
            const bool wasEmpty = model.empty();
            std::erase_if (model, [&] (const auto& e) { return std::get<0> (e.first) == channel && std::get<1> (e.first) == note; });
            if (! wasEmpty && model.empty())
                std::tie (lastNote, lastChannel) = std::make_pair (note, channel);
        };

        for (int step = 0; step < 400; ++step)
        {
            // Four channels and four notes keep collisions frequent; kinds 0 to 3 press, 4 to 7
            // release (7 as a velocity-0 note-on), and 8 and 9 move the pedal.
            const int channel = (int) (rng() % 4);
            const int note = 60 + (int) (rng() % 4);
            const int kind = (int) (rng() % 10);
            std::string event;

            if (kind < 4)
            {
                // Only two velocities, so the same key often holds two records at once.
                const int velocity = rng() % 2 == 0 ? 1 : 127;
                kernel.send ({ (std::uint8_t) (0x90 | channel), (std::uint8_t) note, (std::uint8_t) velocity });
                model[{ channel, note, velocity }] = { false, arrivals++ };
                event = "on";
            }
            else if (kind < 8)
            {
                const bool zeroVelocityOn = kind == 7;
                kernel.send ({ (std::uint8_t) ((zeroVelocityOn ? 0x90 : 0x80) | channel), (std::uint8_t) note,
                               (std::uint8_t) (zeroVelocityOn ? 0 : 0x40) });
                // Under the pedal, a key-up marks every record of that key released instead of
                // removing it.
                if (pedal)
                {
                    for (auto& [key, record] : model)
                        if (std::get<0> (key) == channel && std::get<1> (key) == note)
                            record.released = true;
                }
                else
                {
                    removeKey (channel, note);
                }
                event = "off";
            }
            else
            {
                const int value = (int) (rng() % 128);
                kernel.send ({ 0xb0, 64, (std::uint8_t) value });
                // Controller 64 counts as down from 64 upward, as in the sustain decode cases.
                pedal = value >= 64;
                if (! pedal)
                {
                    // Lifted keys leave in the order of their first released record.
                    std::map<std::pair<int, int>, int> firstReleased;
                    for (const auto& [key, record] : model)
                        if (record.released)
                        {
                            const auto [entry, added] = firstReleased.try_emplace ({ std::get<0> (key), std::get<1> (key) }, record.arrival);
                            if (! added)
                                entry->second = std::min (entry->second, record.arrival);
                        }
                    std::vector<std::pair<int, std::pair<int, int>>> lifted;
                    for (const auto& [key, arrival] : firstReleased)
                        lifted.emplace_back (arrival, key);
                    // Sorting by arrival sets the removal order, which decides lastNote and
                    // lastChannel when the final key leaves; map order would pick by channel and
                    // note instead.
                    std::sort (lifted.begin(), lifted.end());
                    for (const auto& [arrival, key] : lifted)
                        removeKey (key.first, key.second);
                }
                event = "pedal";
            }

            // The expected held list is every remaining record, ordered by arrival.
            std::vector<std::pair<int, Key>> expected;
            for (const auto& [key, record] : model)
                expected.emplace_back (record.arrival, key);
            std::sort (expected.begin(), expected.end());

            const auto& held = kernel.notes.heldNotes;
            ASSERT_EQ (held.size(), expected.size()) << "run " << run << " step " << step << " " << event;
            for (std::size_t i = 0; i < held.size(); ++i)
            {
                const auto& key = expected[i].second;
                EXPECT_EQ (std::make_tuple (held[i].channel, held[i].note, held[i].velocity), key) << "step " << step;
                EXPECT_EQ (held[i].released, model[key].released) << "step " << step;
                if (i > 0)
                {
                    // Serials must rise along the held list, in step with arrival order.
                    EXPECT_GT (held[i].serial, held[i - 1].serial);
                }
            }

            std::vector<int> numbers;
            for (const auto& [key, record] : model)
                numbers.push_back (std::get<1> (key));
            std::sort (numbers.begin(), numbers.end());
            // heldNoteNumbers should list each sounding note number once, in ascending order,
            // whatever its channel or velocity.
            numbers.erase (std::unique (numbers.begin(), numbers.end()), numbers.end());
            EXPECT_EQ ((std::vector<int> { kernel.notes.heldNoteNumbers.begin(), kernel.notes.heldNoteNumbers.end() }), numbers);

            EXPECT_EQ (kernel.notes.sustain, pedal);
            EXPECT_EQ (kernel.notes.lastNote, lastNote) << "step " << step;
            EXPECT_EQ (kernel.notes.lastChannel, lastChannel) << "step " << step;

            // Stops at the first failing step, because later steps would only repeat the same
            // divergence.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST (MidiKernel, HandsChangedNotesOnOncePerRenderCall)
{
    TestKernel kernel;
    kernel.process (16, 0, 0);
    kernel.hooks.clear();

    // A note pressed and released within one sub-block: one hand-over of an empty set.
    kernel.send ({ 0x90, 0x3c, 0x64 });
    kernel.send ({ 0x80, 0x3c, 0x40 });
    // The pedal goes down only after the key-up, so it holds nothing back and the set handed over
    // is empty.
    kernel.send ({ 0xb0, 0x40, 0x7f });
    kernel.hooks.clear();

    // A nonzero third argument must not hand notes on, so the pending change waits for a call
    // whose third argument is 0.
    kernel.process (16, 0, 1);
    EXPECT_TRUE (kernel.hooks.empty()) << "only a first sub-block hands notes on";

    // With 0 the pending change is handed on once, in handOver order, and notesChanged is cleared.
    kernel.process (16, 0, 0);
    EXPECT_EQ (kernel.hooks, handOver);
    EXPECT_TRUE (kernel.notes.heldNotes.empty());
    EXPECT_FALSE (kernel.notesChanged);

    kernel.hooks.clear();
    // Nothing has changed since, so neither process call adds a hook; the only entry comes from
    // the channel 2 bend message itself.
    kernel.process (16, 16, 0);
    kernel.send ({ 0xe1, 0x00, 0x00 });
    kernel.process (16, 32, 0);
    EXPECT_EQ (kernel.hooks, std::vector<std::string> { "channelPitchBend" }) << "expression alone is handed on by its hook";
}

TEST (MidiKernel, ProcessClearsTheOutputFromItsStartOffset)
{
    TestKernel kernel;
    std::array<std::array<float, 8>, 2> audio;
    for (auto& channel : audio)
        channel.fill (1.0f);
    float* channels[] { audio[0].data(), audio[1].data() };
    // Four samples from index 2 must become 0 in both channels, while indices 0, 1, 6 and 7 keep
    // their 1s.
    kernel.renderInto (channels, 4, 2);
    for (const auto& channel : audio)
        EXPECT_EQ (channel, (std::array<float, 8> { 1, 1, 0, 0, 0, 0, 1, 1 }));
}

TEST (MidiKernel, PrepareAndResetForgetNotesAndPedal)
{
    for (const bool viaReset : { false, true })
    {
        TestKernel kernel;
        kernel.send ({ 0xb0, 0x40, 0x7f });
        kernel.send ({ 0x90, 0x3c, 0x64 });
        kernel.send ({ 0x80, 0x3c, 0x40 });
        // This flush clears the pending change, so notes.changed and notesChanged being true
        // afterwards can only come from prepare or reset; the released note is still held under
        // the pedal at this point.
        kernel.process (1, 0, 0);
        kernel.hooks.clear();

        if (viaReset)
            kernel.reset();
        else
            kernel.prepare();

        EXPECT_TRUE (kernel.notes.heldNotes.empty());
        EXPECT_FALSE (kernel.notes.sustain);
        EXPECT_TRUE (kernel.notes.changed);
        EXPECT_TRUE (kernel.notesChanged);
        EXPECT_EQ (kernel.notes.lastNote, 60) << "nothing was released";
        // Only reset logs resetProcessing; prepare clears the same note and pedal state without
        // it.
        EXPECT_EQ (kernel.hooks, viaReset ? std::vector<std::string> { "resetProcessing" } : std::vector<std::string> {});
    }
}

TEST (MidiKernel, IgnoresEverythingWhenItDoesNotAcceptMidi)
{
    TestKernel kernel;
    kernel.midiAccepted = false;

    kernel.send ({ 0x90, 0x3c, 0x64 });
    kernel.send ({ 0xe0, 0x00, 0x00 });
    // Even prepare and reset must do nothing here: unlike the previous test, notesChanged stays
    // false and resetProcessing is never logged.
    kernel.prepare();
    kernel.reset();
    kernel.process (1, 0, 0);

    EXPECT_TRUE (kernel.hooks.empty());
    EXPECT_TRUE (kernel.notes.heldNotes.empty());
    EXPECT_EQ (kernel.pitchBend, 0.0f);
    EXPECT_FALSE (kernel.notesChanged);
}
