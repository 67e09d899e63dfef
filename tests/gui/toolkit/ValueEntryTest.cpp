/*
 * Drives the value-entry overlay through a fixture that owns a processor and a 1000 by 400
 * overlay: show targets, type text, apply it. Shown text and units come from the parameter's kind
 * or from a custom entry with a linear range or conversion callbacks. A readable value writes the
 * host parameter and closes the overlay; unreadable text, a zero rate or a zero-width range write
 * nothing. Each applied entry or set-to-default is its own undo step, and one or two panels are
 * centred.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/ControlEditorOverlay.h"
#include "gui/toolkit/UIContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = ControlsParameterList::Id;

    struct ValueEntryFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;
        ControlEditorOverlay overlay;

        ValueEntryFixture() { overlay.setBounds (0, 0, 1000, 400); }

        // Without an explicit entry the panel is named from the descriptor's name through
        // toSpacedWords; the host parameter and the parameters' undo manager go with it.
        ControlEditorTarget target (Id id, std::optional<ControlEditorEntry> entry = {})
        {
            auto* descriptor = processor.descriptor (id);
            return { &processor.host (id), entry ? *entry : ControlEditorEntry (toSpacedWords (descriptor->name), descriptor),
                     processor.parameters.undoManager };
        }

        ControlEditorParameter& panel() { return *overlay.panels.front(); }

        // Takes a value in the parameter's own units and converts it to 0..1 before notifying the
        // host.
        void setHostValue (Id id, float plain)
        {
            auto& p = processor.host (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        // The true flag makes the editor send its change message, as typing would.
        void type (const juce::String& text) { panel().textEditor.setText (text, true); }
    };

    // Conversions in the four-argument shape a ControlEditorEntry takes; they change the value in
    // place and ignore the other arguments.
    void toDecibels (float, float, float* value, bool) { *value = 20.0f * std::log10 (*value); }
    void fromDecibels (float, float, float* value, bool) { *value = std::pow (10.0f, *value / 20.0f); }
}

TEST_F (ValueEntryFixture, ARateShowsItsPeriodAndTypedPeriodsBecomeRates)
{
    // A rate of 4 shows as its period 1000 / 4 = 250 ms; typed 500 gives back 1000 / 500 = 2.
    setHostValue (Id::lfoRate, 4.0f);
    overlay.showTargets ({ target (Id::lfoRate) });
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (panel().textEditor.getText(), "250");
    EXPECT_EQ (panel().unitLabel.getText(), "ms");
    EXPECT_EQ (panel().nameLabel.getText(), "LFO RATE");
    GuiTest::writeSnapshot (GuiTest::render (overlay), "value-entry-rate");

    type ("500");
    EXPECT_TRUE (panel().applyText());
    EXPECT_NEAR (processor.plainValue (Id::lfoRate), 2.0f, 1.0e-4f);
    EXPECT_FALSE (overlay.isVisible()) << "a panel that applied a value closes the overlay";
}

TEST_F (ValueEntryFixture, TypedValuesAreClampedAndTextThatNamesNoValueChangesNothing)
{
    overlay.showTargets ({ target (Id::delayTime) });
    EXPECT_EQ (panel().unitLabel.getText(), "s");

    // 9 lies above the range's top, so 2 is stored.
    type ("9");
    panel().applyText();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 2.0f) << "clamped to the range";

    // Shown again because the applied value closed the overlay.
    overlay.showTargets ({ target (Id::delayTime) });
    // Empty text, lone signs or points, an exponent with no digits before it, and inf or nan name
    // no finite number.
    for (const char* garbage : { "", "abc", "-", ".", "e5", "inf", "nan" })
    {
        type (garbage);
        EXPECT_FALSE (panel().applyText()) << garbage;
        EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 2.0f) << garbage;
        EXPECT_TRUE (overlay.isVisible()) << garbage;
    }
    type (" 1.25 s");
    EXPECT_TRUE (panel().applyText()) << "a leading number with its unit is read";
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 1.25f);
}

TEST_F (ValueEntryFixture, APeriodOfZeroAndARateOfZeroHaveNoNumber)
{
    overlay.showTargets ({ target (Id::lfoRate) });
    type ("0");
    EXPECT_FALSE (panel().applyText()) << "1000 / 0 is no rate";
    EXPECT_FALSE (panel().shownValueFor (0.0f).has_value()) << "a rate of 0 is never shown as inf";
}

TEST_F (ValueEntryFixture, ReturnInTheFieldIsOk)
{
    overlay.showTargets ({ target (Id::delayTime) });
    type ("1.5");
    // Return's effect is checked only after pending messages are dispatched.
    panel().textEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    GuiTest::dispatchPendingMessages();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 1.5f);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (ValueEntryFixture, SetToDefaultAndEveryEntryIsItsOwnUndoStep)
{
    overlay.showTargets ({ target (Id::delayTime) });
    type ("1");
    panel().applyText();
    processor.parameters.copyState();
    overlay.showTargets ({ target (Id::delayTime) });
    panel().setToDefault();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 0.5f);
    processor.parameters.copyState();

    // The first undo drops the default and leaves the typed 1; the second returns to the 0.5 held
    // before typing.
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 1.0f) << "undo reverts only the default";
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 0.5f);
    EXPECT_FALSE (processor.undo().canUndo());
}

TEST_F (ValueEntryFixture, CustomMappings)
{
    // Linear: -24..24 over the level's plain range as 0..1 (the entry's own mapping).
    setHostValue (Id::delayTime, 0.75f);
    // The entry maps plain 0..1 onto -24..24: plain 0.75 shows as -24 + 48 * 0.75 = 12, and typed
    // -12 gives (-12 + 24) / 48 = 0.25.
    overlay.showTargets ({ target (Id::delayTime, ControlEditorEntry ("GAIN", processor.descriptor (Id::delayTime), 0.5f, "dB", -24.0f, 24.0f, nullptr, nullptr)) });
    EXPECT_EQ (panel().textEditor.getText(), "12");
    EXPECT_EQ (panel().unitLabel.getText(), "dB");
    type ("-12");
    panel().applyText();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 0.25f);

    // Callbacks convert both ways.
    setHostValue (Id::delayTime, 1.0f);
    // Plain 1 shows as 20 * log10 (1) = 0; typed 6.0206 becomes 10^(6.0206 / 20) ≈ 2.
    overlay.showTargets ({ target (Id::delayTime, ControlEditorEntry ("LEVEL", processor.descriptor (Id::delayTime), 1.0f, "dB", 0.0f, 2.0f, fromDecibels, toDecibels)) });
    EXPECT_EQ (panel().textEditor.getText(), "0");
    type ("6.0206");
    panel().applyText();
    EXPECT_NEAR (processor.plainValue (Id::delayTime), 2.0f, 1.0e-3f);

    // A range without width has no numbers to map: nothing reaches the host parameter.
    overlay.showTargets ({ target (Id::delayTime, ControlEditorEntry ("FLAT", processor.descriptor (Id::delayTime), 0.0f, "", 1.0f, 1.0f, nullptr, nullptr)) });
    // Both range ends are 1, so applying fails and the 2 from the dB case stays.
    type ("1");
    EXPECT_FALSE (panel().applyText());
    EXPECT_NEAR (processor.plainValue (Id::delayTime), 2.0f, 1.0e-3f);
}

TEST (ControlEditorParameter, UnitTexts)
{
    struct Case { int kind; int flags; const char* unit; };
    const Case cases[] = {
        { ParameterKind::Number, 0, "" }, { ParameterKind::Integer, 0, "" }, { ParameterKind::OnOff, 0, "" },
        { ParameterKind::Percent, 0, "%" }, { ParameterKind::Seconds, 0, "s" }, { ParameterKind::Milliseconds, 0, "ms" },
        { ParameterKind::Degrees, 0, "\xc2\xb0" }, { 11, 0, "\xc2\xb0" }, { ParameterKind::Rate, 0, "ms" },
        { ParameterKind::Rate, ParameterFlag::RateInHertz, "Hz" }, { ParameterKind::Hertz, 0, "Hz" }, { 9, 0, "st" },
        { ParameterKind::Decibels, 0, "dB" }, { 12, 0, "" }, { 40, 0, "" },
    };
    // Each case builds a bare Parameter of that kind and flags: Rate shows ms unless RateInHertz
    // is set, kinds 12 and 40 give no unit, and expected units are read as UTF-8 so non-ASCII
    // symbols compare.
    for (const auto& c : cases)
    {
        ParameterRange range;
        range.kind = c.kind;
        range.flags = c.flags;
        const Parameter parameter (0, "P", range, 0.0f, 0);
        EXPECT_EQ (ControlEditorParameter::getUnitText (&parameter), juce::String::fromUTF8 (c.unit)) << c.kind;
    }
    EXPECT_EQ (ControlEditorParameter::getUnitText (nullptr), "");
}

TEST_F (ValueEntryFixture, OneOrTwoPanelsInTheMiddleOfThePageArea)
{
    overlay.showTargets ({ target (Id::delayTime) });
    // One 200 by 120 panel centred in 1000 by 400: (1000 - 200) / 2 = 400 and (400 - 120) / 2 =
    // 140.
    EXPECT_EQ (overlay.contentArea, juce::Rectangle<int> (400, 140, 200, 120));
    EXPECT_EQ (overlay.panels[0]->getBounds(), juce::Rectangle<int> (400, 140, 200, 120));
    EXPECT_FALSE (overlay.panels[1]->isVisible());

    overlay.showTargets ({ target (Id::lfoRate), target (Id::delayTime) });
    // Two panels make a 600 wide area at x = 200, split into two 300 wide halves.
    EXPECT_EQ (overlay.contentArea, juce::Rectangle<int> (200, 140, 600, 120));
    EXPECT_EQ (overlay.panels[0]->getBounds(), juce::Rectangle<int> (200, 140, 300, 120));
    EXPECT_EQ (overlay.panels[1]->getBounds(), juce::Rectangle<int> (500, 140, 300, 120));
    EXPECT_TRUE (overlay.panels[1]->isVisible());
    EXPECT_EQ (overlay.panels[1]->unitLabel.getText(), "s");
    GuiTest::writeSnapshot (GuiTest::render (overlay), "value-entry-two");

    ControlEditorOverlay empty;
    empty.setBounds (0, 0, 1000, 400);
    empty.showTargets ({});
    EXPECT_FALSE (empty.isVisible()) << "no entries, nothing shown";
    EXPECT_EQ (empty.contentArea, juce::Rectangle<int> (400, 140, 200, 120)) << "laid out as for one value";
}

TEST_F (ValueEntryFixture, APressOutsideThePanelsClosesWithoutChangingAnything)
{
    setHostValue (Id::delayTime, 1.0f);
    overlay.showTargets ({ target (Id::delayTime) });
    type ("2");
    // (50, 50) lies outside the content area at (400, 140); the typed 2 is dropped and the host
    // keeps 1.
    GuiTest::SyntheticMouse (overlay).click ({ 50, 50 });
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FLOAT_EQ (processor.plainValue (Id::delayTime), 1.0f);
}

TEST (ControlEditorParameter, NumbersAsTheFieldShowsThem)
{
    struct Case { float value; const char* text; };
    // Whole values print without a point, negative zero prints as 0, 1000.000061 rounds to 1000,
    // and 123456 is written in full, not with an exponent.
    for (const auto& c : { Case { 250.0f, "250" }, Case { 0.5f, "0.5" }, Case { -12.0f, "-12" }, Case { 1.25f, "1.25" },
                           Case { 0.0f, "0" }, Case { -0.0f, "0" }, Case { 1000.0f, "1000" },
                           Case { 1000.000061f, "1000" }, Case { 0.0125f, "0.0125" }, Case { 123456.0f, "123456" } })
        EXPECT_EQ (ControlEditorParameter::formatNumber (c.value), c.text) << c.value;
}
