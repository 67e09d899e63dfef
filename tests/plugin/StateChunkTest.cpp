/*
 * Checks how the processor saves and restores its state chunk. A parameterised suite feeds
 * setStateInformation malformed chunks, built by chunkWithXml and then edited byte by byte. After
 * each one, every parameter must stay finite in [0, 1] and a block must still render. A seeded
 * round-trip test saves random values, restores them into a fresh processor and requires the same
 * values and the same bytes when saved again. A last test fixes the saved layout: a four-byte
 * magic, a little-endian length, the XML text and a trailing zero.
 */
#include "tests/support/TestProcessor.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Returns the whole chunk by value, so callers can compare two saves with ==.
    juce::MemoryBlock saveState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock chunkWithXml (const juce::String& xmlText)
    {
        // The binary XML block: magic, little-endian length, the text, a zero byte.
        juce::MemoryOutputStream out;
        // MemoryOutputStream::writeInt stores little-endian, the same as the length written after
        // it.
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.getNumBytesAsUTF8() + 1);
        out << xmlText;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // One named malformed chunk; the instantiation below turns the name into the test's suffix.
    struct HostileCase
    {
        const char* name;
        juce::MemoryBlock chunk;
    };

    std::vector<HostileCase> hostileChunks()
    {
        juce::MemoryBlock badMagic = chunkWithXml ("<Parameters/>");
        // Only the first magic byte changes, so a well-formed XML body sits behind a header that
        // no longer matches.
        static_cast<char*> (badMagic.getData())[0] = 'X';

        juce::MemoryBlock longLength = chunkWithXml ("<Parameters><PARAM id=\"Volume\" value=\"-3\"/></Parameters>");
        // Byte 7 is the most significant byte of the little-endian length. Setting it to 0x7f
        // declares far more bytes than the block holds, while the XML inside stays valid.
        static_cast<std::uint8_t*> (longLength.getData())[7] = 0x7f;

        juce::MemoryBlock eightBytes = chunkWithXml ("<Parameters/>");
        // Cut to the eight header bytes: magic and length with no text and no trailing zero.
        eightBytes.setSize (8);

        // The later cases have a sound header and bad content. nonFinite holds nan, inf and 1e39,
        // which is beyond float range. unknownAndDuplicate holds an unknown id, Volume twice and a
        // PARAM with no id. outOfRange holds values outside Mix's and Voices' ranges.
        return {
            { "empty", {} },
            { "eightBytes", eightBytes },
            { "badMagic", badMagic },
            { "lengthBeyondTheData", longLength },
            { "wrongRoot", chunkWithXml ("<Other><PARAM id=\"Volume\" value=\"-3\"/></Other>") },
            { "notXml", chunkWithXml ("this is not xml") },
            { "nonFinite", chunkWithXml ("<Parameters><PARAM id=\"Volume\" value=\"nan\"/><PARAM id=\"Mix\" value=\"inf\"/>"
                                         "<PARAM id=\"Mode\" value=\"1e39\"/></Parameters>") },
            { "unknownAndDuplicate", chunkWithXml ("<Parameters><PARAM id=\"Nope\" value=\"3\"/><PARAM id=\"Volume\" value=\"-3\"/>"
                                                   "<PARAM id=\"Volume\" value=\"2\"/><PARAM value=\"2\"/></Parameters>") },
            { "outOfRange", chunkWithXml ("<Parameters><PARAM id=\"Mix\" value=\"-500\"/><PARAM id=\"Voices\" value=\"99\"/></Parameters>") },
        };
    }

    class HostileState : public ::testing::TestWithParam<HostileCase> {};
}

TEST_P (HostileState, NeverCrashesAndLeavesAPlayableInstrumentWithFiniteValues)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor processor;
    // Prepared before the restore, so processBlock can run straight after it.
    processor.prepareToPlay (44100.0, 128);

    const auto& chunk = GetParam().chunk;
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    for (auto* parameter : processor.getParameters())
    {
        // getValue is the normalised value, so every parameter must report a finite number within
        // [0, 1] whatever the chunk held.
        const float value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
    }

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // The recorder must have seen the block; an empty call list means the restored state stopped
    // rendering.
    EXPECT_FALSE (processor.recorder().calls.empty());
}

INSTANTIATE_TEST_SUITE_P (Chunks, HostileState, ::testing::ValuesIn (hostileChunks()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (StateChunk, RestoringIntoAFreshInstanceGivesTheSameValuesAndBytes)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Seed 5 makes the ten rounds repeatable. Each value is rng() % 1001 / 1000, a multiple of
    // 0.001 in [0, 1]; for example, 2500 gives 498 and so 0.498.
    std::mt19937 rng (5);

    for (int round = 0; round < 10; ++round)
    {
        TestProcessor first;
        for (auto* parameter : first.getParameters())
            parameter->setValueNotifyingHost ((float) (rng() % 1001) / 1000.0f);
        const auto saved = saveState (first);

        TestProcessor second;
        second.setStateInformation (saved.getData(), (int) saved.getSize());
        // Parameters are paired by index, which assumes both instances list them in the same
        // order.
        for (int i = 0; i < first.getParameters().size(); ++i)
            EXPECT_FLOAT_EQ (second.getParameters()[i]->getValue(), first.getParameters()[i]->getValue());
        const auto again = saveState (second);
        // Skipping the eight header bytes and the trailing zero compares the XML text first, so a
        // mismatch shows a readable difference before the byte-exact check.
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) again.getData() + 8, (int) again.getSize() - 9),
                   juce::String::fromUTF8 ((const char*) saved.getData() + 8, (int) saved.getSize() - 9));
        EXPECT_EQ (again, saved);
    }
}

TEST (StateChunk, UsesJucesBinaryXmlBlock)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TestProcessor processor;
    const auto saved = saveState (processor);
    // More than nine bytes leaves room for at least one byte of text between the header and the
    // trailing zero.
    ASSERT_GT (saved.getSize(), 9u);
    const auto* bytes = static_cast<const std::uint8_t*> (saved.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // Four magic bytes, four length bytes and one trailing zero surround the text, so the stored
    // length plus nine must equal the chunk size.
    EXPECT_EQ (length + 9, saved.getSize());
    EXPECT_EQ (bytes[saved.getSize() - 1], 0);
    // fromUTF8 without a length stops at the trailing zero; the text must open with an XML
    // declaration.
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) bytes + 8).startsWith ("<?xml"));
}
