#pragma once

// The test command's virtual display runs no window manager, so the atoms one creates do not
// exist and JUCE's windows would query the server with atom 0, an X error that ends the
// process. Holding a connection that creates them gives JUCE the server a desktop would.
namespace VirtualDisplay
{
    // Call before JUCE opens its own connection; the connection lasts until the process ends
    // (the server forgets its atoms when its last client leaves).
    void createWindowManagerAtoms();
}
