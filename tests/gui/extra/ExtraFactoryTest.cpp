/*
 * Tests the builder on the further control families. Each case gives a type, a main descriptor,
 * extras and strings; the test builds it with createContainer and checks the class plus one count
 * or binding specific to that class. Every result is then attached, laid out and refreshed. A
 * second test checks that a toolkit type missing a required extra comes back as null.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/ExtraContainerBuilder.h"
#include "gui/extra/LEDContainer.h"
#include "gui/extra/MutableContainer.h"
#include "gui/extra/OnOffGroupContainer.h"
#include "gui/extra/SimpleButtonContainer.h"
#include "gui/extra/StepSequencerContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    using Id = ExtraParameterList::Id;

    // Members are built in declaration order: the scale first, then the processor whose
    // descriptors d() reads, then the builder.
    struct ExtraFactoryFixture : ::testing::Test
    {
        ScopedEditorScale scale { 590.0f };
        ExtraProcessor processor;
        ExtraContainerBuilder builder;

        // Shorthand so cases can name descriptors by id. anyDescriptor returns host parameters and
        // display-only ones such as lamp alike.
        ParameterBase* d (int id) { return processor.anyDescriptor (id); }
    };
}

TEST_F (ExtraFactoryFixture, EachFamilyRowBuildsItsClassFromTheDescription)
{
    // One build. The expected check receives the built container, and what labels any failure.
    struct Case
    {
        int type;
        ParameterBase* parameter;
        std::vector<ParameterBase*> extras;
        std::vector<std::string> strings;
        std::function<bool (UIContainer&)> expected;
        const char* what;
    };
    // Worked counts: the switch group has one cell for the parameter and one for each of its two
    // extras, 3 in all. Float flags over 0..7 give three bit cells, and the display-only lamp
    // gives none. The step sequencer counts the parameter plus both extras, 3, even though one
    // extra is the lamp. The mutable case expects its radio and second slider to share one
    // parameter.
    const Case cases[] = {
        { ContainerType::OnOffGroup, d (Id::switchA), { d (Id::switchB), d (Id::switchC) }, { "A" }, [] (UIContainer& c) { auto* g = dynamic_cast<OnOffGroupContainer*> (&c); return g != nullptr && g->cells.size() == 3; }, "switch group: the parameter and each extra" },
        { ContainerType::BitFlagsGroup, d (Id::floatFlags), {}, {}, [] (UIContainer& c) { auto* g = dynamic_cast<BitFlagsGroupContainer*> (&c); return g != nullptr && g->cells.size() == 3; }, "bit flags" },
        { ContainerType::BitFlagsGroup, d (Id::lamp), {}, {}, [] (UIContainer& c) { auto* g = dynamic_cast<BitFlagsGroupContainer*> (&c); return g != nullptr && g->cells.empty(); }, "bit flags over a display-only descriptor: no bits" },
        { ContainerType::SimpleButton, d (Id::amount), {}, {}, [] (UIContainer& c) { auto* b = dynamic_cast<SimpleButtonContainer*> (&c); return b != nullptr && b->button.getButtonText() == "Label"; }, "button" },
        { ContainerType::LED, d (Id::lamp), {}, {}, [] (UIContainer& c) { return dynamic_cast<LEDContainer*> (&c) != nullptr && c.refreshOnTimer && c.parameter != nullptr; }, "lamp" },
        { ContainerType::LED, d (Id::amount), {}, {}, [] (UIContainer& c) { return dynamic_cast<LEDContainer*> (&c) != nullptr && c.parameter == nullptr; }, "lamp over a host parameter: no descriptor" },
        { ContainerType::StepSequencer, d (Id::firstStep), { d (Id::firstStep + 1), d (Id::lamp) }, {}, [] (UIContainer& c) { auto* s = dynamic_cast<StepSequencerContainer*> (&c); return s != nullptr && s->steps.size() == 3; }, "step sequencer: the parameter, then each extra" },
        { ContainerType::StepSequencer, d (Id::firstStep), {}, {}, [] (UIContainer& c) { auto* s = dynamic_cast<StepSequencerContainer*> (&c); return s != nullptr && s->steps.size() == 1; }, "step sequencer without extras" },
        { ContainerType::Mutable, d (Id::amount), { d (Id::mix), d (Id::depth) }, {}, [] (UIContainer& c) { auto* m = dynamic_cast<MutableContainer*> (&c); return m != nullptr && m->radio->parameter == m->slider2->parameter; }, "mutable" },
        { ContainerType::Mutable, nullptr, {}, {}, [] (UIContainer& c) { return dynamic_cast<MutableContainer*> (&c) != nullptr; }, "mutable without parameters" },
    };
    for (const auto& c : cases)
    {
        // The type is cast to the builder's unsigned form. Only the switch group receives a
        // string, and "Label" is what the button case expects as its text.
        std::unique_ptr<UIContainer> built (builder.createContainer (c.parameter, "Label", (unsigned) c.type, c.extras, c.strings, {}));
        // ASSERT stops the whole loop, since the steps below dereference the built container.
        ASSERT_NE (built, nullptr) << c.what;
        EXPECT_TRUE (c.expected (*built)) << c.what;
        // Every row binds and lays out, whatever it was given.
        built->attach (processor.parameters);
        // Null-parameter and no-bit cases also go through attach, setBounds and refresh, which
        // must simply complete.
        built->setBounds (0, 0, 160, 120);
        built->refresh();
    }
}

// Returning null lets a caller skip the control rather than handle an exception. Here XYControl is
// given no extras at all.
TEST_F (ExtraFactoryFixture, MissingExtrasGiveNoContainerRatherThanAnException)
{
    // Types the toolkit builds keep its rules: an XY pad needs its second axis.
    EXPECT_EQ (builder.createContainer (d (Id::amount), "XY", ContainerType::XYControl, {}, {}, {}), nullptr);
}
