/*
 * Tests what a host recording automation sees when the controls of the toolkit and the further
 * families write parameters. Each view is built on its own test processor. GestureLog records
 * every gesture begin, gesture end and value change that the processor's parameters report. A
 * Scene creates the processor, then builds and binds the view. It starts the log only after that
 * set-up and places the view in a root component driven by a synthetic mouse. The parameterised
 * tests drag along each view's path, either in full or cut short by deleting, hiding or removing
 * the view. They compare the log with the parameters the DragView table says the drag changes. A
 * further test covers clicks, menu steps and typed values.
 */
#include "tests/gui/GuiTestSupport.h"
#include "tests/gui/extra/DynamicsTestProcessor.h"
#include "tests/gui/extra/ExtraTestProcessor.h"
#include "tests/gui/extra/PadAndFilterTestProcessor.h"
#include "tests/gui/extra/SampleTestProcessor.h"
#include "tests/gui/toolkit/ToolkitTestSupport.h"

#include "gui/extra/CompressorViewContainer.h"
#include "gui/extra/DoubleCompressorViewContainer.h"
#include "gui/extra/DoubleFilterContainer.h"
#include "gui/extra/DoubleSliderContainer.h"
#include "gui/extra/PhaserViewContainer.h"
#include "gui/extra/SampleViewContainer.h"
#include "gui/extra/SimpleCurveContainer.h"
#include "gui/extra/StepSequencerContainer.h"
#include "gui/extra/TableViewContainers.h"
#include "gui/extra/TimeStopXYControlContainer.h"
#include "gui/toolkit/ControlEditorOverlay.h"
#include "gui/toolkit/CurveSequencerContainer.h"
#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/WaveshaperViewContainer.h"
#include "gui/toolkit/XYControlContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// What a host recording automation sees of the controls that write parameters: every drag view
// of the toolkit and of the further families holds one change gesture per parameter from its
// first change to the release, and single actions stay one gesture each.
namespace
{
    // A host's view of every parameter of a processor: its change gestures, and whether each
    // value change arrived inside one.
    class GestureLog : private juce::AudioProcessorParameter::Listener
    {
    public:
        // Counts for one parameter: gestures begun and ended, value changes, changes that arrived
        // with no gesture open, and the deepest nesting of open gestures seen.
        struct Record
        {
            int begins = 0;
            int ends = 0;
            int changes = 0;
            int changesOutside = 0;
            int mostOpen = 0;
        };

        // Listens to every parameter the processor has at construction. The list is held by value,
        // so the destructor unregisters from exactly the same parameters.
        explicit GestureLog (juce::AudioProcessor& processor) : parameters (processor.getParameters())
        {
            for (auto* parameter : parameters)
                parameter->addListener (this);
        }

        // The log must be destroyed before its processor, because here it unregisters from that
        // processor's parameters.
        ~GestureLog() override
        {
            for (auto* parameter : parameters)
                parameter->removeListener (this);
        }

        // By identifier, for every parameter of the processor.
        std::map<std::string, Record> records() const
        {
            std::map<std::string, Record> byIdentifier;
            for (auto* parameter : parameters)
            {
                const auto found = byIndex.find (parameter->getParameterIndex());
                // Parameters that never reported anything still get an all-zero record, so tests
                // also see the ones a drag must leave alone.
                byIdentifier[identifierOf (*parameter)] = found != byIndex.end() ? found->second : Record {};
            }
            return byIdentifier;
        }

    private:
        static std::string identifierOf (const juce::AudioProcessorParameter& parameter)
        {
            // The identifier comes from paramID when the parameter carries one.
            const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter);
            return withId != nullptr ? withId->paramID.toStdString() : std::string();
        }

        // A change counts as outside when every begun gesture has already ended, that is, when
        // begins equals ends.
        void parameterValueChanged (int index, float) override
        {
            auto& record = byIndex[index];
            ++record.changes;
            if (record.begins == record.ends)
                ++record.changesOutside;
        }

        // Begins and ends are counted separately. mostOpen keeps the largest value of begins minus
        // ends, which reaches 2 if a begin arrives while an earlier gesture is still open.
        void parameterGestureChanged (int index, bool starting) override
        {
            auto& record = byIndex[index];
            ++(starting ? record.begins : record.ends);
            record.mostOpen = std::max (record.mostOpen, record.begins - record.ends);
        }

