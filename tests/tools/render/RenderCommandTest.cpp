/*
 * Runs the render tool as a child process once for each table row and checks three things: the
 * exit code, that the combined output contains the expected phrase, and whether the WAV file named
 * by --out was written.
 */
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// The ilvex-render command run as a user runs it: exit code, what it prints, the file it writes.
namespace
{
    struct CommandCase
    {
        const char* name;
        juce::StringArray arguments;
        int exitCode;
        const char* outputMentions;
        bool writesTheFile;
    };

    std::vector<CommandCase> commandCases()
    {
        return {
            { "help", { "--help" }, 0, "Usage: ilvex-render", false },
            { "rendersAPhrase", { "--phrase", "chord", "--tail", "0.2", "--mono", "--set", "ChorusState=1" }, 0,
              "every sample finite: yes", true },
            { "unknownParameter", { "--set", "Loudness=1" }, 1, "unknown parameter \"Loudness\"", false },
            { "missingMidiFile", { "--midi", "/nonexistent-folder/a.mid" }, 1, "no MIDI file", false },
            { "missingPreset", { "--preset", "/nonexistent-folder/a.ilvps" }, 1, "cannot read the preset file", false },
        };
    }

    class RenderCommand : public ::testing::TestWithParam<CommandCase> {};
}

TEST_P (RenderCommand, ExitsAndReportsAsExpected)
{
    const auto& c = GetParam();
    // TemporaryFile only names a fresh path and does not create the file, so existsAsFile
    // afterwards shows whether this run of the tool wrote it.
    juce::TemporaryFile target (".wav");

    juce::StringArray command { ILVEX_RENDER_PATH, "--out", target.getFile().getFullPathName() };
    command.addArray (c.arguments);

    juce::ChildProcess process;
    ASSERT_TRUE (process.start (command));
    // All output is read until the child ends before waiting on it, so the child never stalls on a
    // full pipe.
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (60000));

    EXPECT_EQ ((int) process.getExitCode(), c.exitCode) << output;
    EXPECT_TRUE (output.contains (c.outputMentions)) << output;
    EXPECT_EQ (target.getFile().existsAsFile(), c.writesTheFile);
}

// Test names come from the name field, so each name must be unique and contain only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (Render, RenderCommand, ::testing::ValuesIn (commandCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
