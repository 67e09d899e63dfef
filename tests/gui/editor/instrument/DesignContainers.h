/*
 * Gives tests the instrument's parameter containers without building an editor. The constructor
 * builds the design first, then makes one container for each parameter whose description has a
 * container type and attaches it to the processor's state. A second pass walks every page slot and
 * colours the containers of each section. find() returns a container by parameter id or null, and
 * lookup() wraps it in the form IlvexContainerSetUp expects.
 */
#pragma once

#include "gui/editor/design/IlvexDesign.h"
#include "gui/editor/design/Page.h"
#include "gui/editor/design/Section.h"
#include "gui/editor/instrument/IlvexContainerSetUp.h"
#include "gui/toolkit/ContainerBuilder.h"

#include "plugin/PluginProcessor.h"

#include <map>
#include <memory>

// The instrument's containers as the generic construction builds them from the design: one
// per described parameter, attached to the processor's state and given its section colour.
// Enough of an editor for the instrument's own set-up to work on.
struct DesignContainers
{
    explicit DesignContainers (PluginProcessor& processor)
    {
        // Runs first; the descriptions and pages below are read after it.
        design.build();
        ContainerBuilder builder;
        auto& list = *processor.getKernel().getParameterList();
        for (auto& descriptor : list.parametersById)
        {
            const auto& description = design.controlDescriptions.get (descriptor->id);
            // A negative container type means the parameter gets no container.
            if (description.containerType < 0)
                continue;
            std::vector<ParameterBase*> extras;
            for (const int k : description.linkedParameterIds)
                extras.push_back (list.getDescriptor (k));
            auto options = description.optionNames;
            // A dropdown with no option names in the design falls back to the parameter's own
            // choice names.
            if (auto* parameter = dynamic_cast<Parameter*> (descriptor.get());
                parameter != nullptr && description.containerType == ContainerType::DropdownList && options.empty())
                options = parameter->choiceNames;
            std::unique_ptr<UIContainer> container (builder.createContainer (descriptor.get(), description.label, (unsigned) description.containerType,
                                                                             extras, options, description.values));
            if (container == nullptr)
                continue;
            container->attach (processor.parameters);
            // A fixed size gives every container a layout the tests can check.
            container->setSize (200, 120);
            containers[descriptor->id] = std::move (container);
        }
        // A parameter listed in more than one section takes the colour of the last one visited.
        for (auto* page : design.pages)
            for (const auto& slot : page->slots)
                for (const int id : slot.section->getParameterIds())
                    if (auto* container = find (id))
                        container->setAccentColour (slot.section->description.colour);
    }

    UIContainer* find (int id) const
    {
        const auto found = containers.find (id);
        return found != containers.end() ? found->second.get() : nullptr;
    }

    // The lambda captures this, so it must not outlive the DesignContainers.
    IlvexContainerSetUp::ContainerLookup lookup() const
    {
        return [this] (int id) { return find (id); };
    }

    IlvexDesign design;
    std::map<int, std::unique_ptr<UIContainer>> containers;
};
