/*
 * Checks the switch-like containers (on/off button, radio group, dropdown list) against a
 * ControlsProcessor: the texts they take, that each user action assigns the host parameter exactly
 * once and forms its own undo step, that host changes show only when refresh() runs, how values
 * map to indices, and the layout, colour and dimming arithmetic. The fixture fixes the UI scale,
 * and setHostValue stands in for automation coming from the host. AssignmentCounter counts the
 * assignments made to one host parameter while it exists.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/RadioContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    using Id = ControlsParameterList::Id;

    struct SwitchFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ControlsProcessor processor;

        // Converts the plain value to the normalised 0 to 1 range and sets it with host
        // notification, as an automation change would arrive.
        void setHostValue (Id id, float plain)
        {
            auto& p = processor.host (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }
    };
}

TEST_F (SwitchFixture, OnOffTexts)
{
    struct Case { std::vector<std::string> texts; const char* on; const char* off; };
    // Two texts name on and off; a single text serves for both; none, or more than two, falls back
    // to ON and OFF.
    const Case cases[] = {
        { { "PING", "PONG" }, "PING", "PONG" },
        { { "SYNC" }, "SYNC", "SYNC" },
        { {}, "ON", "OFF" },
        { { "A", "B", "C" }, "ON", "OFF" },
    };
    for (const auto& c : cases)
    {
        OnOffContainer container (processor.descriptor (Id::filterState), "filter", c.texts);
        EXPECT_EQ (container.lookAndFeel.onText, c.on);
        EXPECT_EQ (container.lookAndFeel.offText, c.off);
    }
}

TEST_F (SwitchFixture, OnOffClickAssignsOnceAsOneUndoStepAndHostChangesShowOnRefresh)
{
    OnOffContainer container (processor.descriptor (Id::filterState), "filter", {});
    container.attach (processor.parameters);
    container.setBounds (0, 0, 60, 60);
    // The toggle follows the host only on refresh(), so this is needed before reading its state.
    container.refresh();
    EXPECT_FALSE (container.button.getToggleState());

    AssignmentCounter counter (processor.host (Id::filterState));
    GuiTest::SyntheticMouse (container).click (container.button.getBounds().getCentre().toFloat());
    EXPECT_EQ (counter.count, 1);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::filterState), 1.0f);
    EXPECT_TRUE (container.button.getToggleState());
    GuiTest::writeSnapshot (GuiTest::render (container), "container-onoff-on");

    // copyState() records the click in the undo history; one undo returns the parameter to 0 and
    // leaves nothing more to undo.
    processor.parameters.copyState();
    processor.undo().undo();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::filterState), 0.0f);
    EXPECT_FALSE (processor.undo().canUndo());
    // The button keeps showing the old state until the next refresh() reads the host.
    EXPECT_TRUE (container.button.getToggleState()) << "shown on the next timer tick";
    container.refresh();
    EXPECT_FALSE (container.button.getToggleState());
}

TEST_F (SwitchFixture, RadioSelectsByTruncationAndTakesItsTextsFromTheParameter)
{
    RadioContainer radio (processor.descriptor (Id::lfoShape), "shape", {});
    // The five button texts come from the parameter's choices, because the container was given
    // none.
    ASSERT_EQ (radio.buttons.size(), 5u);
    EXPECT_EQ (radio.buttons[0]->getButtonText(), "sin");
    EXPECT_EQ (radio.buttons[4]->getButtonText(), "rand");
    radio.attach (processor.parameters);

    struct Case { float value; int selected; };
    // indexForValue truncates: 2.7 selects 2 and 3.2 selects 3.
    for (const auto& c : { Case { 2.7f, 2 }, Case { 0.0f, 0 }, Case { 4.0f, 4 }, Case { 3.2f, 3 } })
        EXPECT_EQ (radio.indexForValue (c.value), c.selected) << c.value;

    // Host values arrive as whole numbers on an integer parameter; the listener sees them.
    setHostValue (Id::lfoShape, 3.0f);
    radio.refresh();
    EXPECT_TRUE (radio.buttons[3]->getToggleState());
    EXPECT_FALSE (radio.buttons[0]->getToggleState());
    radio.setBounds (0, 0, 60, 200);
    radio.lookAndFeel.drawsIcon = true;
    GuiTest::writeSnapshot (GuiTest::render (radio), "container-radio-icons");
}

TEST_F (SwitchFixture, RadioOnTheUnitRange)
{
    RadioContainer radio (processor.descriptor (Id::level), "four", { "A", "B", "C", "D" });
    // On the unit range, an index is value x (count - 1) truncated, and a value is index / (count
    // - 1): 0.34 x 3 = 1.02 gives 1, and index 1 gives 1/3.
    radio.mapsToUnitRange = true;
    EXPECT_EQ (radio.indexForValue (0.34f), 1);
    EXPECT_EQ (radio.indexForValue (1.0f), 3);
    EXPECT_FLOAT_EQ (radio.valueForIndex (3), 1.0f);
    EXPECT_FLOAT_EQ (radio.valueForIndex (1), 1.0f / 3.0f);

    RadioContainer single (processor.descriptor (Id::level), "one", { "A" });
    single.mapsToUnitRange = true;
    // With one text, count - 1 is zero, and the mapping returns 0 instead of dividing.
    EXPECT_FLOAT_EQ (single.valueForIndex (0), 0.0f) << "no division by zero";
}

TEST_F (SwitchFixture, OneRadioClickAssignsExactlyOnceWhateverPressedIt)
{
    RadioContainer radio (processor.descriptor (Id::lfoShape), "shape", {});
    radio.attach (processor.parameters);
    radio.setBounds (0, 0, 60, 200);
    radio.refresh();
    ASSERT_TRUE (radio.buttons[0]->getToggleState());

    AssignmentCounter counter (processor.host (Id::lfoShape));
    // A pointer click on the third button assigns once and moves the selection from 0 to 2.
    GuiTest::SyntheticMouse (radio).click (radio.buttons[2]->getBounds().getCentre().toFloat());
    EXPECT_EQ (counter.count, 1);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lfoShape), 2.0f);
    EXPECT_TRUE (radio.buttons[2]->getToggleState());
    EXPECT_FALSE (radio.buttons[0]->getToggleState());

    // A click made by the keyboard or by accessibility: the button is not pressed by a pointer.
    radio.buttons[4]->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (counter.count, 2);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::lfoShape), 4.0f);

    GuiTest::SyntheticMouse (radio).click (radio.buttons[4]->getBounds().getCentre().toFloat());
    // Clicking the button that is already on adds no assignment.
    EXPECT_EQ (counter.count, 2) << "the button already on assigns nothing new";
}

TEST_F (SwitchFixture, RadioRowAndColumnLayout)
{
    RadioContainer radio (processor.descriptor (Id::lfoShape), "shape", {});
    radio.setBounds (0, 0, 100, 300);
    const float label = radio.getLabelHeight();
    const float gap = 0.5f * getScaledLineThickness();
    const float m = UIScale::scaledMargin();
    // Five stacked buttons share the height left after the label, four margins and the four gaps
    // between them.
    const int bh = (int) ((300.0f - label - 4.0f * m - 4.0f * gap) / 5.0f);
    // Button 1 starts one button height plus one gap below the first, and is 100 - 2 margins wide,
    // centred.
    EXPECT_EQ (radio.buttons[1]->getBounds(), juce::Rectangle<int> ((int) ((100.0f - (float) (int) (100.0f - 2.0f * m)) / 2.0f),
                                                                     (int) (2.0f * m + label + (float) bh + gap), (int) (100.0f - 2.0f * m), bh));
    // With limitWidthToHeight, each button is only as wide as the height below the label (100 -
    // label) and is centred in the 400-pixel width.
    radio.limitWidthToHeight = true;
    radio.setBounds (0, 0, 400, 100);
    EXPECT_EQ (radio.buttons[0]->getWidth(), (int) (100.0f - label));
    EXPECT_EQ (radio.buttons[0]->getX(), (int) ((400.0f - (float) (int) (100.0f - label)) / 2.0f));

    radio.horizontal = true;
    radio.resized();
    // In a row, the width less a margin at each side and four gaps is split five ways; button 2
    // starts at one margin plus two widths and two gaps.
    const int bw = (int) ((400.0f - 2.0f * m - 4.0f * gap) / 5.0f);
    EXPECT_EQ (radio.buttons[2]->getBounds(), juce::Rectangle<int> ((int) (2.0f * (float) bw + 2.0f * gap + m), (int) (label + 2.0f * m), bw,
                                                                     (int) (100.0f - label - 4.0f * m)));
}

TEST_F (SwitchFixture, DropdownItemsWrapAndEveryActionIsItsOwnUndoStep)
{
    DropdownListContainer menu (processor.descriptor (Id::modSource), "source", {}, {});
    // The four items come from the modSource parameter's choices.
    ASSERT_EQ (menu.items.size(), 4);
    EXPECT_EQ (menu.items[0], "Mod Wheel");
    menu.attach (processor.parameters);
    menu.setBounds (0, 0, 160, 60);
    menu.refresh();
    EXPECT_EQ (menu.valueLabel.getText(), "Mod Wheel");

    // The state records each change on its timer (copyState runs that step), between actions.
    menu.selectPrevious();
    // copyState() runs between the actions so that each is recorded as its own undo step.
    processor.parameters.copyState();
    EXPECT_FLOAT_EQ (processor.plainValue (Id::modSource), 3.0f) << "previous on the first item wraps to the last";
    menu.refresh();
    EXPECT_EQ (menu.valueLabel.getText(), "Envelope");
    GuiTest::writeSnapshot (GuiTest::render (menu), "container-dropdown");
    menu.selectNext();
    // From item 3, next wraps back to item 0.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::modSource), 0.0f) << "next on the last item wraps to the first";
    menu.refresh();
    processor.parameters.copyState();
    processor.undo().undo();
    // One undo reverts only the last step, from 0 back to 3.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::modSource), 3.0f) << "one undo reverts only the last step";
}

TEST_F (SwitchFixture, ChoosingTheShownItemAssignsNothing)
{
    DropdownListContainer menu (processor.descriptor (Id::modSource), "source", {}, {});
    menu.attach (processor.parameters);
    menu.refresh();
    AssignmentCounter counter (processor.host (Id::modSource));
    // Combo box ids are index + 1, so id 1 is the item already shown: no assignment and nothing to
    // undo.
    menu.comboBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (counter.count, 0);
    EXPECT_FALSE (processor.undo().canUndo());
    // Id 3 selects index 2 and assigns once.
    menu.comboBox.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (counter.count, 1);
    EXPECT_FLOAT_EQ (processor.plainValue (Id::modSource), 2.0f);
}

TEST_F (SwitchFixture, DropdownOfStringsWithColoursAndDimming)
{
    // The colour's 32-bit value is carried as the bits of a float, the form item colours are
    // passed in.
    const float green = std::bit_cast<float> ((juce::uint32) 0xff54bd61);
    DropdownListContainer menu (processor.anyDescriptor (Id::lfoTrigger), "list", { "ModWheel", "Pressure" }, { green, green });
    // The given text "ModWheel" is shown in spaced words.
    EXPECT_EQ (menu.items[0], "Mod Wheel");
    EXPECT_TRUE (menu.useValueColours);
    // lfoTrigger has no host choice parameter, so selections only move the local item.
    EXPECT_EQ (menu.choiceParameter, nullptr);
    menu.attach (processor.parameters);
    menu.refresh();
    EXPECT_EQ (menu.valueLabel.getText(), "Mod Wheel") << "unbound: item 0";
    menu.selectNext();
    menu.refresh();
    EXPECT_EQ (menu.valueLabel.getText(), "Pressure") << "without a host parameter only the selection moves";

    menu.setDimmed (true);
    menu.setAccentColour (juce::Colour (0xffff6759));
    // Dimming shows the accent at alpha 0x66 on the value text, the arrows and the menu.
    const auto shown = juce::Colour (0xffff6759).withAlpha ((juce::uint8) 0x66);
    EXPECT_EQ (menu.valueLabel.findColour (juce::Label::textColourId), shown);
    EXPECT_EQ (menu.nextButton.arrowColour, shown);
    EXPECT_EQ (menu.lookAndFeel.menuColour, shown);
}

TEST_F (SwitchFixture, DropdownLayoutWithAndWithoutArrows)
{
    DropdownListContainer menu (processor.descriptor (Id::modSource), "source", {}, {});
    menu.setBounds (0, 0, 200, 60);
    const float line = getScaledLineThickness();
    const float label = menu.currentLabelHeight;
    const float free = 60.0f - label;
    // The arrow size is the smallest of 18 line widths, 0.8 of the height below the label, and 50
    // pixels.
    const float a = std::min ({ 18.0f * line, 0.8f * free, 50.0f });
    EXPECT_EQ (menu.previousButton.getBounds(), juce::Rectangle<int> ((int) (2.0f * line), (int) label, (int) a, (int) free));
    EXPECT_EQ (menu.nextButton.getX(), (int) (200.0f - a));
    // The combo box spans the full width under the label, beneath the arrows.
    EXPECT_EQ (menu.comboBox.getBounds(), juce::Rectangle<int> (0, (int) label, 200, (int) free));

    menu.showArrows = false;
    menu.resized();
    // Without arrows, the arrow buttons shrink to zero width and the value label spans the width
    // less 4 line widths.
    EXPECT_EQ (menu.previousButton.getWidth(), 0);
    EXPECT_EQ (menu.valueLabel.getWidth(), (int) (200.0f - 4.0f * line));
}

TEST_F (SwitchFixture, DropdownWithPictures)
{
    DropdownListContainer menu (processor.descriptor (Id::modSource), "algorithm", {}, {});
    juce::Array<juce::Image> images;
    for (auto colour : { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::white })
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        image.clear (image.getBounds(), colour);
        images.add (image);
    }
    // Giving item images switches the look to the large menu font, one item per image.
    menu.setItemImages (images);
    EXPECT_TRUE (menu.lookAndFeel.largeMenuFont);
    EXPECT_EQ (menu.comboBox.getNumItems(), 4);
    menu.attach (processor.parameters);
    setHostValue (Id::modSource, 2.0f);
    menu.refresh();
    // Host value 2 selects the third image, the blue one.
    EXPECT_TRUE (menu.imageComponent.getImage().getPixelAt (5, 5) == juce::Colours::blue);
}

TEST_F (SwitchFixture, AccentAndDimmingReachTheLookAndAskTheOwnerToRestyleTheLabel)
{
    OnOffContainer onOff (processor.descriptor (Id::filterState), "filter", {});
    RadioContainer radio (processor.descriptor (Id::lfoShape), "shape", {});
    // Calls go through the UIContainer base, so accent and dimming must reach each subclass's own
    // look.
    for (UIContainer* container : std::initializer_list<UIContainer*> { &onOff, &radio })
    {
        container->setAccentColour (juce::Colour (0xff977be4));
        container->setDimmed (true);
        // styleChanged is set for the owner, which then restyles the label.
        EXPECT_TRUE (container->styleChanged);
    }
    EXPECT_EQ (onOff.lookAndFeel.accentColour, juce::Colour (0xff977be4));
    EXPECT_TRUE (onOff.lookAndFeel.dimmed);
    EXPECT_EQ (radio.lookAndFeel.accentColour, juce::Colour (0xff977be4));
    EXPECT_TRUE (radio.lookAndFeel.dimmed);
    onOff.setBounds (0, 0, 60, 60);
    GuiTest::writeSnapshot (GuiTest::render (onOff), "container-onoff-dimmed");
}
