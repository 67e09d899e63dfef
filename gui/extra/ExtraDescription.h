#pragma once

#include "engine/parameters/Parameter.h"

#include <string>
#include <vector>

// One control description as the factory hands it to a family: the descriptor, the label and
// the extra descriptors, strings and numbers, with the casts the families need. A cast to the
// wrong class, and an extra that is not there, give null rather than failing.
struct ExtraDescription
{
    ParameterBase* parameter = nullptr;
    std::string label;
    std::vector<ParameterBase*> extras;
    std::vector<std::string> strings;
    std::vector<float> values;

    // The descriptor as a host-visible parameter or as a display-only one.
    Parameter* host() const { return dynamic_cast<Parameter*> (parameter); }
    ParameterUI* display() const { return dynamic_cast<ParameterUI*> (parameter); }
    // Extra i cast likewise; null when the list is shorter.
    Parameter* hostExtra (size_t index) const { return index < extras.size() ? dynamic_cast<Parameter*> (extras[index]) : nullptr; }
    ParameterUI* displayExtra (size_t index) const { return index < extras.size() ? dynamic_cast<ParameterUI*> (extras[index]) : nullptr; }
    bool hasExtras (size_t needed) const { return extras.size() >= needed; }

    // Every extra as a host parameter, in order.
    std::vector<Parameter*> hostExtras() const
    {
        std::vector<Parameter*> list;
        list.reserve (extras.size());
        for (size_t i = 0; i < extras.size(); ++i)
            list.push_back (hostExtra (i));
        return list;
    }

    // The descriptor followed by every extra, as host parameters.
    std::vector<Parameter*> hostWithExtras() const
    {
        auto list = hostExtras();
        list.insert (list.begin(), host());
        return list;
    }
};
