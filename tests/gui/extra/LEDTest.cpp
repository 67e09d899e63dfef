/*
 * Tests the LED lamp. LEDView::alphaFor maps a level to alpha, and update() returns whether a
 * repaint is needed. A fixture binds an LEDContainer to the lamp's display-only descriptor, and
 * the kernel's published value feeds it. Further tests cover decay mode, descriptors that publish
 * nothing, and several lamps stacked in one view.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/LEDContainer.h"

#include "tests/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Id = ExtraParameterList::Id;

    struct LEDFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ExtraProcessor processor;
        // Built after the processor, whose lamp descriptor it takes; SetUp then binds and sizes
        // it.
        LEDContainer lamp { dynamic_cast<ParameterUI*> (processor.anyDescriptor (Id::lamp)), "LAMP" };

        void SetUp() override
        {
            lamp.attach (processor.parameters);
            lamp.setBounds (0, 0, 60, 90);
        }

        // Renders the container and samples the pixel at the centre of the lamp view.
        juce::Colour centreColour()
        {
            const auto image = GuiTest::render (lamp);
            return GuiTest::pixel (image, lamp.view.getBounds().getCentre().toFloat());
        }
    };
}

// The cases fit alpha = 255 × (0.4 + 0.6 × level), clamped to 0..255. Level 0 gives the 102 floor,
// level -2/3 reaches 0, and 0.5 gives about 179. NaN gives 0.
TEST (LEDView, LampAlphaFollowsTheLevelWithAFaintFloor)
{
    struct Case
    {
        float level;
        int alpha;
    };
    const Case cases[] = {
        { 0.0f, 102 },
        { 1.0f, 255 },
        { 5.0f, 255 },
        { -2.0f / 3.0f, 0 },
        { -1.0f, 0 },
        { 0.5f, 179 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((int) LEDView::alphaFor (c.level), c.alpha) << c.level;
}

TEST_F (LEDFixture, TheLampFollowsThePublishedValueAndRepaintsOnlyOnChange)
{
    EXPECT_TRUE (lamp.refreshOnTimer);
    EXPECT_FALSE (lamp.view.update()) << "nothing published yet";
    // Before anything is published, the lamp shows the accent colour at the 102 floor over the
    // background.
    EXPECT_TRUE (GuiTest::near (centreColour(), GuiTest::background.overlaidWith (juce::Colour (0xff00b8f8).withAlpha ((juce::uint8) 102))));

    processor.kernel().publish (Id::lamp, 1.0f);
    EXPECT_TRUE (lamp.view.update());
    EXPECT_FALSE (lamp.view.update()) << "an unchanged value asks for no repaint";
    EXPECT_TRUE (GuiTest::near (centreColour(), juce::Colour (0xff00b8f8)));
    GuiTest::writeSnapshot (GuiTest::render (lamp), "extra-led-lit");

    // The lit lamp takes the new accent colour at once.
    lamp.setAccentColour (juce::Colours::orange);
    EXPECT_TRUE (GuiTest::near (centreColour(), juce::Colours::orange));
}

TEST_F (LEDFixture, DecayTakesEachNewValueOnceAndNeverWritesIntoTheEngine)
{
    // With decay on, a published value is taken only once. Later updates lower the held level
    // through 0.88 and 0.5198 to 0, and each of those steps asks for a repaint.
    lamp.view.decay = true;
    processor.kernel().publish (Id::lamp, 1.0f);
    const float expected[] = { 1.0f, 0.88f, 0.5198f, 0.0f };
    for (float level : expected)
    {
        EXPECT_TRUE (lamp.view.update());
        EXPECT_NEAR (lamp.view.levels[0], level, 1.0e-3f);
    }
    EXPECT_FALSE (lamp.view.update()) << "dark and nothing new";
    EXPECT_FLOAT_EQ (processor.publishedValue (Id::lamp), 1.0f) << "the engine's value is only read";

    // Publishing 0 first makes 0.6 a new value, so the lamp takes 0.6 directly rather than
    // continuing the decay.
    processor.kernel().publish (Id::lamp, 0.0f);
    lamp.view.update();
    processor.kernel().publish (Id::lamp, 0.6f);
    EXPECT_TRUE (lamp.view.update());
    EXPECT_FLOAT_EQ (lamp.view.levels[0], 0.6f) << "a new value lights the lamp again";
}

// A display parameter that publishes nothing, no descriptor, and a host parameter must all build a
// lamp. In both modes it never asks for a repaint, and refresh and render must complete.
TEST_F (LEDFixture, ALampWithoutPublishedValuesStaysDarkAndSafe)
{
    struct Case
    {
        ParameterBase* descriptor;
        const char* what;
    };
    for (const auto& c : { Case { processor.anyDescriptor (Id::silent), "publishes nothing" },
                           Case { nullptr, "no descriptor" },
                           Case { processor.anyDescriptor (Id::amount), "a host parameter" } })
    {
        ExtraContainerBuilder builder;
        std::unique_ptr<UIContainer> built (builder.createContainer (c.descriptor, "LAMP", ContainerType::LED, {}, {}, {}));
        auto* led = dynamic_cast<LEDContainer*> (built.get());
        ASSERT_NE (led, nullptr) << c.what;
        led->attach (processor.parameters);
        led->setBounds (0, 0, 40, 40);
        for (bool decay : { false, true })
        {
            led->view.decay = decay;
            EXPECT_FALSE (led->view.update()) << c.what;
        }
        led->refresh();
        GuiTest::render (*led);
    }
}

TEST_F (LEDFixture, SeveralLampsStackInEqualRowsAndNoneDrawNothing)
{
    // Three lamps split the view's height into equal rows; level -1 leaves the middle row showing
    // the background.
    lamp.view.setCount (3);
    lamp.view.levels = { 1.0f, -1.0f, 1.0f };
    const auto image = GuiTest::render (lamp);
    const auto view = lamp.view.getBounds();
    const int pitch = view.getHeight() / 3;
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, view.getCentreX(), view.getY() + pitch / 2), juce::Colour (0xff00b8f8)));
    EXPECT_TRUE (GuiTest::near (GuiTest::pixel (image, view.getCentreX(), view.getY() + pitch + pitch / 2), GuiTest::background));
    GuiTest::writeSnapshot (image, "extra-led-three");

    // With zero lamps, update asks for no repaint and rendering draws nothing.
    lamp.view.setCount (0);
    EXPECT_FALSE (lamp.view.update());
    GuiTest::render (lamp);
}
