/*
 * Checks that RegularFile tells regular files, and links to them, apart from pipes, sockets,
 * device links, folders, dangling links and missing paths. It also checks that contents are read
 * only from regular files whose size is within a byte cap. A PipeWatchdog is given every path
 * before any is created, and each test fails if it reports having released a reader, which means a
 * read blocked on a pipe.
 */
#include "tests/presets/PresetTestSupport.h"

#include "presets/RegularFile.h"
#include "tests/support/UnusualFiles.h"

#include <functional>

namespace
{
    // Each entry holds the path name and how to create it, the expected answers of exists and
    // isSomethingElse, and the expected content of a read capped at 64 bytes, or nullopt when that
    // read must fail.
    struct Entry
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
        // A dangling link and a missing path are neither regular nor something else, so both flags
        // are false.
        bool isRegular, isSomethingElse;
        std::optional<juce::String> content;
    };
}

TEST (RegularFile, OnlyRegularFilesWithinTheCapAreRead)
{
    TemporaryFolder temporary;
    const auto& folder = temporary.folder;
    const auto target = folder.getChildFile ("target.txt");
    ASSERT_TRUE (target.replaceWithText ("linked"));

    // The file at the cap is 64 bytes and is read whole, while the 65-byte file fails outright
    // instead of being cut short.
    const Entry entries[] = {
        { "plain file", [] (const juce::File& f) { return f.replaceWithText ("hello"); }, true, false, juce::String ("hello") },
        { "empty file", [] (const juce::File& f) { return f.create().wasOk(); }, true, false, juce::String() },
        { "at the cap", [] (const juce::File& f) { return f.replaceWithText (juce::String::repeatedString ("x", 64)); }, true, false,
          juce::String::repeatedString ("x", 64) },
        { "over the cap", [] (const juce::File& f) { return f.replaceWithText (juce::String::repeatedString ("x", 65)); }, true, false, std::nullopt },
        { "link to a file", [&] (const juce::File& f) { return UnusualFiles::makeLink (target.getFullPathName(), f); }, true, false, juce::String ("linked") },
        { "named pipe", UnusualFiles::makePipe, false, true, std::nullopt },
        { "socket", UnusualFiles::makeSocket, false, true, std::nullopt },
        { "link to dev zero", [] (const juce::File& f) { return UnusualFiles::makeLink ("/dev/zero", f); }, false, true, std::nullopt },
        { "folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, false, true, std::nullopt },
        { "dangling link", [&] (const juce::File& f) { return UnusualFiles::makeLink (folder.getChildFile ("gone").getFullPathName(), f); }, false, false, std::nullopt },
        { "nothing", [] (const juce::File&) { return true; }, false, false, std::nullopt },
    };

    std::vector<juce::File> pipes;
    for (const auto& entry : entries)
        pipes.push_back (folder.getChildFile (entry.name));
    const PipeWatchdog watchdog (pipes);

    for (const auto& entry : entries)
    {
        const auto file = folder.getChildFile (entry.name);
        // ASSERT stops the test when a case cannot be created, because its checks would then mean
        // nothing.
        ASSERT_TRUE (entry.make (file)) << entry.name;
        EXPECT_EQ (RegularFile::exists (file), entry.isRegular) << entry.name;
        EXPECT_EQ (RegularFile::isSomethingElse (file), entry.isSomethingElse) << entry.name;

        // This cap of 64 is the size the at-the-cap and over-the-cap entries are built around.
        const auto data = RegularFile::read (file, 64);
        ASSERT_EQ (data.has_value(), entry.content.has_value()) << entry.name;
        if (data.has_value())
        {
            EXPECT_EQ (bytesToString (*data), *entry.content) << entry.name;
        }
    }
    EXPECT_FALSE (watchdog.releasedAReader()) << "a read blocked on the named pipe";
}

TEST (RegularFile, PresetDocumentsAreReadOnlyFromRegularFiles)
{
    TemporaryFolder temporary;
    const auto pipe = temporary.folder.getChildFile ("fifo.ilvps");
    ASSERT_TRUE (UnusualFiles::makePipe (pipe));
    const PipeWatchdog watchdog ({ pipe });

    // readDocument returns null for a pipe and for a link target such as /dev/zero instead of
    // reading from them.
    EXPECT_EQ (PresetParser::readDocument (pipe), nullptr);
    EXPECT_EQ (PresetParser::readDocument (juce::File ("/dev/zero")), nullptr);
    EXPECT_FALSE (watchdog.releasedAReader());
}
