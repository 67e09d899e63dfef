// Draws each page of the instrument's layout as a wireframe at the design size: sections
// tinted in their colours, each control's box named by its parameter identifier. The PNGs are
// for a person to look at; nothing compares against them.
#include "gui/editor/design/IlvexDesign.h"
#include "gui/editor/design/LayoutArithmetic.h"

#include "engine/parameters/FmParameterList.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int pageWidth = 1400;
    constexpr int pageHeight = 409; // 590 less header, page selector and keyboard

    // Lays the page out with no section components and tints each section's rectangle. It writes
    // the section name in the title row of its content area, then outlines each control box with
    // the parameter's name inside it.
    juce::Image drawPage (const IlvexDesign& design, const PageDescription& page, const FmParameterList& parameters)
    {
        juce::Image image (juce::Image::ARGB, pageWidth, pageHeight, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1d1d1d));

        const auto& sections = design.getSectionDescriptions();
        const std::vector<Section*> noComponents (sections.size(), nullptr);
        const auto rectangles = LayoutArithmetic::placeSlots (page.makeSlots (noComponents), pageWidth, pageHeight);
        const float margin = UIScale::scaledMargin();
        const float fontHeight = getUIFont().getHeight();
        const float title = LayoutArithmetic::titleHeightForFont (fontHeight);

        for (std::size_t slot = 0; slot < rectangles.size(); ++slot)
        {
            const auto& section = sections[(std::size_t) page.sections[slot].sectionIndex];
            const auto bounds = rectangles[slot];
            g.setColour (section.colour.withAlpha ((juce::uint8) 0x36));
            // Shrinking by one pixel leaves a gap between neighbouring sections, so their edges
            // stay visible.
            g.fillRect (bounds.reduced (1));

            // sectionContentArea returns local coordinates, so the result is moved by the
            // section's origin into page coordinates.
            const auto content = LayoutArithmetic::sectionContentArea (bounds.getWidth(), bounds.getHeight(), margin)
                                     .translated (bounds.getX(), bounds.getY());
            g.setColour (section.colour);
            g.setFont (getUIFont().withHeight (1.5f * fontHeight));
            // The name band uses the truncated title height, the same row placeItems keeps free
            // above the boxes.
            g.drawText (section.name, content.withHeight ((int) title), juce::Justification::centred);

            g.setFont (getUIFont().withHeight (0.6f * fontHeight));
            for (const auto& box : LayoutArithmetic::placeItems (section.columns, content, title))
            {
                g.setColour (juce::Colours::white.withAlpha (0.6f));
                g.drawRect (box.bounds);
                // Names are fitted into the box less two pixels on each side, over at most three
                // lines.
                g.drawFittedText (parameters.getDescriptor (box.item->parameterId)->name, box.bounds.reduced (2),
                                  juce::Justification::centred, 3);
            }
        }
        return image;
    }
}

TEST (LayoutSnapshot, WritesEveryPageAsAWireframe)
{
    // The 590 scale gives the margin, font and title height their design values before any page is
    // drawn.
    const ScopedEditorScale scale (590.0f);
    const FmParameterList parameters;
    const IlvexDesign design;
    for (const auto& page : design.getPageDescriptions())
        EXPECT_TRUE (GuiTest::writeSnapshot (drawPage (design, page, parameters),
                                             juce::File::createLegalFileName ("layout-" + page.name))
                         .existsAsFile());
}
