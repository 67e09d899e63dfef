/*
 * Gives tests the screen's pixels and pointer input through Xlib and XTest, over one display
 * connection that every function shares. The connection opens on first use (XOpenDisplay with a
 * null name reads the DISPLAY environment variable) and stays open; each function returns an empty
 * result, or does nothing, when it could not open. capture reads a window's area from the root
 * window after waiting for the server, then converts each pixel to a JUCE colour using the
 * XImage's colour masks. moveTo, press and release send fake pointer events and wait until the
 * server has handled them.
 */
#include "tests/hosteditor/XDisplayAccess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
    Display* connection()
    {
        // A static local: opened once on the first call and never closed, and null when
        // XOpenDisplay fails.
        static Display* const display = XOpenDisplay (nullptr);
        return display;
    }

    // The number of zero bits below the lowest set bit: mask 0x00ff0000 gives 16, and 0 gives 0.
    int lowestBit (unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }
}

juce::Rectangle<int> XDisplayAccess::screenArea()
{
    auto* display = connection();
    if (display == nullptr)
        return {};
    const int screen = DefaultScreen (display);
    return { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
}

juce::Image XDisplayAccess::capture (juce::Component& topLevel)
{
    auto* peer = topLevel.getPeer();
    // A component without a peer has no native window, so the result is an invalid image.
    return peer != nullptr ? capture ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()) : juce::Image();
}

unsigned long XDisplayAccess::findWindowNamed (const juce::String& name)
{
    auto* display = connection();
    if (display == nullptr)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only the root window's direct children are searched; XQueryTree allocates `children`, which
    // is freed below.
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        // JUCE names its windows in UTF-8, which XFetchName does not read.
        XTextProperty title {};
        if (XGetWMName (display, children[i], &title) != 0 && title.value != nullptr)
        {
            // The title is compared as nitems bytes of UTF-8, and the first match ends the loop.
            if (name == juce::String::fromUTF8 ((const char*) title.value, (int) title.nitems))
                found = children[i];
            XFree (title.value);
        }
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

juce::Image XDisplayAccess::capture (unsigned long windowId)
{
    auto* display = connection();
    if (display == nullptr || windowId == 0)
        return {};
    const auto window = (Window) windowId;
    XWindowAttributes attributes {};
    // A window that is unmapped or not viewable gives an invalid image.
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    // The window's origin in root coordinates; a window reaching past the screen's edge gives an
    // invalid image.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    if (! screenArea().contains (juce::Rectangle<int> (x, y, attributes.width, attributes.height)))
        return {};

    // Read from the root window, so whatever the screen shows there (embedded windows of
    // another client included) is in the picture.
    XSync (display, False);
    // XSync first waits for the server to finish all earlier requests, so the read sees what has
    // been drawn so far.
    XImage* pixels = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) attributes.width,
                                (unsigned) attributes.height, AllPlanes, ZPixmap);
    if (pixels == nullptr)
        return {};
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    // The shift of each channel within a pixel value: with masks 0xff0000, 0xff00 and 0xff, pixel
    // 0x3366cc gives red 0x33, green 0x66 and blue 0xcc.
    const int red = lowestBit (pixels->red_mask), green = lowestBit (pixels->green_mask), blue = lowestBit (pixels->blue_mask);
    for (int row = 0; row < attributes.height; ++row)
    {
        for (int column = 0; column < attributes.width; ++column)
        {
            const auto value = XGetPixel (pixels, column, row);
            image.setPixelAt (column, row,
                              juce::Colour ((juce::uint8) ((value & pixels->red_mask) >> red),
                                            (juce::uint8) ((value & pixels->green_mask) >> green),
                                            (juce::uint8) ((value & pixels->blue_mask) >> blue)));
        }
    }
    // The XImage is freed once its pixels are copied into the JUCE image.
    XDestroyImage (pixels);
    return image;
}

bool XDisplayAccess::hasTestExtension()
{
    int event = 0, error = 0, major = 0, minor = 0;
    auto* display = connection();
    // False when there is no display or the server lacks the XTest extension.
    return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor) != 0;
}

void XDisplayAccess::moveTo (juce::Point<int> position)
{
    if (auto* display = connection())
    {
        // Moves the pointer to absolute screen coordinates; XSync returns only after the server
        // has processed the motion.
        XTestFakeMotionEvent (display, DefaultScreen (display), position.x, position.y, CurrentTime);
        XSync (display, False);
    }
}

void XDisplayAccess::press (juce::Point<int> position)
{
    moveTo (position);
    if (auto* display = connection())
    {
        // Button 1, the left button, pressed at the position moved to above.
        XTestFakeButtonEvent (display, 1, True, CurrentTime);
        XSync (display, False);
    }
}

void XDisplayAccess::release (juce::Point<int> position)
{
    moveTo (position);
    if (auto* display = connection())
    {
        XTestFakeButtonEvent (display, 1, False, CurrentTime);
        XSync (display, False);
    }
}
