#pragma once

// The test command's virtual display runs no window manager, so the atoms one creates do not
// exist and JUCE's windows would query the server with atom 0, an X error that ends the
// process. Holding a connection that creates them gives JUCE the server a desktop would.
namespace VirtualDisplay
{
    // Call before JUCE opens its own connection; the connection lasts until the process ends
    // (the server forgets its atoms when its last client leaves).
    void createWindowManagerAtoms();

    // Several test processes share the display, and JUCE walks the server's tree of windows
    // (its pointer and focus queries), which holds the other processes' windows too: one that
    // closes mid-walk is a BadWindow error, which Xlib's default handler makes fatal. Such errors
    // are ignored, as JUCE's own applications do; every other error stays fatal.
    void toleratePassingWindowsOfOtherClients();
}
