/*
 * Tests IlvexProcessor the way a host and a user see it. Its state chunk is XML tagged Parameters
 * that carries PresetName and HasPresetBeenModified. Restoring a chunk must reproduce its bytes
 * and every value, and the preset manager's load, save and delete steer the reported name and the
 * modified flag. Each test builds its processors over the fixture's temporary locations, so
 * presets and favourites written by one test never reach another. Further tests cover undoable
 * randomising, favourites merged across instances, over-long host blocks and every preset in the
 * factory archive.
 */
#include "plugin/IlvexProcessor.h"
#include "plugin/FactoryLibrary.h"
#include "presets/PresetParser.h"
#include "tests/support/TemporaryLocations.h"

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/FmParameterTable.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Members are built before each test body and destroyed after it, so the JUCE runtime and the
    // temporary folders exist for the whole life of every processor a test creates.
    struct IlvexFixture : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI juce;
        TemporaryLocations temporary;
        // Refers into temporary, which is valid because temporary is declared earlier and so is
        // initialised first.
        const IlvexProcessor::Locations& locations = temporary.locations;

        // Produces the state chunk exactly as a host would store it.
        static juce::MemoryBlock save (IlvexProcessor& p)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            return block;
        }

        static std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
        {
            // Unwraps the XML the chunk holds; the result is null when the bytes are not a chunk
            // of that form.
            return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        }

        // Takes a plain value and converts it to normalised, because the host call takes 0..1. The
        // parameter is dereferenced without a check, so the identifier must exist.
        static void setHost (IlvexProcessor& p, const char* identifier, float value)
        {
            auto* parameter = p.parameters.getParameter (identifier);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // Reads a value back in plain units, the inverse of setHost.
        static float hostValue (IlvexProcessor& p, const char* identifier)
        {
            auto* parameter = p.parameters.getParameter (identifier);
            return parameter->convertFrom0to1 (parameter->getValue());
        }
    };
}

TEST_F (IlvexFixture, AFreshInstanceNamesItsDefaultPresetAndIsUnmodified)
{
    IlvexProcessor processor (locations);
    EXPECT_EQ (processor.getName(), "Keltro Ilvex");
    EXPECT_EQ (processor.getParameters().size(), (int) fmHostParameterCount);

    // The saved chunk must be the Parameters tree, with a preset name that matches both the name
    // the processor reports and program 0.
    const auto xml = xmlOf (save (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("Parameters"));
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), processor.currentPresetName());
    EXPECT_FALSE (xml->getBoolAttribute ("HasPresetBeenModified"));
    EXPECT_EQ (processor.getProgramName (0), processor.currentPresetName());
}

TEST_F (IlvexFixture, MovingAParameterMarksThePresetModifiedAndLoadingClearsIt)
{
    IlvexProcessor processor (locations);
    // Any host change of a parameter sets the modified flag that the saved chunk reports.
    setHost (processor, "FilterCutoff", 1234.0f);
    EXPECT_TRUE (xmlOf (save (processor))->getBoolAttribute ("HasPresetBeenModified"));

    auto& manager = *processor.getPresetManager();
    ASSERT_FALSE (manager.presets.empty());
    // Cleared so that the front preset is loaded from a state with no current preset, whichever
    // preset the processor chose at construction.
    manager.currentPreset = nullptr;
    ASSERT_TRUE (manager.loadPreset (manager.presets.front()));
    // A completed load clears the modified flag again.
    EXPECT_FALSE (xmlOf (save (processor))->getBoolAttribute ("HasPresetBeenModified"));
}

TEST_F (IlvexFixture, RestoringGivesTheSameBytesAndDoesNotMarkItModified)
{
    IlvexProcessor first (locations);
    setHost (first, "Drive", 6.0f);
    setHost (first, "Algorithm", 4.0f);
    const auto saved = save (first);

    IlvexProcessor second (locations);
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    // The chunks are compared as XML text first, so a failure shows which attribute differs, and
    // then as raw bytes. Byte equality also means the restore left the modified flag as it was
    // saved.
    EXPECT_EQ (xmlOf (save (second))->toString(), xmlOf (saved)->toString());
    EXPECT_EQ (save (second), saved);
    EXPECT_FLOAT_EQ (hostValue (second, "Drive"), 6.0f);
}

