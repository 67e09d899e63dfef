/*
 * Checks what every UIContainer has, whatever control it holds: the name made from an identifier,
 * the margins and label height, the right-press protocol that asks a delegate for value entry, and
 * the separator ticks at its edges. PlainContainer is the smallest concrete container and binds
 * nothing. Most cases use a SliderContainer so that a press can land either on a child control or
 * on the container's own margin.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/SliderContainer.h"
#include "gui/toolkit/UIContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The smallest container: the base's label, margins, separators and right-click protocol.
    struct PlainContainer : UIContainer
    {
        using UIContainer::UIContainer;
        // Binds nothing, so only behaviour of the base remains to test.
        void attach (juce::AudioProcessorValueTreeState&) override {}
    };
}

TEST (ToSpacedWords, InsertsABlankBeforeEveryCapitalButTheFirst)
{
    struct Case { const char* identifier; const char* expected; };
    // Digits stay with the word before them, and every letter is upper-cased: "ABc" becomes "A
    // BC".
    for (const auto& c : { Case { "FilterType", "FILTER TYPE" }, Case { "Lfo2SyncRate", "LFO2 SYNC RATE" },
                           Case { "ABc", "A BC" }, Case { "", "" }, Case { "volume", "VOLUME" },
                           Case { "Operator1AmpAttack", "OPERATOR1 AMP ATTACK" } })
        EXPECT_EQ (toSpacedWords (c.identifier), c.expected) << c.identifier;
}

TEST (UIContainer, MarginsAndLabelHeightAtScaleOne)
{
    const auto saved = UIScale::Values::capture();
    // Default Values give unit scale: side margins of 1, top and bottom margins of 2, and a label
    // height of 1.2.
    UIScale::Values().apply();
    ControlsProcessor processor;
    PlainContainer container (processor.descriptor (ControlsParameterList::level), "level");
    EXPECT_EQ (container.getContainerName(), "LEVEL");
    EXPECT_EQ (container.label.getText(), "LEVEL");
    EXPECT_FLOAT_EQ (container.getLeftMargin(), 1.0f);
    EXPECT_FLOAT_EQ (container.getRightMargin(), 1.0f);
    EXPECT_FLOAT_EQ (container.getTopMargin(), 2.0f);
    EXPECT_FLOAT_EQ (container.getBottomMargin(), 2.0f);
    EXPECT_FLOAT_EQ (container.getLabelHeight(), 1.2f);

    // Turning off a side's flag makes its margin 0.
    container.marginLeft = false;
    container.marginBottom = false;
    EXPECT_FLOAT_EQ (container.getLeftMargin(), 0.0f);
    EXPECT_FLOAT_EQ (container.getBottomMargin(), 0.0f);

    container.label.setBounds (3, 4, 5, 6);
    container.labelShown = false;
    // A resize while the label is hidden gives it no height and leaves its bounds where they were.
    container.setSize (100, 100);
    EXPECT_FLOAT_EQ (container.getLabelHeight(), 0.0f);
    EXPECT_EQ (container.label.getBounds(), juce::Rectangle<int> (3, 4, 5, 6)) << "a hidden label keeps its bounds";
    // Restored by hand, as this test has no ScopedEditorScale.
    saved.apply();
}

TEST (UIContainer, RightPressAsksForValueEntryOncePerPress)
{
    ScopedEditorScale scale (590.0f);
    ControlsProcessor processor;
    auto* level = processor.descriptor (ControlsParameterList::level);

    struct Case
    {
        const char* what;
        std::string name;
        bool withDelegate, withParameter, onChild, rightButton;
        int expectedCalls;
        std::string expectedName;
    };
    // A right press on the container or on a child calls the delegate once, using the given name
    // or else the spaced identifier; a left press, a missing delegate or a missing descriptor
    // gives no call.
    const Case cases[] = {
        { "named container", "filter", true, true, false, true, 1, "FILTER" },
        { "unnamed container uses the spaced identifier", "", true, true, false, true, 1, "LEVEL" },
        { "press on a child control", "filter", true, true, true, true, 1, "FILTER" },
        { "left press is left to the controls", "filter", true, true, true, false, 0, "" },
        { "no delegate", "filter", false, true, false, true, 0, "" },
        { "no descriptor", "filter", true, false, false, true, 0, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RecordingContainerDelegate delegate;
        // A null descriptor leaves the container nothing to offer for value entry.
        SliderContainer container (c.withParameter ? level : nullptr, c.name, {});
        container.delegate = c.withDelegate ? &delegate : nullptr;
        container.attach (processor.parameters);
        container.setBounds (0, 0, 60, 200);
        const auto before = processor.plainValue (ControlsParameterList::level);
        {
            GuiTest::SyntheticMouse mouse (container);
            // The label is a child too; the container's own area is the margin beside the slider.
            const juce::Point<float> where = c.onChild ? container.slider.getBounds().getCentre().toFloat() : juce::Point<float> (0.5f, 150.0f);
            mouse.click (where, c.rightButton ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        }
        // Each call carries one entry, for the level parameter and with no custom mapping.
        ASSERT_EQ ((int) delegate.calls.size(), c.expectedCalls);
        if (c.expectedCalls > 0)
        {
            ASSERT_EQ (delegate.calls[0].size(), 1u);
            EXPECT_EQ (delegate.calls[0][0].name, juce::String (c.expectedName));
            EXPECT_EQ (delegate.calls[0][0].parameter, level);
            EXPECT_FALSE (delegate.calls[0][0].hasCustomMapping);
            // The value is compared with the one read before the press.
            EXPECT_EQ (processor.plainValue (ControlsParameterList::level), before) << "a right press never moves the slider";
        }
    }
}

TEST (UIContainer, ADisplayOnlyDescriptorGivesAnEntryWithoutParameter)
{
    ControlsProcessor processor;
    RecordingContainerDelegate delegate;
    PlainContainer container (processor.anyDescriptor (ControlsParameterList::lfoTrigger), "trigger");
    container.delegate = &delegate;
    container.setBounds (0, 0, 50, 50);
    // A display-only descriptor still gives an entry, but one without a host parameter.
    GuiTest::SyntheticMouse (container).rightClick ({ 25, 40 });
    ASSERT_EQ (delegate.calls.size(), 1u);
    EXPECT_EQ (delegate.calls[0][0].parameter, nullptr);
}

TEST (UIContainer, SeparatorTicksPointInwardFromTheEdges)
{
    ScopedEditorScale scale (590.0f);
    PlainContainer container ("ticks");
    container.setBounds (0, 0, 80, 100);
    // The two flags are the left and right edges; only the right one is set here.
    container.separators = { false, true };
    const auto image = GuiTest::render (container);
    GuiTest::writeSnapshot (image, "container-separator-right");
    // The ticks sit at the vertical middle of the area below the label.
    const int y = (int) (container.getLabelHeight() + (100.0f - container.getLabelHeight()) / 2.0f);
    const auto accent = [] (juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 90; };
    EXPECT_GT (GuiTest::countPixels (image, { 77, y - 2, 3, 4 }, accent), 0) << "tick at the right edge";
    EXPECT_EQ (GuiTest::countPixels (image, { 0, y - 2, 5, 4 }, accent), 0) << "no tick at the left edge";
    // Each tick is 0.8 of a margin long, so no accent reaches 60 to 70, well inside the right
    // edge.
    EXPECT_EQ (GuiTest::countPixels (image, { 60, y - 2, 10, 4 }, accent), 0) << "0.8 of a margin long";
}
