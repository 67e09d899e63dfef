#pragma once

#include "gui/toolkit/UIContainer.h"

#include <functional>
#include <vector>

// What the instrument's editor changes on the containers the generic construction built: the
// meters' drawing, shape icons, row and width limits of some radios, square switches, narrow
// level sliders, plain destination menus in their section colour and hidden name labels.
// A container that is missing, or not of the class a change needs, is left alone.
struct IlvexContainerSetUp
{
    // The editor's container of a parameter id, or null.
    using ContainerLookup = std::function<UIContainer*(int id)>;

    static const std::vector<int> shapeIconRadios;
    static const std::vector<int> hiddenLabels;
    static const std::vector<int> squareSwitches;
    static const std::vector<int> widthLimitedRadios;
    static const std::vector<int> narrowSliders;
    static const std::vector<int> destinationMenus;

    static void apply (const ContainerLookup&);
};
