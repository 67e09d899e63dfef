// How a section takes, colours and places the containers the editor gives it.
#include "gui/editor/design/IlvexDesign.h"
#include "gui/editor/design/LayoutArithmetic.h"

#include "engine/core/FmParameterIds.h"
#include "engine/parameters/FmParameterList.h"
#include "gui/toolkit/OnOffContainer.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // A container that only shows its label: the section needs nothing more of it.
    struct PlaceholderContainer : UIContainer
    {
        using UIContainer::UIContainer;
        // Placeholders carry no parameter, so attaching them does nothing.
        void attach (juce::AudioProcessorValueTreeState&) override {}
    };

    // Each container a section takes, title ones included, is expected to end up with this accent
    // colour.
    const juce::Colour sectionColour { 0xffffa600 };

    // Column 1: item 1 (alternate 2), item 3; column 2: item 4 over two units, then item 6,
    // which gets no container.
    SectionDescription describeSection()
    {
        SectionDescription description;
        description.name = "TEST";
        description.colour = sectionColour;
        description.columns = { { { SectionItem (1, { 2 }), SectionItem (3) }, 1.0f },
                                { { SectionItem (4, {}, 2.0f), SectionItem (6) }, 2.0f } };
        return description;
    }

    struct SectionFixture : ::testing::Test
    {
        // Every test here runs while this scale object is alive. The exact pixel boxes below, such
        // as (5, 39, 97, 53), depend on it.
        const ScopedEditorScale scale { 590.0f };
        // The fixture owns the containers and the sections only get raw pointers, so they stay
        // alive until the test ends.
        std::vector<std::unique_ptr<PlaceholderContainer>> owned;

        PlaceholderContainer* make (const std::string& name)
        {
            owned.push_back (std::make_unique<PlaceholderContainer> (name));
            return owned.back().get();
        }
    };
}

using SectionContainers = SectionFixture;

TEST_F (SectionContainers, ColoursEveryContainerAndHidesTheAlternates)
{
    Section section (describeSection());
    for (const int id : { 1, 2, 3, 4 })
        section.addContainer (id, make (std::to_string (id)));
    // applyColours is called after every container is added, so each one, hidden alternates
    // included, gets the section colour.
    section.applyColours();

    for (const int id : { 1, 2, 3, 4 })
    {
        auto* container = section.containers.at (id);
        EXPECT_EQ (container->getParentComponent(), &section) << id;
        EXPECT_EQ (container->accentColour, sectionColour) << id;
        // Alternate 2 is parented and coloured like the others but stays hidden; only items 1, 3
        // and 4 show.
        EXPECT_EQ (container->isVisible(), id != 2) << id;
    }
}

TEST_F (SectionContainers, PlacesItemsAndAlternatesInTheirBoxesAndSkipsMissingOnes)
{
    Section section (describeSection());
    for (const int id : { 1, 2, 3, 4 })
        section.addContainer (id, make (std::to_string (id)));
    // A null container is ignored rather than stored under id 5.
    section.addContainer (5, nullptr);
    EXPECT_EQ (section.containers.count (5), 0u);

    section.setSize (300, 200);
    // The expected boxes come from the same placeItems call on the section's contentArea and
    // titleHeight after setSize. There are four boxes, for items 1, 3, 4 and 6. Alternate 2 shares
    // box 0 with item 1, and box 3 has no container.
    const auto boxes = LayoutArithmetic::placeItems (section.description.columns, section.contentArea, section.titleHeight);
    ASSERT_EQ (boxes.size(), 4u);
    EXPECT_EQ (section.containers.at (1)->getBounds(), boxes[0].bounds);
    EXPECT_EQ (section.containers.at (2)->getBounds(), boxes[0].bounds);
    EXPECT_EQ (section.containers.at (3)->getBounds(), boxes[1].bounds);
    EXPECT_EQ (section.containers.at (4)->getBounds(), boxes[2].bounds);
    // One absolute value pins the arithmetic: for a 300 by 200 section, box 0 starts at (5, 39)
    // and is 97 by 53.
    EXPECT_EQ (boxes[0].bounds, juce::Rectangle<int> (5, 39, 97, 53));
}

