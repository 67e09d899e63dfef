#pragma once

#include "gui/toolkit/ControlEditorEntry.h"

#include <vector>

// The owner of the containers (the editor): opens value entry for a right-clicked control.
class UIContainerDelegate
{
public:
    virtual ~UIContainerDelegate() = default;
    virtual void showControlEditor (std::vector<ControlEditorEntry> entries) = 0;
};
