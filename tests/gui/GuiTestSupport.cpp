/*
 * Helpers for GUI tests. They render a component into a software ARGB image over a backdrop, read
 * and compare its pixels, and write PNG snapshots. They also drain the message queue and feed
 * mouse events to a component through its desktop peer. SyntheticMouse holds a reference to the
 * root, a running timestamp and the buttons currently held. Each gesture advances the timestamp
 * and goes through send, which acts only while the root has a peer. The constructor puts a
 * peer-less root on the desktop; the destructor takes it off only if this object put it there.
 */
#include "tests/gui/GuiTestSupport.h"

#include <cstdlib>

// JUCE's own step of its Linux message loop (juce_events); the plug-in build permits no modal
// loops, so the tests drive the queue with it directly.
namespace juce
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace GuiTest
{
    void dispatchPendingMessages()
    {
        // The loop ends when the call returns false or after 1000 messages, so a callback that
        // keeps posting new messages cannot hold the test forever.
        for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    juce::Image render (juce::Component& component, juce::Colour backdrop)
    {
        // Each side is at least 1 pixel, so a zero-sized component yields a 1 by 1 image holding
        // only the backdrop. The software image type keeps the pixels readable with getPixelAt.
        juce::Image image (juce::Image::ARGB, std::max (1, component.getWidth()), std::max (1, component.getHeight()),
                           true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (backdrop);
        // Passing true ignores the component's own alpha level, so a faded component is painted at
        // full strength over the backdrop.
        component.paintEntireComponent (g, true);
        return image;
    }

    juce::File writeSnapshot (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (ILVEX_GUI_SNAPSHOT_DIR);
        folder.createDirectory();
        auto file = folder.getChildFile (name + ".png");
        // The old file is deleted first because FileOutputStream writes at the end of an existing
        // file. Without this, a new snapshot would be added after the old bytes.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        // If the stream cannot open, nothing is written, but the path is still returned.
        if (stream.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, stream);
        return file;
    }

    juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    juce::Colour pixel (const juce::Image& image, juce::Point<float> point)
    {
        // The coordinates are truncated, so the point (100.7, 35.33) reads pixel (100, 35).
        return image.getPixelAt ((int) point.x, (int) point.y);
    }

    bool near (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        // Example with tolerance 24: a red of 200 against 224 passes, while 200 against 225 fails.
        const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
        return close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
            && close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha());
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
    {
        int count = 0;
        // Parts of the area outside the image are dropped, so they count nothing instead of being
        // read out of range.
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                    ++count;
        return count;
    }

    bool differ (const juce::Image& a, const juce::Image& b)
    {
        // Images of different sizes count as different without any pixel being compared.
        if (a.getBounds() != b.getBounds())
            return true;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    }

    std::string hex (juce::Colour colour)
    {
        return colour.toString().toStdString();
    }

    SyntheticMouse::SyntheticMouse (juce::Component& rootComponent)
        : root (rootComponent), time (juce::Time::currentTimeMillis())
    {
        // Only a root without a peer is added and remembered. A root that already had a window
        // keeps it after this mouse is destroyed.
        if (root.getPeer() == nullptr)
        {
            root.addToDesktop (0);
            addedToDesktop = true;
        }
        root.setVisible (true);
        // The pointer starts above and left of the root, outside every child, before any gesture
        // is made.
        move ({ -10.0f, -10.0f });
    }

    SyntheticMouse::~SyntheticMouse()
    {
        if (addedToDesktop)
            root.removeFromDesktop();
    }

    void SyntheticMouse::send (juce::Point<float> where, juce::ModifierKeys mods)
    {
        // Without a peer the event is dropped, so gestures after the root leaves the desktop do
        // nothing.
        if (auto* peer = root.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void SyntheticMouse::press (juce::Point<float> where, juce::ModifierKeys mods)
    {
        // A second apart, so that no two presses make a double click.
        time += 1000;
        // This first event carries no buttons and only moves the pointer to the point. The second
        // event, with the buttons, then becomes a press there rather than a drag from the previous
        // position.
        send (where, juce::ModifierKeys());
        // The buttons are kept so that drag events carry them until release clears them.
        buttons = mods;
        send (where, buttons);
    }

    void SyntheticMouse::drag (juce::Point<float> where)
    {
        time += 20;
        send (where, buttons);
    }

    void SyntheticMouse::release (juce::Point<float> where)
    {
        time += 20;
        // The buttons are cleared before sending, so the event that goes out has no buttons held
        // and reads as the release.
        buttons = {};
        send (where, buttons);
    }

    void SyntheticMouse::move (juce::Point<float> where)
    {
        time += 20;
        send (where, juce::ModifierKeys());
    }
}