TEST_F (SectionContainers, TitleSwitchAndLedSitAtTheEndsOfTheTitleRow)
{
    const FmParameterList parameters;
    auto description = describeSection();
    description.switchParameterId = FmParameterId::FilterState;
    description.ledParameterId = 8;
    Section section (description);
    section.switchInTitle = true;
    // A section's switch id comes first among its parameter ids.
    EXPECT_EQ (section.getParameterIds().front(), FmParameterId::FilterState);

    OnOffContainer onOff (parameters.getParameter (FmParameterId::FilterState), "STATE", {});
    section.addContainer (FmParameterId::FilterState, &onOff);
    auto* led = make ("LED");
    section.addContainer (8, led);
    section.applyColours();
    section.setSize (300, 200);

    EXPECT_EQ (section.titleSwitch, &onOff);
    EXPECT_EQ (section.titleLed, led);
    // With switchInTitle set, the switch and the LED go to titleSwitch and titleLed instead of the
    // containers map. Since only these two were added, the map is empty.
    EXPECT_TRUE (section.containers.empty());
    for (UIContainer* titleContainer : { static_cast<UIContainer*> (&onOff), static_cast<UIContainer*> (led) })
    {
        // Title containers lose their label entirely (not shown, zero height, hidden) but still
        // take the section colour.
        EXPECT_FALSE (titleContainer->labelShown);
        EXPECT_EQ (titleContainer->currentLabelHeight, 0.0f);
        EXPECT_FALSE (titleContainer->label.isVisible());
        EXPECT_EQ (titleContainer->accentColour, sectionColour);
    }
    // The title switch is drawn as a square box with no on or off text.
    EXPECT_TRUE (onOff.lookAndFeel.squareBox);
    EXPECT_TRUE (onOff.lookAndFeel.onText.isEmpty() && onOff.lookAndFeel.offText.isEmpty());
    // Both sit in a 37 by 37 square at y 2. The switch is at x 0, and the LED is at x 262 so that
    // its right edge, 262 + 37 = 299, lies just inside the 300-pixel width.
    EXPECT_EQ (onOff.getBounds(), juce::Rectangle<int> (0, 2, 37, 37));
    EXPECT_EQ (led->getBounds(), juce::Rectangle<int> (262, 2, 37, 37));
}

TEST_F (SectionContainers, ASwitchIdIsAnOrdinaryItemUnlessTheSwitchSitsInTheTitle)
{
    auto description = describeSection();
    description.switchParameterId = 1;
    Section section (description);
    EXPECT_EQ (section.getParameterIds().front(), 1);
    auto* container = make ("1");
    section.addContainer (1, container);
    // switchInTitle is left false, so the switch id is not moved to the title. Its container is an
    // ordinary item and keeps its label.
    EXPECT_EQ (section.titleSwitch, nullptr);
    EXPECT_EQ (section.containers.at (1), container);
    EXPECT_TRUE (container->labelShown);
}

TEST_F (SectionContainers, EveryPageOfTheInstrumentFilledWithPlaceholders)
{
    const FmParameterList parameters;
    IlvexDesign design;
    const auto descriptions = design.createControlDescriptions();
    for (auto* page : design.createPages())
    {
        for (const auto& slot : page->slots)
        {
            for (const int id : slot.section->getParameterIds())
            {
                const auto& label = descriptions.get (id).label;
                // Each placeholder is named by the description's label, or by the parameter
                // descriptor's name when the label is empty.
                slot.section->addContainer (id, make (label.empty() ? parameters.getDescriptor (id)->name : label));
            }
            slot.section->applyColours();
        }
        // The page is sized after every section is filled and coloured, so the layout sees all
        // containers. 1400 matches IlvexDesign's width.
        page->setSize (1400, 409);

        for (const auto& slot : page->slots)
            for (const auto& [id, container] : slot.section->containers)
            {
                // Each container must be non-empty and lie inside its section's local bounds.
                EXPECT_TRUE (slot.section->getLocalBounds().contains (container->getBounds())) << id;
                EXPECT_FALSE (container->getBounds().isEmpty()) << id;
            }
        // One snapshot per page; the page name is made file-safe first.
        GuiTest::writeSnapshot (GuiTest::render (*page), juce::File::createLegalFileName ("page-" + page->name));
    }
}