        const juce::Array<juce::AudioProcessorParameter*> parameters;
        // Keyed by parameter index, since the index is all the listener callbacks receive.
        std::map<int, Record> byIndex;
    };

    // Lets the tables below name a processor type as a factory function.
    template <typename Processor>
    std::unique_ptr<PluginProcessor> make()
    {
        return std::make_unique<Processor>();
    }

    // An unchecked downcast. In the tables below, each builder is paired only with the processor
    // type it casts to.
    template <typename Processor>
    Processor& as (PluginProcessor& processor)
    {
        return static_cast<Processor&> (processor);
    }

    // Where a drag presses and where it ends, in the coordinates of the view under test.
    struct DragPath
    {
        juce::Point<float> from, to;
    };

    // A path between two points given as shares of a component's width and height.
    DragPath across (const juce::Component& surface, const juce::Component& view, juce::Point<float> from, juce::Point<float> to)
    {
        // The shares run from 0 to 1 of the surface's size. They become points on the surface and
        // are then mapped into the view's coordinates, so a path can aim at an inner part such as
        // a grid or window.
        const auto bounds = surface.getLocalBounds().toFloat();
        return { view.getLocalPoint (&surface, bounds.getRelativePoint (from.x, from.y)),
                 view.getLocalPoint (&surface, bounds.getRelativePoint (to.x, to.y)) };
    }

    // A view bound to the processor's state and laid out, and where a drag on it runs.
    struct Built
    {
        std::unique_ptr<juce::Component> view;
        DragPath path;
    };

    template <typename Container>
    std::unique_ptr<Container> bound (std::unique_ptr<Container> container, PluginProcessor& processor, int width, int height)
    {
        // Binding, sizing and refreshing in this order leave the view showing the processor's
        // values at its final size before any drag.
        container->attach (processor.parameters);
        container->setBounds (0, 0, width, height);
        container->refresh();
        return container;
    }

    using CId = ControlsParameterList::Id;
    using PId = PadAndFilterParameterList::Id;
    using DId = DynamicsParameterList::Id;
    using EId = ExtraParameterList::Id;

    Built xyPad (PluginProcessor& p)
    {
        auto& c = as<ControlsProcessor> (p);
        auto pad = bound (std::make_unique<XYControlContainer<XYControlView>> (c.descriptor (CId::level), c.descriptor (CId::delayTime), "pad"), p, 200, 200);
        // Drags from the lower left of the pad towards its upper right, so both axes change.
        const auto path = across (pad->view, *pad, { 0.2f, 0.8f }, { 0.8f, 0.2f });
        return { std::move (pad), path };
    }

    Built filterDisplay (PluginProcessor& p)
    {
        auto& c = as<ControlsProcessor> (p);
        auto filter = bound (std::make_unique<FilterContainer> (c.descriptor (CId::filterCutoff), c.descriptor (CId::filterResonance), "filter"), p, 300, 200);
        const auto path = across (filter->view, *filter, { 0.2f, 0.8f }, { 0.7f, 0.3f });
        return { std::move (filter), path };
    }

    Built timeStopPad (PluginProcessor& p)
    {
        auto& c = as<PadAndFilterProcessor> (p);
        c.setPlain (PId::padHold, 0.0f); // so the press changes it as well as the release
        auto pad = bound (std::make_unique<TimeStopXYControlContainer> (c.descriptor (PId::padX), c.descriptor (PId::padY), c.descriptor (PId::padHold), "stop"), p, 200, 200);
        const auto path = across (pad->view, *pad, { 0.2f, 0.8f }, { 0.8f, 0.2f });
        return { std::move (pad), path };
    }

    Built curveSequencer (PluginProcessor& p)
    {
        auto& c = as<ExtraProcessor> (p);
        std::vector<Parameter*> linked;
        // Steps 2 to 16 are linked to the first, giving sixteen steps in all.
        for (int i = 1; i < 16; ++i)
            linked.push_back (c.descriptor (EId::firstStep + i));
        // With sixteen equal steps, each is 1/16 (about 0.0625) of the grid's width. So 0.02 lies
        // in the first step and 0.1 in the second, matching Step01 and Step02 in the table.
        auto sequencer = bound (std::make_unique<CurveSequencerContainer> (c.descriptor (EId::firstStep), linked, "sequence"), p, 480, 300);
        // Rising across the first two of sixteen steps: each step takes several values.
        const auto path = across (sequencer->grid, *sequencer, { 0.02f, 0.8f }, { 0.1f, 0.2f });
        return { std::move (sequencer), path };
    }

    Built waveshaper (PluginProcessor& p)
    {
        auto& c = as<ControlsProcessor> (p);
        auto shaper = bound (std::make_unique<WaveshaperViewContainer> (c.anyDescriptor (CId::lfoTrigger), "shaper", c.descriptor (CId::level), c.descriptor (CId::delayTime)), p, 240, 240);
        // The path stays within the middle tenth of the shaper's window in each direction.
        const auto path = across (shaper->window, *shaper, { 0.45f, 0.55f }, { 0.55f, 0.45f });
        return { std::move (shaper), path };
    }

    Built doubleSlider (PluginProcessor& p)
    {
        auto& c = as<PadAndFilterProcessor> (p);
        auto slider = bound (std::make_unique<DoubleSliderContainer> (c.descriptor (PId::bandLow), c.descriptor (PId::bandHigh), "band", std::vector<float>()), p, 400, 160);
        // A press between the thumbs moves both.
        const auto path = across (slider->view, *slider, { 0.5f, 0.5f }, { 0.6f, 0.5f });
        return { std::move (slider), path };
    }

    Built doubleFilter (PluginProcessor& p)
    {
        auto& c = as<PadAndFilterProcessor> (p);
        // The low-pass group has no gain parameter. The table expects only the high-pass cutoff
        // and resonance to change.
        const DoubleFilterView::Group lowPass { c.descriptor (PId::lowCutoff), c.descriptor (PId::lowResonance), nullptr, c.descriptor (PId::lowOn) };
        const DoubleFilterView::Group highPass { c.descriptor (PId::highCutoff), c.descriptor (PId::highResonance), c.descriptor (PId::highGain), c.descriptor (PId::highOn) };
        auto filters = bound (std::make_unique<DoubleFilterContainer> (lowPass, highPass, "filters"), p, 460, 260);
        // From next to the high-pass handle (100 Hz, 0 dB).
        const auto path = across (filters->view, *filters, { 0.3f, 0.7f }, { 0.5f, 0.4f });
        return { std::move (filters), path };
    }

    Built simpleCurve (PluginProcessor& p)
    {
        auto& c = as<PadAndFilterProcessor> (p);
        auto curve = bound (std::make_unique<SimpleCurveContainer> (c.descriptor (PId::curveShape), "curve", nullptr, nullptr), p, 240, 260);
        const auto path = across (curve->view, *curve, { 0.3f, 0.3f }, { 0.6f, 0.6f });
        return { std::move (curve), path };
    }

    Built phaser (PluginProcessor& p)
    {
        auto& c = as<DynamicsProcessor> (p);
        auto view = bound (std::make_unique<PhaserViewContainer> (c.descriptor (DId::phaserMix), c.descriptor (DId::phaserFrequency), "phaser"), p, 460, 160);
        const auto path = across (*view, *view, { 0.2f, 0.5f }, { 0.6f, 0.55f });
        return { std::move (view), path };
    }

    Built sampleCursor (PluginProcessor& p)
    {
        auto& c = as<SampleTestProcessor> (p);
        auto sample = bound (std::make_unique<SampleViewContainer> (c.displayDescriptor(), c.sampleParameters(), "sample"), p, 400, 200);
        // The end cursor, from where it stands to 60 % of the sound.
        auto& waveform = sample->sampleView;
        // Only the start of this zero-length path is used: the end cursor's centre, in the
        // container's coordinates.
        const auto from = across (*waveform.controlView().cursors[1], *sample, { 0.5f, 0.5f }, { 0.5f, 0.5f }).from;
        // The drag ends at 60 % of the waveform's width at the press height, so it runs
        // horizontally.
        const auto to = sample->getLocalPoint (&waveform, juce::Point<float> (0.6f * (float) waveform.getWidth(), 0.0f)).withY (from.y);
        return { std::move (sample), { from, to } };
    }

    Built thresholdPair (PluginProcessor& p)
    {
        auto& c = as<DynamicsProcessor> (p);
        auto gate = bound (std::make_unique<DoubleCompressorViewContainer> (c.display (DId::doubleLevel), "gate", c.descriptor (DId::upperThreshold), c.descriptor (DId::lowerThreshold)), p, 320, 240);
        // A press between the thresholds (-10 and -40 dB) moves both.
        const auto path = across (gate->window, *gate, { 0.5f, 0.42f }, { 0.5f, 0.3f });
        return { std::move (gate), path };
    }

    Built compressor (PluginProcessor& p)
    {
        auto& c = as<DynamicsProcessor> (p);
        auto view = bound (std::make_unique<CompressorViewContainer> (c.display (DId::compressorView), "compressor", c.descriptor (DId::attack), c.descriptor (DId::release)), p, 320, 240);
        const auto path = across (view->window, *view, { 0.3f, 0.5f }, { 0.5f, 0.45f });
        return { std::move (view), path };
    }

    Built tableWaveshaper (PluginProcessor& p)
    {
        auto& c = as<DynamicsProcessor> (p);
        auto table = bound (std::make_unique<TableWaveshaperViewContainer> (c.descriptor (DId::position), c.descriptor (DId::offset), c.descriptor (DId::symmetry), "table"), p, 400, 300);
        const auto path = across (*table->window, *table, { 0.3f, 0.7f }, { 0.6f, 0.4f });
        return { std::move (table), path };
    }

    Built stepSequencer (PluginProcessor& p)
    {
        auto& c = as<ExtraProcessor> (p);
        auto steps = bound (std::make_unique<StepSequencerContainer> (c.descriptor (EId::firstStep), std::vector<Parameter*> { c.descriptor (EId::firstStep + 1) }, "steps"), p, 320, 224);
        // The drag runs up the first step, from 80 % to 20 % of its height. It changes only
        // Step01, though a second step exists.
        const auto path = across (*steps->steps[0], *steps, { 0.5f, 0.8f }, { 0.5f, 0.2f });
        return { std::move (steps), path };
    }

    using MakeProcessor = std::function<std::unique_ptr<PluginProcessor>()>;
    using Build = std::function<Built (PluginProcessor&)>;

    // A drag view: how to build it and which parameters a drag on it changes.
    struct DragView
    {
        std::string name;
        MakeProcessor makeProcessor;
        Build build;
        // Lists the identifiers whose gestures and changes the drag must produce. Every other
        // parameter must see neither.
        std::vector<std::string> changed;
    };

    // Makes test output name a row by its name field.
    void PrintTo (const DragView& view, std::ostream* out) { *out << view.name; }

    // Each row pairs a builder with the processor type it casts to, and lists the parameters its
    // path should move.
    const DragView dragViews[] = {
        { "XYPad", make<ControlsProcessor>, xyPad, { "Level", "DelayTime" } },
        { "FilterDisplay", make<ControlsProcessor>, filterDisplay, { "FilterCutoff", "FilterResonance" } },
        { "TimeStopPad", make<PadAndFilterProcessor>, timeStopPad, { "PadX", "PadY", "PadHold" } },
        { "CurveSequencerGrid", make<ExtraProcessor>, curveSequencer, { "Step01", "Step02" } },
        { "Waveshaper", make<ControlsProcessor>, waveshaper, { "Level", "DelayTime" } },
        { "DoubleSlider", make<PadAndFilterProcessor>, doubleSlider, { "BandLow", "BandHigh" } },
        { "DoubleFilter", make<PadAndFilterProcessor>, doubleFilter, { "HighCutoff", "HighResonance" } },
        { "SimpleCurve", make<PadAndFilterProcessor>, simpleCurve, { "CurveShape" } },
        { "Phaser", make<DynamicsProcessor>, phaser, { "PhaserFrequency" } },
        { "SampleCursor", make<SampleTestProcessor>, sampleCursor, { "SampleEnd" } },
        { "ThresholdPair", make<DynamicsProcessor>, thresholdPair, { "UpperThreshold", "LowerThreshold" } },
        { "Compressor", make<DynamicsProcessor>, compressor, { "CompressorAttack", "CompressorRelease" } },
        { "TableWaveshaper", make<DynamicsProcessor>, tableWaveshaper, { "TablePosition", "TableOffset" } },
        { "StepSequencer", make<ExtraProcessor>, stepSequencer, { "Step01" } },
    };

    // A processor, what a host sees of its parameters, and the view in a window with a mouse.
    struct Scene
    {
        // Members are initialised in declaration order: processor, root, built, log, then mouse.
        // So the view exists before the log starts, and placed() can add it to the root before the
        // mouse is made.
        Scene (const MakeProcessor& makeProcessor, const Build& build)
            : processor (makeProcessor()),
              built (build (*processor)),
              log (*processor)
        {
        }

        juce::Component& placed()
        {
            // 480 by 320 is at least as large as every view built here, the largest being 480 wide
            // and 300 high.
            root.setBounds (0, 0, 480, 320);
            root.addAndMakeVisible (*built.view);
            return root;
        }

        // The press, ten drag events evenly along the path up to a share of it, and no release.
        void pressAndDrag (float share = 1.0f)
        {
            const auto& path = built.path;
            mouse.press (path.from);
            // With share 0.5 the ten points advance in 5 % steps of the path and stop halfway.
            for (int i = 1; i <= 10; ++i)
                mouse.drag (path.from + (path.to - path.from) * (share * (float) i / 10.0f));
        }

        // Members are destroyed in reverse order: mouse, log, view, root, processor. So the log
        // unregisters while the parameters still exist.
        std::unique_ptr<PluginProcessor> processor;
        juce::Component root;
        Built built;
        // From the view's set-up on.
        GestureLog log;
        // Constructed last, on the root as placed() returns it with the view inside.
        GuiTest::SyntheticMouse mouse { placed() };
    };

    class DragGestures : public ::testing::TestWithParam<DragView>
    {
    protected:
        // Gives a fresh processor and view on each call, so cases never share logged counts.
        std::unique_ptr<Scene> makeScene() const { return std::make_unique<Scene> (GetParam().makeProcessor, GetParam().build); }

        // True when the row's changed list names the identifier.
        bool changesInDrag (const std::string& identifier) const
        {
            const auto& changed = GetParam().changed;
            return std::find (changed.begin(), changed.end(), identifier) != changed.end();
        }

        // Held for the whole test, so every scene is built and driven at the same editor scale.
        ScopedEditorScale scale { 590.0f };
    };

    Built onOffSwitch (PluginProcessor& p)
    {
        auto button = bound (std::make_unique<OnOffContainer> (as<ControlsProcessor> (p).descriptor (CId::filterState), "filter", std::vector<std::string>()), p, 60, 60);
        // Both ends of the path are the button's centre, so a click presses the button itself.
        const auto centre = button->button.getBounds().getCentre().toFloat();
        return { std::move (button), { centre, centre } };
    }

    Built menu (PluginProcessor& p)
    {
        // This view has no path, because the menu is driven by selectNext rather than the mouse.
        return { bound (std::make_unique<DropdownListContainer> (as<ControlsProcessor> (p).descriptor (CId::modSource), "source", std::vector<std::string>(), std::vector<float>()), p, 160, 60), {} };
    }

    Built valueEntry (PluginProcessor& p)
    {
        auto& c = as<ControlsProcessor> (p);
        auto overlay = std::make_unique<ControlEditorOverlay>();
        overlay->setBounds (0, 0, 400, 300);
        // The overlay gets one target, the delay time parameter, together with the processor's
        // undo manager.
        overlay->showTargets ({ { &c.host (CId::delayTime), ControlEditorEntry ("DELAY TIME", c.descriptor (CId::delayTime)), c.parameters.undoManager } });
        return { std::move (overlay), {} };
    }

    void click (Scene& scene) { scene.mouse.click (scene.built.path.from); }

    // Moves the menu on by one item, as a single action.
    void stepThroughMenu (Scene& scene) { static_cast<DropdownListContainer&> (*scene.built.view).selectNext(); }

    void typeValue (Scene& scene)
    {
        auto& panel = *static_cast<ControlEditorOverlay&> (*scene.built.view).panels.front();
        // Setting the text and applying it stands for a user typing 1.5 and confirming.
        panel.textEditor.setText ("1.5", true);
        panel.applyText();
    }
}

