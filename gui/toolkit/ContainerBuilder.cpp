/*
 * Turns a layout description's type number, descriptor, extras, strings and values into a new
 * container. It also sorts a double filter's descriptor list into two filters' slots. Descriptors
 * arrive as ParameterBase and are cast per type to Parameter or ParameterUI; a failed cast gives
 * null, which is passed on as it is. build returns null when a type needs extras or strings that
 * the description lacks, and createContainer wraps it so that no exception escapes.
 */
#include "gui/toolkit/ContainerBuilder.h"

#include "gui/toolkit/ADSRContainer.h"
#include "gui/toolkit/CurveSequencerContainer.h"
#include "gui/toolkit/DropdownListContainer.h"
#include "gui/toolkit/FilterView.h"
#include "gui/toolkit/OnOffContainer.h"
#include "gui/toolkit/PeakMeterContainer.h"
#include "gui/toolkit/RadioContainer.h"
#include "gui/toolkit/SliderContainer.h"
#include "gui/toolkit/WaveshaperViewContainer.h"
#include "gui/toolkit/XYControlContainer.h"

#include <memory>

namespace
{
    // dynamic_cast gives null for a descriptor of another class, so callers get null rather than a
    // wrongly typed pointer.
    Parameter* hostDescriptor (ParameterBase* descriptor) { return dynamic_cast<Parameter*> (descriptor); }
    ParameterUI* displayDescriptor (ParameterBase* descriptor) { return dynamic_cast<ParameterUI*> (descriptor); }

    // Nulls are kept, so each entry stays at the index of its extra.
    std::vector<Parameter*> hostDescriptors (const std::vector<ParameterBase*>& descriptors)
    {
        std::vector<Parameter*> list;
        list.reserve (descriptors.size());
        for (auto* descriptor : descriptors)
            list.push_back (hostDescriptor (descriptor));
        return list;
    }

    // Fills the first filter's slot, then the second's; later ones replace the second's.
    void fillNext (Parameter* DoubleFilterDescriptors::Filter::*role, DoubleFilterDescriptors& sorted, Parameter* descriptor)
    {
        // role is a member pointer, so one routine serves all four slots. With three cutoff
        // descriptors A, B and C, filters[0].cutoff is A, and filters[1].cutoff is B and then C.
        auto& first = sorted.filters[0].*role;
        (first == nullptr ? first : sorted.filters[1].*role) = descriptor;
    }

    UIContainer* build (ParameterBase* p, std::string label, unsigned type, const std::vector<ParameterBase*>& e,
                        std::vector<std::string> s, std::vector<float> v)
    {
        switch (type)
        {
            case ContainerType::Slider:
                return new SliderContainer (hostDescriptor (p), std::move (label), std::move (s));

            case ContainerType::Knob:
            {
                // Held in a unique_ptr while it is set up, then released to the caller.
                auto knob = std::make_unique<KnobContainer> (hostDescriptor (p), std::move (label), std::move (s));
                // The second parameter is optional and must be a display descriptor; otherwise it
                // stays null.
                if (! e.empty())
                    knob->secondParameter = displayDescriptor (e[0]);
                return knob.release();
            }

            case ContainerType::WaveformKnob:
                // Without a shape name there is nothing for the knob to draw.
                if (s.empty())
                    return nullptr;
                // Only the first string is used; any further strings are dropped.
                return new WaveformKnobContainer (hostDescriptor (p), std::move (label), { s.front() });

            case ContainerType::OnOff:
                return new OnOffContainer (hostDescriptor (p), std::move (label), std::move (s));

            case ContainerType::XYControl:
                // XYControl and Filter take their second descriptor from e[0] and ignore any
                // further extras.
                if (e.empty())
                    return nullptr;
                return new XYControlContainer<XYControlView> (hostDescriptor (p), hostDescriptor (e[0]), std::move (label));

            case ContainerType::Filter:
                if (e.empty())
                    return nullptr;
                return new FilterContainer (hostDescriptor (p), hostDescriptor (e[0]), std::move (label));

            case ContainerType::Radio:
                return new RadioContainer (hostDescriptor (p), std::move (label), std::move (s));

            case ContainerType::PeakMeter:
                return new PeakMeterContainer (displayDescriptor (p), std::move (label));

            case ContainerType::DropdownList:
                // The dropdown gets the descriptor uncast, together with its strings and values.
                return new DropdownListContainer (p, std::move (label), std::move (s), std::move (v));

            case ContainerType::CurveSequencer:
                // CurveSequencer and ADSR take every extra, cast in order.
                return new CurveSequencerContainer (hostDescriptor (p), hostDescriptors (e), std::move (label));

            // With no extras both drag descriptors are null; with two or more, only the first two
            // are used.
            case ContainerType::Waveshaper:
                // The drag needs both of its parameters; one alone describes nothing.
                if (e.size() == 1)
                    return nullptr;
                // The window's own descriptor is display-only: it is forwarded uncast.
                return new WaveshaperViewContainer (p, std::move (label),
                                                    e.empty() ? nullptr : hostDescriptor (e[0]),
                                                    e.empty() ? nullptr : hostDescriptor (e[1]));

            case ContainerType::ADSR:
                return new ADSRContainer (hostDescriptor (p), hostDescriptors (e), std::move (label));

            default:
                // Unknown types, and the families this build does not hold.
                return nullptr;
        }
    }
}

DoubleFilterDescriptors DoubleFilterDescriptors::sort (const std::vector<ParameterBase*>& descriptors)
{
    DoubleFilterDescriptors sorted;
    for (auto* candidate : descriptors)
    {
        // Display-only descriptors fail this cast and are skipped.
        auto* descriptor = hostDescriptor (candidate);
        if (descriptor == nullptr)
            continue;
        switch (descriptor->kind)
        {
            case ParameterKind::OnOff: fillNext (&Filter::onSwitch, sorted, descriptor); break;
            case ParameterKind::Hertz: fillNext (&Filter::cutoff, sorted, descriptor); break;
            case ParameterKind::Decibels:
                // A decibel descriptor counts as resonance when its name contains "Res", matched
                // case-sensitively, and as gain otherwise.
                fillNext (descriptor->name.find ("Res") != std::string::npos ? &Filter::resonance : &Filter::gain, sorted, descriptor);
                break;
            default: break;
        }
    }
    return sorted;
}

UIContainer* ContainerBuilder::createContainer (ParameterBase* parameter, std::string label, unsigned type,
                                                std::vector<ParameterBase*> extras, std::vector<std::string> strings,
                                                std::vector<float> values)
{
    // The editor calls this while the host creates it: nothing may escape into the host.
    try
    {
        return build (parameter, std::move (label), type, extras, std::move (strings), std::move (values));
    }
    catch (...)
    {
        // Any exception from build, a constructor or an allocation becomes null.
        return nullptr;
    }
}