TEST_F (IlvexFixture, RestoringAStateOrLoadingAPresetOverArbitraryValuesGivesEveryParameterItsExactValue)
{
    // 0.447 on a switch is legal for a host; the switch must still come back at 0 or 1.
    std::mt19937 rng (447);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);
    // Sets every host parameter to an arbitrary normalised value. All calls draw from one
    // generator, so each scatter differs from the one before.
    auto scatter = [&] (IlvexProcessor& p)
    {
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (normalised (rng));
    };
    // Requires each parameter's normalised value to equal exactly the normalised form of the plain
    // value stored under its id. A missing entry stops the check for that parameter.
    auto expectExactly = [] (IlvexProcessor& p, const juce::ValueTree& state, const char* how)
    {
        for (auto* parameter : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto entry = state.getChildWithProperty ("id", ranged->getParameterID());
            ASSERT_TRUE (entry.isValid()) << ranged->getParameterID();
            EXPECT_EQ (ranged->getValue(), ranged->convertTo0to1 ((float) (double) entry.getProperty ("value")))
                << how << ": " << ranged->getParameterID();
        }
    };

    IlvexProcessor processor (locations);
    scatter (processor);
    const auto saved = save (processor);
    // Kept as a tree so that each parameter's stored value can be looked up by id.
    const auto savedState = juce::ValueTree::fromXml (*xmlOf (saved));

    // Scattered again so that the restore must overwrite values that differ from the saved ones.
    scatter (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    expectExactly (processor, savedState, "restored");
    // Saving straight after a restore must reproduce the chunk byte for byte.
    EXPECT_EQ (save (processor), saved);

    scatter (processor);
    auto& manager = *processor.getPresetManager();
    manager.currentPreset = nullptr;
    ASSERT_TRUE (manager.loadPreset (manager.presets.front()));
    // For a preset, the reference is the processor's own state after the load, since the preset's
    // values are not known here.
    expectExactly (processor, processor.parameters.copyState(), "preset");
}

TEST_F (IlvexFixture, ARestoredNameWithoutAPresetIsWhatTheInstrumentReports)
{
    IlvexProcessor first (locations);
    auto state = first.parameters.copyState();
    // A name that matches no preset in the library, flagged as modified, as though the state came
    // from another machine.
    state.setProperty ("PresetName", "SOUND FROM ANOTHER MACHINE", nullptr);
    state.setProperty ("HasPresetBeenModified", true, nullptr);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), chunk);

    IlvexProcessor second (locations);
    second.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // The restored name is reported as it stands, and no library preset is selected in its place.
    EXPECT_EQ (second.currentPresetName(), "SOUND FROM ANOTHER MACHINE");
    EXPECT_EQ (second.getPresetManager()->currentPreset, nullptr);
    const auto xml = xmlOf (save (second));
    EXPECT_EQ (xml->getStringAttribute ("PresetName"), "SOUND FROM ANOTHER MACHINE");
    EXPECT_TRUE (xml->getBoolAttribute ("HasPresetBeenModified"));
}

TEST_F (IlvexFixture, AfterDeletingTheLoadedPresetARestoredNameThatMatchedNothingStaysGone)
{
    IlvexProcessor first (locations);
    auto state = first.parameters.copyState();
    state.setProperty ("PresetName", "FOO", nullptr);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*state.createXml(), chunk);

    IlvexProcessor processor (locations);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    ASSERT_EQ (processor.currentPresetName(), "FOO");

    auto& manager = *processor.getPresetManager();
    // A user preset is saved and loaded so that its name replaces the restored one.
    auto* mine = manager.savePreset ("MINE", {});
    ASSERT_NE (mine, nullptr);
    ASSERT_TRUE (manager.loadPreset (mine));
    EXPECT_EQ (processor.currentPresetName(), "MINE");
    // Deleting the loaded preset must not bring back the earlier restored name.
    ASSERT_TRUE (manager.deletePreset (manager.currentPreset));

    // With no current preset, the header and the saved state fall back to the default name.
    EXPECT_TRUE (manager.presetName.isEmpty());
    EXPECT_EQ (processor.currentPresetName(), "Default");
    EXPECT_EQ (xmlOf (save (processor))->getStringAttribute ("PresetName"), "Default");
}

