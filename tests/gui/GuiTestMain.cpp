#include "tests/gui/VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

// GUI tests run on the thread that owns JUCE's message manager, as the editor does. Listing
// the tests (CTest's discovery, without a display) starts nothing of JUCE.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    std::optional<juce::ScopedJuceInitialiser_GUI> juceGui;
    if (! testing::GTEST_FLAG (list_tests))
    {
        VirtualDisplay::createWindowManagerAtoms();
        VirtualDisplay::toleratePassingWindowsOfOtherClients();
        juceGui.emplace();
    }
    return RUN_ALL_TESTS();
}
