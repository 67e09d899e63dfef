// The instrument's own changes to the containers the generic construction built.
#include "gui/editor/instrument/IlvexEditor.h"

#include "engine/blocks/FmAlgorithm.h"
#include "engine/core/FmParameterIds.h"
#include "gui/editor/algorithms/AlgorithmImage.h"
#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/PeakMeterContainer.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/SliderContainer.h"
#include "gui/toolkit/UIScale.h"

#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"
#include "tests/support/TemporaryLocations.h"

#include <gtest/gtest.h>

namespace P = FmParameterId;

namespace
{
    // The scale is declared first, so it is set before the editor lays out its containers.
    struct ContainerSetUpFixture : ::testing::Test
    {
        const ScopedEditorScale scale { 590.0f };
        TemporaryLocations temporary;
        IlvexProcessor processor { temporary.locations };
        IlvexEditor editor { processor };

        // Throws with the id when the container is missing or of another class, so a test fails
        // with a message instead of dereferencing null.
        template <typename Container>
        Container& get (int id)
        {
            auto* container = dynamic_cast<Container*> (editor.getContainer (id));
            if (container == nullptr)
                throw std::runtime_error ("no container of the expected class for id " + std::to_string (id));
            return *container;
        }
    };

    // Collects the colour of each root menu item in menu order.
    std::vector<juce::Colour> itemColours (DropdownListContainer& menu)
    {
        std::vector<juce::Colour> colours;
        for (juce::PopupMenu::MenuItemIterator it (*menu.comboBox.getRootMenu()); it.next();)
            colours.push_back (it.getItem().colour);
        return colours;
    }

    // A container of a class none of the changes asks for.
    struct PlainContainer : UIContainer
    {
        PlainContainer() : UIContainer ("PLAIN") {}
        // Does nothing, so the container can be set up without any processor state.
        void attach (juce::AudioProcessorValueTreeState&) override {}
    };
}

