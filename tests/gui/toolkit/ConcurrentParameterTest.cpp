/*
 * Checks that parameter values set from threads other than the message thread reach the five
 * container kinds only through their refresh. The first part shows that a change is invisible
 * until refresh is called. The second part runs a writer thread while the main thread keeps
 * refreshing, then checks that one final refresh shows the last round's values.
 */
#include "tests/gui/toolkit/ControlsTestProcessor.h"

#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/SliderContainer.h"
#include "gui/toolkit/XYControlContainer.h"

#include <gtest/gtest.h>

#include <thread>

// Host automation arrives on the audio thread: the containers' listeners only record the value,
// and the components change on the message thread's next refresh. The ThreadSanitizer run
// (scripts/test-tsan.sh) checks that nothing else is touched off the message thread.
TEST (ConcurrentParameterChange, ValuesFromAnotherThreadAppearAfterTheNextRefresh)
{
    using Id = ControlsParameterList::Id;
    ControlsProcessor processor;
    OnOffContainer onOff (processor.descriptor (Id::filterState), "filter", {});
    RadioContainer radio (processor.descriptor (Id::lfoShape), "shape", {});
    DropdownListContainer menu (processor.descriptor (Id::modSource), "source", {}, {});
    KnobContainer knob (processor.descriptor (Id::level), "level", {});
    XYControlContainer<XYControlView> pad (processor.descriptor (Id::level), processor.descriptor (Id::delayTime), "pad");
    // Each container is attached and refreshed once, so it starts in step with the defaults before
    // any change arrives.
    for (UIContainer* container : std::initializer_list<UIContainer*> { &onOff, &radio, &menu, &knob, &pad })
    {
        container->attach (processor.parameters);
        container->setBounds (0, 0, 120, 120);
        container->refresh();
    }

    // Converts a plain value to the host's 0..1 range and sets it with notification, as host
    // automation would.
    const auto set = [&] (Id id, float plain) {
        auto& p = processor.host (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    };

    // The thread is joined before the check, so the listener has already run when the toggle is
    // read.
    std::thread ([&] { set (Id::filterState, 1.0f); }).join();
    EXPECT_FALSE (onOff.button.getToggleState()) << "the listener touches no component";
    onOff.refresh();
    EXPECT_TRUE (onOff.button.getToggleState());

    std::thread audio ([&] {
        for (int round = 0; round < 200; ++round)
        {
            set (Id::filterState, (float) (round % 2));
            set (Id::lfoShape, (float) (round % 5));
            set (Id::modSource, (float) (round % 4));
            set (Id::delayTime, (float) round / 100.0f);
            // Level's modulated value goes through the kernel's display publishing rather than the
            // host parameter.
            processor.kernel().publish (Id::level, (float) round / 200.0f, true);
        }
    });
    // These refreshes race the writer thread on purpose. Their intermediate results are not
    // checked.
    for (int tick = 0; tick < 50; ++tick)
        for (UIContainer* container : std::initializer_list<UIContainer*> { &onOff, &radio, &menu, &knob, &pad })
            container->refresh();
    audio.join();

    onOff.refresh();
    radio.refresh();
    menu.refresh();
    knob.refresh();
    // The expected values come from round 199: 199 % 2 = 1 is on, 199 % 5 = 4 selects the fifth
    // radio button, and 199 % 4 = 3 is "Envelope".
    EXPECT_TRUE (onOff.button.getToggleState()) << "round 199: on";
    EXPECT_TRUE (radio.buttons[4]->getToggleState());
    EXPECT_EQ (menu.valueLabel.getText(), "Envelope");
    EXPECT_FLOAT_EQ (knob.lookAndFeel.modulationValue, 199.0f / 200.0f);
    // A delay time of 1.99 s in a 0..2 range is the fraction 0.995.
    EXPECT_NEAR (pad.view.y, 1.99f / 2.0f, 1.0e-3f);
}
