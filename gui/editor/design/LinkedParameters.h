#pragma once

#include "gui/editor/design/ControlDescription.h"

#include "engine/parameters/ParameterList.h"

#include <vector>

// The descriptors of a description's linked ids, in order. An id outside the list has no
// descriptor and is left out, so a faulty description never reads past the list.
std::vector<ParameterBase*> getLinkedDescriptors (const ControlDescription& description, const ParameterList& list);