TEST_F (ContainerSetUpFixture, EveryListedContainerHasItsChangeAfterConstruction)
{
    const auto& peak = get<PeakMeterContainer> (P::Peak).view;
    EXPECT_TRUE (peak.stereo);
    EXPECT_TRUE (peak.fillFromBottom);
    EXPECT_TRUE (peak.decibelScale);
    EXPECT_FALSE (peak.bipolar);

    for (const int id : { P::Lfo1Meter, P::Lfo2Meter })
    {
        const auto& meter = get<PeakMeterContainer> (id).view;
        EXPECT_FALSE (meter.stereo) << id;
        EXPECT_FALSE (meter.decibelScale) << id;
        EXPECT_TRUE (meter.bipolar) << id;
        EXPECT_TRUE (meter.fillFromBottom) << id;
    }

    for (const int id : { P::Lfo1Waveform, P::Lfo2Waveform, P::FilterType })
        EXPECT_TRUE (get<RadioContainer> (id).lookAndFeel.drawsIcon) << id;

    // FilterType in one row, the others in a column.
    auto& filterType = get<RadioContainer> (P::FilterType);
    EXPECT_TRUE (filterType.horizontal);
    // All filter type buttons share one y, so they lie in a single row.
    for (auto& button : filterType.buttons)
        EXPECT_EQ (button->getY(), filterType.buttons.front()->getY());
    EXPECT_FALSE (get<RadioContainer> (P::Lfo1Waveform).horizontal);

    for (const int id : IlvexContainerSetUp::hiddenLabels)
    {
        auto& container = get<UIContainer> (id);
        EXPECT_FALSE (container.labelShown) << id;
        // Hidden labels also give up their height.
        EXPECT_EQ (container.currentLabelHeight, 0.0f) << id;
        EXPECT_FALSE (container.label.isVisible()) << id;
    }
    // Algorithm is not in the hidden list and keeps its label.
    EXPECT_TRUE (get<UIContainer> (P::Algorithm).labelShown);

    for (const int id : IlvexContainerSetUp::squareSwitches)
        EXPECT_TRUE (get<OnOffContainer> (id).lookAndFeel.squareBox) << id;
    EXPECT_FALSE (get<OnOffContainer> (P::DoubleFilter).lookAndFeel.squareBox);

    for (const int id : IlvexContainerSetUp::widthLimitedRadios)
    {
        auto& radio = get<RadioContainer> (id);
        EXPECT_TRUE (radio.limitWidthToHeight) << id;
        for (auto& button : radio.buttons)
            EXPECT_LE ((float) button->getWidth(), (float) radio.getHeight() - radio.currentLabelHeight) << id;
    }

    for (const int id : IlvexContainerSetUp::narrowSliders)
    {
        auto& slider = get<SliderContainer> (id);
        EXPECT_TRUE (slider.compactWidth) << id;
        // For example, width 200 with margins of 10 each and a label 20 tall leaves 180, so the
        // slider is 180 − 20 + 6 = 166 wide.
        const int freeWidth = (int) ((float) slider.getWidth() - slider.getLeftMargin() - slider.getRightMargin());
        EXPECT_EQ (slider.slider.getWidth(), (int) ((float) freeWidth - slider.currentLabelHeight + 6.0f)) << id;
    }

    for (const int id : IlvexContainerSetUp::destinationMenus)
    {
        auto& menu = get<DropdownListContainer> (id);
        EXPECT_FALSE (menu.showArrows) << id;
        EXPECT_FALSE (menu.previousButton.isVisible()) << id;
        EXPECT_FALSE (menu.nextButton.isVisible()) << id;
        EXPECT_TRUE (menu.fixedItemColours) << id;
        EXPECT_FALSE (menu.useValueColours) << id;
        const auto colours = itemColours (menu);
        // There is one colour per item, and each equals the container's accent.
        EXPECT_EQ ((int) colours.size(), menu.items.size()) << id;
        for (const auto colour : colours)
            EXPECT_EQ (colour, menu.accentColour) << id;
        EXPECT_EQ (menu.valueLabel.getX(), (int) (2.0f * getScaledLineThickness())) << "the value takes the arrows' room, id " << id;
    }
    // Algorithm is not a destination menu and keeps its arrows.
    EXPECT_TRUE (get<DropdownListContainer> (P::Algorithm).showArrows);

    // The algorithm menu shows the eleven pictures in the engine's order.
    auto& algorithms = get<DropdownListContainer> (P::Algorithm);
    // One image per algorithm, compared with a fresh render of the same index.
    ASSERT_EQ (algorithms.itemImages.size(), (int) fmAlgorithms.size());
    for (int i = 0; i < algorithms.itemImages.size(); ++i)
        EXPECT_FALSE (GuiTest::differ (algorithms.itemImages[i], renderAlgorithmImage (i, fmAlgorithms[(size_t) i]))) << i;

    auto& pad = get<FilterContainer> (P::FilterCutoff);
    // The filter pad gives up only its bottom margin.
    EXPECT_FALSE (pad.marginBottom);
    EXPECT_TRUE (pad.marginLeft && pad.marginRight && pad.marginTop);
    EXPECT_GE (pad.view.getBottom(), pad.getHeight() - 1) << "the pad reaches the bottom edge, up to rounding";
}

TEST (ContainerSetUp, MissingContainersAndContainersOfAnotherClassAreLeftAlone)
{
    // With a lookup that finds nothing, every change is skipped.
    EXPECT_NO_THROW (IlvexContainerSetUp::apply ([] (int) -> UIContainer* { return nullptr; }));

    PlainContainer plain;
    plain.setSize (100, 100);
    // The same container is returned for every id, so each change meets a class it does not ask
    // for.
    IlvexContainerSetUp::apply ([&plain] (int) -> UIContainer* { return &plain; });
    // Only the change every container knows, hiding the label, reached it.
    EXPECT_FALSE (plain.labelShown);
    // marginBottom is still set, so the change that clears the filter pad's bottom margin did not
    // reach this container.
    EXPECT_TRUE (plain.marginBottom);
}
