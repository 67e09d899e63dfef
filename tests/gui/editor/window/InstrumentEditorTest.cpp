#include "gui/editor/window/InstrumentEditor.h"
#include "tests/support/TemporaryLocations.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

TEST (IlvexEditorWindow, Smoke)
{
    TemporaryLocations temporary;
    IlvexProcessor processor (temporary.locations);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* instrument = dynamic_cast<InstrumentEditor*> (editor.get());
    ASSERT_NE (instrument, nullptr);
    GuiTest::writeSnapshot (GuiTest::render (*editor), "smoke");
}
