/*
 * Turns one control description into a container. The arguments are bundled into an
 * ExtraDescription and buildExtra picks the family by type; a type it does not know is handed back
 * unchanged to the toolkit's ContainerBuilder. buildExtra separates "not mine" (an empty optional)
 * from "mine but not buildable" (a held null pointer), so a description with too few extras yields
 * no container instead of falling through to the toolkit. Any exception thrown while building is
 * caught and turned into null.
 */
#include "gui/extra/ExtraContainerBuilder.h"

#include "gui/extra/ExtraDescription.h"
#include "gui/extra/LEDContainer.h"
#include "gui/extra/MutableContainer.h"
#include "gui/extra/OnOffGroupContainer.h"
#include "gui/extra/SimpleButtonContainer.h"
#include "gui/extra/StepSequencerContainer.h"

#include "gui/extra/CompressorViewContainer.h"
#include "gui/extra/DoubleCompressorViewContainer.h"
#include "gui/extra/MultibandCompressorContainer.h"
#include "gui/extra/PhaserViewContainer.h"
#include "gui/extra/TableViewContainers.h"

#include "gui/extra/DoubleFilterContainer.h"
#include "gui/extra/DoubleSliderContainer.h"
#include "gui/extra/SimpleCurveContainer.h"
#include "gui/extra/TimeStopXYControlContainer.h"
#include "gui/extra/XYMidiContainer.h"

#include "gui/extra/FireflyViewContainer.h"
#include "gui/extra/GranulizerViewContainer.h"
#include "gui/extra/MultiOscilloscopeContainer.h"
#include "gui/extra/SampleViewContainer.h"

#include <optional>

namespace
{
    // One row per type, in blocks by family; a type without a row here goes to the toolkit.
    // Returns null for a description its type cannot be built from.
    std::optional<UIContainer*> buildExtra (unsigned type, const ExtraDescription& d)
    {
        switch (type)
        {
            // Switch groups, bit flags, buttons, lamp, step sequencer, mutable container.
            case ContainerType::OnOffGroup: return new OnOffGroupContainer (d.hostWithExtras(), d.label, d.strings);
            case ContainerType::BitFlagsGroup: return new BitFlagsGroupContainer (d.host(), d.label, d.strings);
            case ContainerType::SimpleButton: return new SimpleButtonContainer (d.host(), d.label);
            case ContainerType::LED: return new LEDContainer (d.display(), d.label);
            case ContainerType::StepSequencer: return new StepSequencerContainer (d.host(), d.hostExtras(), d.label);
            case ContainerType::Mutable:
                return new MutableContainer (d.hostWithExtras(), d.label);

                // XY pads, double filter, double slider, simple curve.
            case ContainerType::DoubleSlider:
                // The second frequency is extra 0, so at least one extra is needed.
                if (! d.hasExtras (1))
                    return nullptr;
                return new DoubleSliderContainer (d.host(), d.hostExtra (0), d.label, d.values);
            case ContainerType::TimeStopXYControl:
                // Extras 0 and 1 are both passed, so two are required.
                if (! d.hasExtras (2))
                    return nullptr;
                return new TimeStopXYControlContainer (d.host(), d.hostExtra (0), d.hostExtra (1), d.label);
            case ContainerType::XYMidi:
                // With one extra there is no hold parameter: the pad holds for good.
                if (! d.hasExtras (1))
                    return nullptr;
                return new XYMidiContainer (d.host(), d.hostExtra (0), d.hostExtra (1), d.label);
            case ContainerType::DoubleFilter:
            {
                // The descriptor and every extra go into one list; DoubleFilterDescriptors::sort
                // decides which filter each belongs to, and no count is checked here.
                std::vector<ParameterBase*> all { d.parameter };
                all.insert (all.end(), d.extras.begin(), d.extras.end());
                const auto sorted = DoubleFilterDescriptors::sort (all);
                return new DoubleFilterContainer (sorted.filters[0], sorted.filters[1], d.label);
            }
            case ContainerType::SimpleCurve:
                // A published level for the dot, then the polarity; further extras are ignored.
                return new SimpleCurveContainer (d.host(), d.label, d.displayExtra (0), d.hostExtra (1));

                // Compressors, multiband compressor, table and wavetable views, phaser.
            case ContainerType::Phaser:
                // These families use the same rule in one expression: too few extras give a held
                // null pointer, not a fallback.
                return d.hasExtras (1) ? new PhaserViewContainer (d.host(), d.hostExtra (0), d.label) : nullptr;
            case ContainerType::Wavetable:
                return d.hasExtras (1) ? new WavetableViewContainer (d.host(), d.hostExtra (0), d.label) : nullptr;
            case ContainerType::TableWaveshaper:
                return d.hasExtras (2) ? new TableWaveshaperViewContainer (d.host(), d.hostExtra (0), d.hostExtra (1), d.label) : nullptr;
            case ContainerType::Compressor:
                return d.hasExtras (2) ? new CompressorViewContainer (d.display(), d.label, d.hostExtra (0), d.hostExtra (1)) : nullptr;
            case ContainerType::MultibandCompressor:
                // Takes every extra as a host parameter, with no minimum count.
                return new MultibandCompressorContainer (d.display(), d.hostExtras(), d.label);
            case ContainerType::DoubleCompressor:
                return d.hasExtras (2) ? new DoubleCompressorViewContainer (d.display(), d.label, d.hostExtra (0), d.hostExtra (1)) : nullptr;

                // Sample view, granulizer, firefly, multi-oscilloscope.
            case ContainerType::MultiOscilloscope: return new MultiOscilloscopeContainer (d.display(), d.label);
            case ContainerType::Granulizer: return new GranulizerViewContainer (d.display(), d.label);
            case ContainerType::Firefly: return new FireflyViewContainer (d.display(), d.label);
            case ContainerType::SampleView: return new SampleViewContainer (d.display(), d.hostExtras(), d.label);

            default:
                // Only here does the toolkit get the type.
                return std::nullopt;
        }
    }
}

UIContainer* ExtraContainerBuilder::createContainer (ParameterBase* parameter, std::string label, unsigned type,
                                                     std::vector<ParameterBase*> extras, std::vector<std::string> strings,
                                                     std::vector<float> values)
{
    // The editor calls this while the host creates it: nothing may escape into the host.
    try
    {
        ExtraDescription description { parameter, std::move (label), std::move (extras), std::move (strings), std::move (values) };
        // An optional holding a null pointer still tests true, so a family that refused the
        // description returns null here without reaching the toolkit.
        if (const auto built = buildExtra (type, description))
            return *built;
        // The fields are moved back out of the description, so the toolkit receives exactly the
        // original arguments.
        return ContainerBuilder::createContainer (description.parameter, std::move (description.label), type,
                                                  std::move (description.extras), std::move (description.strings),
                                                  std::move (description.values));
    }
    catch (...)
    {
        // Any exception, from a family or from the toolkit, ends in no container.
        return nullptr;
    }
}
