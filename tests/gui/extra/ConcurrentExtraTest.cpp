/*
 * Five containers from different families are built on one processor and bound to its parameters.
 * A second thread then writes plain values and publishes a display value while the test thread
 * keeps refreshing every container. After the join, one more refresh must show the last values
 * written. The checks at the end read the state of the final round, so they do not depend on how
 * the two threads interleaved.
 */
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/LEDContainer.h"
#include "gui/extra/MutableContainer.h"
#include "gui/extra/OnOffGroupContainer.h"
#include "gui/extra/StepSequencerContainer.h"

#include <gtest/gtest.h>

#include <thread>

// Host automation and the engine's display values arrive on the audio thread while the editor's
// timer refreshes the containers: the listeners only store values and raise flags. The
// ThreadSanitizer run (scripts/test-tsan.sh) checks that nothing else is touched off the
// message thread.
TEST (ConcurrentParameterChange, FurtherFamiliesTakeChangesWhileTheyRefresh)
{
    using Id = ExtraParameterList::Id;
    ScopedEditorScale scale { 590.0f };
    ExtraProcessor processor;

    BitFlagsGroupContainer flags (processor.descriptor (Id::byteFlags), "flags", {});
    OnOffGroupContainer switches ({ processor.descriptor (Id::switchA), processor.descriptor (Id::switchB) }, "switches", {});
    StepSequencerContainer steps (processor.descriptor (Id::firstStep), { processor.descriptor (Id::firstStep + 1) }, "steps");
    LEDContainer lamp (dynamic_cast<ParameterUI*> (processor.anyDescriptor (Id::lamp)), "lamp");
    // Decay is switched on before the writer thread starts, so the flag itself is never written
    // while a refresh runs.
    lamp.view.decay = true;
    MutableContainer composite ({ processor.descriptor (Id::amount), processor.descriptor (Id::mix), processor.descriptor (Id::depth) }, "mutable");
    MutableMapping mapping;
    MutableMappingEntry entry { "AMOUNT", &mapping };
    MutableMappingTable table;
    // All three slots of the one table row point to the same entry, and the table is set before
    // setItems is called, so the items are set up with a mapping in place.
    table.entries["Volume"] = { &entry, &entry, &entry };
    composite.mappingTable = &table;
    composite.setItems ({ { composite.slider1.get(), 1.0f }, { composite.knob2.get(), 1.0f }, { composite.onOff.get(), 1.0f } });

    // The list holds pointers to locals. They outlive the writer thread because it is joined
    // before the scope ends.
    const std::initializer_list<UIContainer*> all { &flags, &switches, &steps, &lamp, &composite };
    for (auto* container : all)
    {
        container->attach (processor.parameters);
        container->setBounds (0, 0, 160, 120);
    }

    std::thread audio ([&] {
        for (int round = 0; round < 300; ++round)
        {
            processor.setPlain (Id::byteFlags, (float) (round % 256));
            processor.setPlain (Id::switchA, (float) (round % 2));
            // With round % 3 the step takes the values -1, 0 and 1, so both ends and the middle
            // are written.
            processor.setPlain (Id::firstStep, (float) (round % 3) - 1.0f);
            processor.setPlain (Id::mix, (float) (round % 10) / 10.0f);
            processor.kernel().publish (Id::lamp, (float) (round % 4) / 4.0f);
        }
    });
    // The refresh loop is not synchronised with the writer, so each refresh may see any mix of
    // values from different rounds.
    for (int tick = 0; tick < 100; ++tick)
        for (auto* container : all)
            container->refresh();
    audio.join();

    // This refresh runs after the join, so it reads only the values of round 299.
    for (auto* container : all)
        container->refresh();
    // Round 299 writes 299 % 256 = 43 to the flags. That is odd, so cell 0 must be toggled on.
    EXPECT_EQ (flags.cells[0]->button.getToggleState(), (299 % 256) % 2 == 1);
    // Round 299 writes 299 % 10 / 10 = 0.9 to mix, and knob2 shows it as "0.9".
    EXPECT_EQ (composite.knob2->lookAndFeel.fixedText, "0.9");
}