TEST_F (IlvexFixture, RandomiseIsOneUndoStepAndLeavesExcludedParametersAlone)
{
    IlvexProcessor processor (locations);
    setHost (processor, "Volume", -7.0f);
    setHost (processor, "Tune", 3.0f);
    processor.parameters.copyState();   // flush pending values into the undoable state
    // The history is cleared after the flush, so the randomise is the only step left to undo.
    processor.getUndoManager().clearUndoHistory();

    // Records the normalised value of every parameter by index before randomising.
    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    processor.randomiseParameters();
    // Flushes the randomised values into the state before they are read and then undone.
    processor.parameters.copyState();

    // Volume and Tune are excluded from randomising. Volume is checked within 0.05 and Tune
    // exactly.
    EXPECT_NEAR (hostValue (processor, "Volume"), -7.0f, 0.05f);
    EXPECT_FLOAT_EQ (hostValue (processor, "Tune"), 3.0f);
    int changed = 0;
    for (int i = 0; i < processor.getParameters().size(); ++i)
        changed += processor.getParameters()[i]->getValue() != before[(std::size_t) i] ? 1 : 0;
    // More than 20 changed parameters shows that randomising reached well beyond a few parameters.
    EXPECT_GT (changed, 20);

    // A single undo must restore every value and leave nothing further to undo, which proves the
    // whole randomise was recorded as one step.
    EXPECT_TRUE (processor.getUndoManager().undo());
    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_FLOAT_EQ (processor.getParameters()[i]->getValue(), before[(std::size_t) i]) << i;
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

TEST_F (IlvexFixture, FavouritesFromTwoInstancesMerge)
{
    // Two stores over one settings file, each loaded before either writes, as two plug-in
    // instances would be.
    FavouritesStore a (locations.settingsFile), b (locations.settingsFile);
    a.load();
    b.load();
    a.store ("ALL/BASS ONE\nALL/PAD TWO");
    b.store ("ALL/LEAD THREE");
    // The second store adds its line to the first store's lines instead of replacing them, in the
    // order they were written.
    EXPECT_EQ (FavouritesStore (locations.settingsFile).load(), "ALL/BASS ONE\nALL/PAD TWO\nALL/LEAD THREE");

    // A removal is a change of its own: it is kept, and another instance's additions stay.
    a.load();
    // a reloads first, so its new list counts as removing BASS ONE from the merged list and not as
    // a return to its own older list.
    a.store ("ALL/PAD TWO\nALL/LEAD THREE");
    EXPECT_EQ (FavouritesStore (locations.settingsFile).load(), "ALL/PAD TWO\nALL/LEAD THREE");
}

TEST_F (IlvexFixture, BlocksLargerThanPreparedRenderCleanly)
{
    IlvexProcessor processor (locations);
    // Prepared for 128 samples, then given a block of 10000 with a note at sample 5000.
    processor.prepareToPlay (44100.0, 128);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 5000);
    juce::AudioBuffer<float> buffer (2, 10000);
    buffer.clear();
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    // Silence before sample 5000 and sound after it show that the note kept its position inside
    // the long block.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 5000), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 5000, 5000), 0.01f);
}

TEST_F (IlvexFixture, EveryFactoryPresetLoadsItsValuesIntoTheHostParameters)
{
    IlvexProcessor processor (locations);
    auto& manager = *processor.getPresetManager();
    // Every value a preset does not name comes from the DEFAULT preset's state.
    manager.currentPreset = nullptr;
    ASSERT_TRUE (manager.selectPresetByName ("DEFAULT", true));
    // The DEFAULT preset's state is the base that parsePreset fills in for each file.
    const auto defaultState = processor.parameters.copyState();

    // The archive read independently of the manager: what each preset file says.
    juce::MemoryInputStream archiveStream (FactoryLibrary::archiveData(), FactoryLibrary::archiveSize(), false);
    // The archive reads from archiveStream, which is declared first and so outlives it.
    juce::ZipFile archive (archiveStream);

    int checked = 0;
    for (int entry = 0; entry < archive.getNumEntries(); ++entry)
    {
        const auto entryName = archive.getEntry (entry)->filename;
        if (! entryName.endsWith (".ilvps"))
            continue;
        // The preset name is the entry's file name without folders or extension; for example,
        // a/b/NAME.ilvps gives NAME.
        const auto presetName = entryName.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);

        std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (entry));
        ASSERT_NE (stream, nullptr);
        auto document = PresetParser::createDocument (stream->readEntireStreamAsString());
        // The values the file should produce, worked out without the manager.
        const auto expected = manager.parser->parsePreset (defaultState, document.get(), processor.getParameterList());

        manager.currentPreset = nullptr;
        ASSERT_TRUE (manager.selectPresetByName (presetName, true)) << presetName;
        // The name is reported in upper case, whatever the case of the file name.
        EXPECT_EQ (processor.currentPresetName(), presetName.toUpperCase());

        for (const auto& child : expected)
        {
            auto* parameter = processor.parameters.getParameter (child.getProperty ("id").toString());
            ASSERT_NE (parameter, nullptr);
            // Curved host ranges hold values on a grid of 0.001 normalised steps.
            const float want = parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) (double) child.getProperty ("value")));
            const float have = parameter->convertFrom0to1 (parameter->getValue());
            // The tolerance scales with the value: it is about 1e-4 near zero and relative to the
            // magnitude for large values.
            EXPECT_NEAR (have, want, 1e-4f * (1.0f + std::abs (want)))
                << presetName << " " << child.getProperty ("id").toString();
        }
        ++checked;
    }
    // A lower bound on the count means an empty or unreadable archive fails instead of passing
    // with nothing checked.
    EXPECT_GE (checked, 400);
}
