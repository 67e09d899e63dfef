/*
 * Prepares a test process for a display that runs no window manager. One Xlib connection creates
 * the window-manager atoms, and an error handler drops BadWindow errors while passing every other
 * error to the handler it replaced.
 */
#include "tests/gui/VirtualDisplay.h"

#include <X11/Xlib.h>

#include <initializer_list>

void VirtualDisplay::createWindowManagerAtoms()
{
    // The connection is static, so it opens once and stays open. XSync makes the server create the
    // atoms before the function returns.
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name : { "WM_STATE", "WM_CHANGE_STATE", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                              "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_FRAME_EXTENTS" })
        XInternAtom (display, name, False);
    XSync (display, False);
}

namespace
{
    XErrorHandler fatalErrorHandler = nullptr;

    int ignoreVanishedWindows (Display* display, XErrorEvent* error)
    {
        if (error->error_code == BadWindow || fatalErrorHandler == nullptr)
            return 0;
        return fatalErrorHandler (display, error);
    }
}

void VirtualDisplay::toleratePassingWindowsOfOtherClients()
{
    fatalErrorHandler = XSetErrorHandler (ignoreVanishedWindows);
}
