/*
 * Collects the parameter descriptors for a description's linked ids, keeping their order and
 * skipping any id the list has no descriptor for.
 */
#include "gui/editor/design/LinkedParameters.h"

std::vector<ParameterBase*> getLinkedDescriptors (const ControlDescription& description, const ParameterList& list)
{
    std::vector<ParameterBase*> descriptors;
    for (const int id : description.linkedParameterIds)
        if (auto* descriptor = list.getDescriptor (id))
            descriptors.push_back (descriptor);
    return descriptors;
}
