/*
 * Tests the components built from layout descriptions. A Section computes its content area and
 * title row when resized and paints a tint that fades downwards. A Page sizes its sections side by
 * side by width units. IlvexDesign creates its pages once per design and reuses them. Rendering
 * goes through GuiTest, whose background is the backdrop that painted pixels are compared against.
 */
#include "gui/editor/design/IlvexDesign.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    SectionDescription describeSection (std::string name, bool hideTitle = false)
    {
        SectionDescription description;
        description.name = std::move (name);
        description.colour = juce::Colour (0xff54bd61);
        description.hideTitle = hideTitle;
        return description;
    }
}

TEST (Section, ContentAreaAndTitleAt590)
{
    const ScopedEditorScale scale (590.0f);
    Section section (describeSection ("output"));
    section.setSize (300, 200);
    // This is the same area sectionContentArea gives for 300 by 200 at this scale, and the title
    // height matches titleHeightForFont at the design font.
    EXPECT_EQ (section.contentArea, juce::Rectangle<int> (5, 2, 290, 196));
    EXPECT_NEAR (section.titleHeight, 37.558f, 1e-3f);
    EXPECT_EQ (section.titleLabel.getBounds(), juce::Rectangle<int> (5, 2, 290, 37));
    // 1.5 times the 22.762 design font height, within the tolerance.
    EXPECT_NEAR (section.titleLabel.getFont().getHeight(), 34.144f, 1e-3f);
    // The lower-case name is shown in upper case.
    EXPECT_EQ (section.titleLabel.getText(), "OUTPUT");
    EXPECT_EQ (section.titleLabel.findColour (juce::Label::textColourId), juce::Colour (0xff54bd61));
    EXPECT_EQ (section.titleLabel.getParentComponent(), &section);
}

TEST (Section, AHiddenTitleReservesNoRow)
{
    const ScopedEditorScale scale (590.0f);
    Section section (describeSection ("OUTPUT", true));
    section.setSize (300, 200);
    // No title row is reserved, and the label never becomes a child of the section.
    EXPECT_EQ (section.titleHeight, 0.0f);
    EXPECT_EQ (section.titleLabel.getParentComponent(), nullptr);
}

TEST (Section, PaintsATintThatFadesDownwardsInsideAOnePixelEdge)
{
    const ScopedEditorScale scale (590.0f);
    auto description = describeSection ("");
    Section section (description);
    section.setSize (300, 200);
    const auto image = GuiTest::render (section);
    GuiTest::writeSnapshot (image, "section-untitled");

    const auto backdrop = GuiTest::background;
    const auto top = backdrop.overlaidWith (description.colour.withAlpha ((juce::uint8) 0x36));
    // The outermost pixel stays exactly the backdrop, and the row just inside it carries the full
    // tint. Near the bottom the tint has faded to within 2 of the backdrop, and the right edge
    // column is untouched.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 0, 0), backdrop, 0)) << GuiTest::hex (GuiTest::pixel (image, 0, 0));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 150, 1), top, 2)) << GuiTest::hex (GuiTest::pixel (image, 150, 1));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 150, 197), backdrop, 2)) << GuiTest::hex (GuiTest::pixel (image, 150, 197));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, 299, 100), backdrop, 0));

    description.paintBackground = false;
    Section plain (description);
    plain.setSize (300, 200);
    // With paintBackground off, even the row that carried the full tint shows the backdrop.
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (GuiTest::render (plain), 150, 1), backdrop, 0));
}

TEST (Page, PlacesItsSectionsSideBySideByWidthUnits)
{
    Section a (describeSection ("A")), b (describeSection ("B")), c (describeSection ("C"));
    // The null slot takes half a unit of width but adds no child. So c becomes child 2, and the
    // totals count all four slots: 4.5 width units and 1 height unit.
    Page page ({ { &a, 1.0f }, { &b, 2.0f }, { nullptr, 0.5f }, { &c, 1.0f } }, "P");
    EXPECT_EQ (page.totalWidthUnits, 4.5f);
    EXPECT_EQ (page.totalHeightUnits, 1.0f);
    ASSERT_EQ (page.getNumChildComponents(), 3);
    EXPECT_EQ (page.getChildComponent (0), &a);
    EXPECT_EQ (page.getChildComponent (2), &c);
    EXPECT_TRUE (c.isVisible());

    page.setSize (900, 443);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 200, 443));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (200, 0, 400, 443));
    // 900 / 4.5 = 200 pixels per unit: a at 0, b two units from 200 to 600, the empty half unit
    // from 600 to 700, and c from 700.
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (700, 0, 200, 443));
}

TEST (IlvexDesign, SixPagesOfItsOwnThatEveryCallHandsOut)
{
    IlvexDesign first;
    IlvexDesign second;
    const auto pages = first.createPages();
    ASSERT_EQ (pages.size(), 6u);
    EXPECT_EQ (pages, first.createPages());
    EXPECT_NE (pages.front(), second.createPages().front());

    std::vector<std::string> names;
    int sections = 0;
    for (const auto* page : pages)
    {
        names.push_back (page->name);
        sections += (int) page->slots.size();
        for (const auto& slot : page->slots)
        {
            ASSERT_NE (slot.section, nullptr);
            EXPECT_EQ (slot.section->getParentComponent(), page);
            EXPECT_EQ (slot.row, 0);
            EXPECT_EQ (slot.heightUnits, 1.0f);
            // Each page of the instrument is a single row of sections, each of height 1 and
            // anchored to slot 0.
            EXPECT_EQ (slot.anchorIndex, 0);
        }
    }
    EXPECT_EQ (names, (std::vector<std::string> { "GENERAL", "FM", "FILTER / DRIVE", "MODULATION", "MOTION", "FXs" }));
    EXPECT_EQ (sections, 23);

    first.build ("ilvex");
    // build keeps the pages createPages already made rather than creating new ones.
    EXPECT_EQ (first.pages, pages);
}

TEST (IlvexDesign, UntitledMotionSectionsKeepTheirTitleRow)
{
    const ScopedEditorScale scale (590.0f);
    IlvexDesign design;
    auto* motion = design.createPages()[4];
    motion->setSize (1400, 409);
    for (const int slot : { 0, 2 })
    {
        auto* section = motion->slots[(std::size_t) slot].section;
        EXPECT_TRUE (section->titleLabel.getText().isEmpty());
        // Unlike a hidden title, an empty title still reserves the full title row.
        EXPECT_NEAR (section->titleHeight, 37.558f, 1e-3f);
    }
}