TEST_P (DragGestures, APressTenDragEventsAndTheReleaseAreOneGesturePerParameterAroundEveryChange)
{
    const auto scene = makeScene();
    scene->pressAndDrag();
    scene->mouse.release (scene->built.path.to);

    // Each parameter's record is checked against the row's changed list.
    for (const auto& [identifier, record] : scene->log.records())
    {
        if (! changesInDrag (identifier))
        {
            // Both counts are non-negative, so a zero sum means no gesture and no change.
            EXPECT_EQ (record.begins + record.changes, 0) << identifier << " is not the drag's";
            continue;
        }
        EXPECT_EQ (record.begins, 1) << identifier;
        EXPECT_EQ (record.ends, 1) << identifier;
        // At least two changes show that the value moved during the drag, not only at the press.
        EXPECT_GE (record.changes, 2) << identifier << ": the drag changes it on several events";
        EXPECT_EQ (record.changesOutside, 0) << identifier << ": every change comes between the begin and the end";
    }
}

TEST_P (DragGestures, ADragCutShortEndsItsGesturesThen)
{
    struct Cut
    {
        const char* what;
        std::function<void (Scene&)> apply;
    };
    const Cut cuts[] = {
        { "the view is deleted", [] (Scene& s) { s.built.view.reset(); } },
        { "the view is hidden", [] (Scene& s) { s.built.view->setVisible (false); } },
        { "the view leaves its window", [] (Scene& s) { s.root.removeChildComponent (s.built.view.get()); } },
    };
    for (const auto& cut : cuts)
    {
        // Each cut gets a new scene, because each cut leaves its view unusable for the next.
        const auto scene = makeScene();
        scene->pressAndDrag (0.5f);
        int held = 0;
        for (const auto& [identifier, record] : scene->log.records())
        {
            // Halfway through, a parameter that has changed holds exactly one open gesture, and
            // one that has not holds none.
            EXPECT_EQ (record.begins - record.ends, record.changes > 0 ? 1 : 0) << identifier << " before " << cut.what;
            held += record.begins - record.ends;
        }
        // Without an open gesture, the checks after the cut would prove nothing.
        ASSERT_GT (held, 0) << "the first half of the drag changed nothing";

        // The cut alone, with no release, must end every open gesture.
        cut.apply (*scene);
        for (const auto& [identifier, record] : scene->log.records())
            EXPECT_EQ (record.begins, record.ends) << identifier << " once " << cut.what;

        // Whatever the rest of the drag still reaches stays balanced and never nests.
        scene->mouse.drag (scene->built.path.to);
        scene->mouse.release (scene->built.path.to);
        for (const auto& [identifier, record] : scene->log.records())
        {
            EXPECT_EQ (record.begins, record.ends) << identifier << " after the release, " << cut.what;
            // A mostOpen of at most 1 means no begin ever arrived while the same parameter's
            // gesture was still open, across the whole scene.
            EXPECT_LE (record.mostOpen, 1) << identifier << ", " << cut.what;
        }
    }
}

