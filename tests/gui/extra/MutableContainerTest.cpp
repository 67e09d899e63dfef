/*
 * Tests the mutable container, which lays out a chosen set of its sliders, knobs, switch and radio
 * stacked by weight. It shows parameter changes as fixed texts through a mapping table and opens
 * value entry on a right-click. The fixture builds the container through ExtraContainerBuilder
 * from the amount, mix and depth descriptors, records delegate calls, and prepares three mappings:
 * a percent range, a doubling converter that counts its calls, and one linked to item 0. showThree
 * installs the table and three items, then refreshes. Other tests cover coalesced off-thread
 * changes, dimming of linked items, short parameter lists and the radio.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/MutableContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    using Id = ExtraParameterList::Id;

    // The counter is global and atomic because doubled is a plain function, and SetUp resets it
    // for each test.
    std::atomic<int> conversions { 0 };

    // Shows the value doubled, and counts how often it is asked.
    void doubled (float, float, float* value, bool)
    {
        *value *= 2.0f;
        ++conversions;
    }

    struct MutableFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ExtraProcessor processor;
        std::unique_ptr<MutableContainer> container;
        RecordingContainerDelegate delegate;

        MutableMapping percent { 50.0f, 0.0f, 100.0f, " %", nullptr, nullptr, -1 };
        int contextTag = 0;
        MutableMapping twice { 0.0f, 0.0f, 1.0f, " x", doubled, &contextTag, -1 };
        // The last field names an item index to link, or -1 for none. Here it is 0, so while the
        // third parameter, depth, is zero, the first item is dimmed.
        MutableMapping linksToFirst { 0.0f, 0.0f, 1.0f, "", nullptr, nullptr, 0 };
        MutableMappingEntry level { "LEVEL", &percent };
        MutableMappingEntry scale2 { "SCALE", &twice };
        MutableMappingEntry gate { "GATE", &linksToFirst };
        MutableMappingTable table;

        void SetUp() override
        {
            conversions = 0;
            // The entry order matches the container's parameters (amount, mix, depth) and the item
            // positions used in the tests.
            table.entries["Volume"] = { &level, &scale2, &gate };
            ExtraContainerBuilder builder;
            std::unique_ptr<UIContainer> built (builder.createContainer (
                processor.anyDescriptor (Id::amount), "MUTABLE", ContainerType::Mutable,
                { processor.anyDescriptor (Id::mix), processor.anyDescriptor (Id::depth) }, {}, {}));
            // The builder returns a UIContainer, and the cast must yield a MutableContainer for
            // the test to go on.
            container.reset (dynamic_cast<MutableContainer*> (built.release()));
            ASSERT_NE (container, nullptr);
            container->delegate = &delegate;
            container->attach (processor.parameters);
            container->setBounds (0, 0, 120, 100);
        }

        // Slider 1, knob 2 and the switch (weights 1, 3, 1), with the table set.
        void showThree()
        {
            container->mappingTable = &table;
            container->setItems ({ { container->slider1.get(), 1.0f }, { container->knob2.get(), 3.0f }, { container->onOff.get(), 1.0f } });
            container->refresh();
        }
    };
}

TEST_F (MutableFixture, ItemsStackByWeightAndOnlyTheyAreShown)
{
    EXPECT_FALSE (container->refreshOnTimer);
    for (auto* child : container->children)
        EXPECT_FALSE (child->isVisible());

    container->setItems ({ { container->slider2.get(), 1.0f }, { container->knob3.get(), 3.0f } });
    // Weights 1 and 3 over 100 px give heights of 25 and 75 px, stacked from the top at full
    // width.
    EXPECT_EQ (container->slider2->getBounds(), juce::Rectangle<int> (0, 0, 120, 25));
    EXPECT_EQ (container->knob3->getBounds(), juce::Rectangle<int> (0, 25, 120, 75));
    EXPECT_TRUE (container->knob3->isVisible());
    EXPECT_FALSE (container->slider1->isVisible());

    struct Case
    {
        float y;
        size_t item;
    };
    // itemAt returns the index of the item covering y. At y = 100, past the last item, it returns
    // the item count, 2.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 24.9f, 0 }, Case { 25.0f, 1 }, Case { 99.0f, 1 }, Case { 100.0f, 2 } })
        EXPECT_EQ (container->itemAt (c.y), c.item) << c.y;

    container->setItems ({ { container->slider1.get(), 0.0f } });
    // A zero weight gets no height, so even y = 10 falls past the items and returns the count, 1.
    EXPECT_EQ (container->itemAt (10.0f), 1u) << "no weight: nothing placed";
    container->setItems ({});
    EXPECT_EQ (container->itemAt (10.0f), 0u);
    GuiTest::render (*container);
}

TEST_F (MutableFixture, ChangesShowThroughTheMappingAsFixedTexts)
{
    processor.setPlain (Id::amount, 0.5f);
    processor.setPlain (Id::mix, 0.3f);
    showThree();
    // The amount of 0.5 shows as 50.0 on the percent mapping, and the mix of 0.3 passes through
    // doubled to 0.6.
    EXPECT_EQ (container->slider1->lookAndFeel.fixedText, "50.0 %");
    EXPECT_EQ (container->knob2->lookAndFeel.fixedText, "0.6 x");
    container->setBounds (0, 0, 160, 300);
    GuiTest::writeSnapshot (GuiTest::render (*container), "extra-mutable");

    // Without a mapping table a change shows nothing.
    container->mappingTable = nullptr;
    processor.setPlain (Id::amount, 0.9f);
    container->refresh();
    EXPECT_EQ (container->slider1->lookAndFeel.fixedText, "50.0 %");

    // A parameter the container does not hold is ignored.
    container->mappingTable = &table;
    processor.setPlain (Id::level, -3.0f);
    processor.setPlain (Id::amount, 0.125f);
    container->refresh();
    EXPECT_EQ (container->slider1->lookAndFeel.fixedText, "12.5 %");
}

TEST_F (MutableFixture, ManyChangesWithoutARefreshWaitAsOneValuePerParameter)
{
    showThree();
    conversions = 0;
    // There are 10,001 writes. The last one, i = 10000, sets mix to 0 (10000 % 100), so the single
    // conversion yields 0.0 x.
    std::thread audio ([this] {
        for (int i = 0; i <= 10000; ++i)
            processor.setPlain (Id::mix, (float) (i % 100) / 100.0f);
    });
    audio.join();
    container->refresh();
    EXPECT_EQ (conversions.load(), 1) << "only the latest value of the parameter is shown";
    EXPECT_EQ (container->knob2->lookAndFeel.fixedText, "0.0 x");
    // A second refresh with no new change converts nothing.
    container->refresh();
    EXPECT_EQ (conversions.load(), 1) << "and only once";
}

TEST_F (MutableFixture, ALinkedItemIsDimmedWhileItsParameterIsZero)
{
    showThree();
    processor.setPlain (Id::depth, 0.0f);
    processor.setPlain (Id::depth, 0.0f);
    container->refresh();
    processor.setPlain (Id::depth, 1.0f);
    container->refresh();
    EXPECT_FALSE (container->slider1->dimmed);
    // Dimming follows the latest refresh: depth 1 clears it, and depth 0 sets it on slider1, the
    // item the gate mapping links to.
    processor.setPlain (Id::depth, 0.0f);
    container->refresh();
    EXPECT_TRUE (container->slider1->dimmed);

    // A parameter that the state does not hold: the link is left as it is.
    Parameter stray (0, "NotInTheState", makeNumericRange (0.0f, 1.0f, ParameterKind::Number), 0.0f, 0);
    MutableContainer lonely ({ processor.descriptor (Id::amount), processor.descriptor (Id::mix), &stray }, "LONELY");
    lonely.attach (processor.parameters);
    lonely.mappingTable = &table;
    lonely.setItems ({ { lonely.slider1.get(), 1.0f }, { lonely.slider2.get(), 1.0f }, { lonely.slider3.get(), 1.0f } });
    lonely.refresh();
    EXPECT_FALSE (lonely.slider1->dimmed);
}

TEST_F (MutableFixture, ARightClickOpensValueEntryForTheItemUnderThePointerWithItsMapping)
{
    showThree();
    GuiTest::SyntheticMouse mouse (*container);
    // With weights 1, 3 and 1 over 100 px, y = 50 lands in item 1 (20 to 80 px), the knob. So the
    // SCALE entry opens for mix with the doubled mapping and its context.
    mouse.rightClick ({ 60.0f, 50.0f });
    ASSERT_EQ (delegate.calls.size(), 1u);
    ASSERT_EQ (delegate.calls[0].size(), 1u);
    const auto& entry = delegate.calls[0][0];
    EXPECT_EQ (entry.name, "SCALE");
    EXPECT_EQ (entry.parameter, processor.descriptor (Id::mix));
    EXPECT_TRUE (entry.hasCustomMapping);
    EXPECT_EQ (entry.valueToText, &doubled);
    EXPECT_EQ (entry.unit, " x");
    EXPECT_EQ (entry.context, &contextTag);

    // With no items the pointer is at position 0, which the table describes.
    container->setItems ({});
    mouse.rightClick ({ 60.0f, 50.0f });
    ASSERT_EQ (delegate.calls.size(), 2u);
    EXPECT_EQ (delegate.calls[1][0].name, "LEVEL");

    // Entries beyond the parameter list open nothing.
    MutableMappingEntry extra { "EXTRA", &percent };
    table.entries["Volume"] = { &level, &scale2, &gate, &extra, &extra };
    container->setItems ({ { container->slider1.get(), 1.0f }, { container->slider2.get(), 1.0f }, { container->slider3.get(), 1.0f }, { container->knob1.get(), 1.0f } });
    // Four items of 25 px put y = 90 in item 3, whose entry EXTRA lies past the three parameters,
    // so the delegate is not called.
    mouse.rightClick ({ 60.0f, 90.0f });
    EXPECT_EQ (delegate.calls.size(), 2u);
    mouse.click ({ 60.0f, 10.0f });
    EXPECT_EQ (delegate.calls.size(), 2u) << "the left button opens nothing";
}

TEST_F (MutableFixture, TheChoiceMapsOntoTheUnitRange)
{
    container->setItems ({ { container->radio.get(), 1.0f } });
    // The button's centre is in the radio's coordinates, and adding the radio's position turns it
    // into a container point.
    GuiTest::SyntheticMouse (*container).click (container->radio->buttons[1]->getBounds().getCentre().toFloat() + container->radio->getPosition().toFloat());
    // The second of three choices maps to 0.5 on the unit range, and the value 1.0 selects the
    // third.
    EXPECT_FLOAT_EQ (processor.plainValue (Id::mix), 0.5f) << "\"Major\"";

    processor.setPlain (Id::mix, 1.0f);
    container->refresh();
    EXPECT_TRUE (container->radio->buttons[2]->getToggleState()) << "\"Minor\"";
}

TEST_F (MutableFixture, FewerThanThreeParametersBuildAndBindSafely)
{
    // A single descriptor leaves the second and third parameter slots empty. Showing slider3 and
    // the switch, refreshing and rendering must still work, and an empty list must attach and
    // refresh.
    MutableContainer shortList ({ processor.descriptor (Id::amount) }, "SHORT");
    shortList.attach (processor.parameters);
    shortList.mappingTable = &table;
    shortList.setItems ({ { shortList.slider3.get(), 1.0f }, { shortList.onOff.get(), 1.0f } });
    shortList.setBounds (0, 0, 80, 80);
    processor.setPlain (Id::amount, 0.7f);
    shortList.refresh();
    GuiTest::render (shortList);

    MutableContainer none ({}, "NONE");
    none.attach (processor.parameters);
    none.refresh();
}
