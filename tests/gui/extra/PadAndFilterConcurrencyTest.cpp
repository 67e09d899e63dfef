/*
 * Drives five pad, filter, slider and curve containers from one processor while a second thread
 * changes their parameters and publishes display values. Every container is attached and refreshed
 * once before the thread starts. Further refreshes interleave with the writes, and after join a
 * final refresh must show the values from the last round. The pads share the X, Y and hold
 * descriptors, so one write reaches two views.
 */
#include "tests/gui/extra/PadAndFilterTestProcessor.h"

#include "gui/extra/DoubleFilterContainer.h"
#include "gui/extra/DoubleSliderContainer.h"
#include "gui/extra/SimpleCurveContainer.h"
#include "gui/extra/TimeStopXYControlContainer.h"
#include "gui/extra/XYMidiContainer.h"

#include <gtest/gtest.h>

#include <thread>

// Automation of every parameter these controls follow arrives on another thread while the
// editor's ticks refresh them: the listeners only record, and the ThreadSanitizer run checks
// that nothing else is touched off the message thread.
TEST (ConcurrentParameterChange, PadsFilterSliderAndCurveFollowAutomationOnTheNextRefresh)
{
    using Id = PadAndFilterParameterList::Id;
    PadAndFilterProcessor processor;
    const auto p = [&] (int id) { return processor.descriptor (id); };
    XYMidiContainer midi (p (Id::padX), p (Id::padY), p (Id::padHold), "midi");
    TimeStopXYControlContainer timeStop (p (Id::padX), p (Id::padY), p (Id::padHold), "time");
    // The low filter is given no gain descriptor, so that slot is nullptr.
    DoubleFilterContainer filter ({ p (Id::lowCutoff), p (Id::lowResonance), nullptr, p (Id::lowOn) },
                                  { p (Id::highCutoff), p (Id::highResonance), p (Id::highGain), p (Id::highOn) }, "filter");
    DoubleSliderContainer band (p (Id::bandLow), p (Id::bandHigh), "band", {});
    // curveLevel is passed as a ParameterUI, the kind of object the kernel publishes display
    // values to, and not as a plain descriptor.
    SimpleCurveContainer curve (p (Id::curveShape), "curve", dynamic_cast<ParameterUI*> (processor.anyDescriptor (Id::curveLevel)),
                                p (Id::curvePolarity));
    const std::initializer_list<UIContainer*> all { &midi, &timeStop, &filter, &band, &curve };
    for (auto* container : all)
    {
        container->attach (processor.parameters);
        container->setBounds (0, 0, 200, 160);
        container->refresh();
    }

    std::thread audio ([&] {
        for (int round = 0; round < 200; ++round)
        {
            // t runs from 0 at round 0 to exactly 1 at round 199.
            const float t = (float) round / 199.0f;
            processor.setPlain (Id::padHold, (float) (round % 2));
            processor.setPlain (Id::padY, 2.0f * t);
            processor.setPlain (Id::lowOn, (float) ((round + 1) % 2));
            processor.setPlain (Id::highOn, (float) (round % 2));
            processor.setPlain (Id::lowCutoff, 20.0f + 1000.0f * t);
            processor.setPlain (Id::bandHigh, 20.0f + 19980.0f * t);
            processor.setPlain (Id::curvePolarity, (float) (round % 2));
            processor.setPlain (Id::curveShape, t - 0.5f);
            processor.kernel().publish (Id::lowCutoff, 60.0f + t);
            processor.kernel().publish (Id::curveLevel, t);
        }
    });
    // The number of ticks is not tied to the rounds, so only the state after join is checked.
    for (int tick = 0; tick < 50; ++tick)
        for (auto* container : all)
            container->refresh();
    audio.join();
    for (auto* container : all)
        container->refresh();

    // Round 199 is odd, which gives padHold 1, lowOn 0, highOn 1 and polarity 1. t = 1 puts
    // bandHigh at 20000, the top of its range, which shows as position 1.
    EXPECT_TRUE (midi.view.hold) << "round 199: hold on";
    EXPECT_FALSE (filter.view.isEnabled (0));
    EXPECT_TRUE (filter.view.isEnabled (1));
    EXPECT_FLOAT_EQ (band.view.positions[1], 1.0f);
    EXPECT_TRUE (curve.view.bipolar);
    // padY ends at 2.0 and the view holds half the plain value, so y is 1.
    EXPECT_NEAR (processor.plainValue (Id::padY), midi.view.y * 2.0f, 1e-3f);
}