// Each row becomes a test case named by its name field.
INSTANTIATE_TEST_SUITE_P (Views, DragGestures, ::testing::ValuesIn (dragViews),
                          [] (const ::testing::TestParamInfo<DragView>& row) { return row.param.name; });

TEST (SingleActions, AClickAMenuStepOrATypedValueIsOneGestureEach)
{
    const ScopedEditorScale scale { 590.0f };
    struct Case
    {
        const char* what;
        MakeProcessor makeProcessor;
        Build build;
        std::function<void (Scene&)> act;
        std::vector<std::string> changed;
    };
    // The pad click changes values on the press and again on the spring-back, yet must stay one
    // gesture per parameter.
    const Case cases[] = {
        { "a click on the pad, which springs back at the release", make<ControlsProcessor>, xyPad, click, { "Level", "DelayTime" } },
        { "a click on a step, which flips it", make<ExtraProcessor>, stepSequencer, click, { "Step01" } },
        { "a click on a switch", make<ControlsProcessor>, onOffSwitch, click, { "FilterState" } },
        { "a step through a menu", make<ControlsProcessor>, menu, stepThroughMenu, { "ModSource" } },
        { "a typed value", make<ControlsProcessor>, valueEntry, typeValue, { "DelayTime" } },
    };
    for (const auto& c : cases)
    {
        // Each case builds its own scene, whose log starts only after the view is bound.
        Scene scene (c.makeProcessor, c.build);
        c.act (scene);
        for (const auto& [identifier, record] : scene.log.records())
        {
            const bool changed = std::find (c.changed.begin(), c.changed.end(), identifier) != c.changed.end();
            // A changed parameter shows one balanced gesture with at least one change inside it;
            // any other parameter shows nothing at all.
            EXPECT_EQ (record.begins, changed ? 1 : 0) << identifier << ", " << c.what;
            EXPECT_EQ (record.ends, record.begins) << identifier << ", " << c.what;
            EXPECT_EQ (record.changes > 0, changed) << identifier << ", " << c.what;
            EXPECT_EQ (record.changesOutside, 0) << identifier << ", " << c.what;
        }
    }
}
