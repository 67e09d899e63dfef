/*
 * Builds each icon as an outline in local coordinates, sized only from the requested width and
 * height, and the box's x and y are never read. Each createPath starts an empty path and adds
 * subpaths to it. A helper closes the current subpath only when the path's last element is not
 * already a close, so a shape that ends closed gets no second close.
 */
#include "gui/toolkit/IconPaths.h"

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Walks every element of the path and keeps only whether the final one was a close; an empty
    // path counts as not closed.
    void closeUnlessClosed (juce::Path& path)
    {
        juce::Path::Iterator it (path);
        bool lastWasClose = false;
        while (it.next())
            lastWasClose = it.elementType == juce::Path::Iterator::closePath;
        if (! lastWasClose)
            path.closeSubPath();
    }
}

juce::Path UndoPath::createPath (float, float, float w, float h)
{
    // r is the arc radius and a the arrowhead size, both taken from the height: for h = 50 the arc
    // has radius 10 around (w/2, 25) and the head is 6 long.
    const float r = 0.2f * h, a = 0.12f * h, cx = 0.5f * w, cy = 0.5f * h;
    juce::Path path;
    // The arrowhead is a triangle whose tip sits at the top-left corner of the arc's box and
    // points left.
    path.startNewSubPath (cx - r, cy - r);
    path.lineTo (cx - r + a, cy - r - a / 2.0f);
    path.lineTo (cx - r + a, cy - r + a / 2.0f);
    closeUnlessClosed (path);
    // The shaft restarts at the tip, runs right to the top of the circle, follows the half circle
    // clockwise down the right side and then runs back left along the bottom.
    path.startNewSubPath (cx - r, cy - r);
    path.lineTo (cx, cy - r);
    path.addCentredArc (cx, cy, r, r, 0.0f, 0.0f, pi, false);
    path.lineTo (cx - r + a / 2.0f, cy + r);
    return path;
}

juce::Path DicePath::createPath (float, float, float w, float h)
{
    const float s = 0.64f * h, d = 0.02f * h, q = 0.25f * s, cx = 0.5f * w, cy = 0.5f * h;
    juce::Path path;
    // A square of side 0.64 h, centred in the box, with its corners rounded to a tenth of the
    // side.
    path.addRoundedRectangle ((w - s) * 0.5f, (h - s) * 0.5f, s, s, 0.1f * s, 0.1f * s, true, true, true, true);
    // The centre and four points a quarter side diagonally from it: the five pips.
    const juce::Point<float> pips[] = { { cx, cy }, { cx - q, cy - q }, { cx - q, cy + q }, { cx + q, cy - q }, { cx + q, cy + q } };
    for (auto pip : pips)
    {
        // A new subpath for each pip keeps every circle of radius 0.02 h apart from the square and
        // from the other pips.
        path.startNewSubPath (pip);
        path.addCentredArc (pip.x, pip.y, d, d, 0.0f, 0.0f, 2.0f * pi, false);
    }
    return path;
}

juce::Path WebUrlPath::createPath (float, float, float w, float h)
{
    juce::Path path;
    // The box is three sides of a square inset by 0.15 of each dimension, left open between the
    // top middle and the middle of the right side.
    path.startNewSubPath (0.5f * w, 0.15f * h);
    path.lineTo (0.15f * w, 0.15f * h);
    path.lineTo (0.15f * w, h - 0.15f * h);
    path.lineTo (w - 0.15f * w, h - 0.15f * h);
    path.lineTo (w - 0.15f * w, 0.5f * h);
    // A diagonal from the centre to the top-right corner, then two head arms along the top and
    // down the right side, each 0.225 of the dimension long (for w = 100, from x 85 back to 62.5).
    path.startNewSubPath (0.5f * w, 0.5f * h);
    path.lineTo (w - 0.15f * w, 0.15f * h);
    path.lineTo (w - 2.5f * 0.15f * w, 0.15f * h);
    path.lineTo (w - 0.15f * w, 0.15f * h);
    path.lineTo (w - 0.15f * w, 2.5f * 0.15f * h);
    return path;
}

juce::Path PresetPackPath::createPath (float, float, float w, float h)
{
    juce::Path path;
    // Runs down, across and up to the body's top at 0.33 h, left to the middle and up by 0.08 h;
    // the close draws the tab's top edge back to the start.
    path.startNewSubPath (0.18f * w, 0.25f * h);
    path.lineTo (0.18f * w, h - 0.25f * h);
    path.lineTo (w - 0.18f * w, h - 0.25f * h);
    path.lineTo (w - 0.18f * w, 0.08f * h + 0.25f * h);
    path.lineTo (0.5f * w, 0.08f * h + 0.25f * h);
    path.lineTo (0.5f * w, 0.25f * h);
    closeUnlessClosed (path);
    return path;
}

juce::Path StarPath::createPath (float, float, float, float h)
{
    juce::Path path;
    // Five points, inner radius 0.15 h and outer 0.35 h, centred at (h/2, h/2); the width is
    // unused, so a box wider than it is high leaves the star at its left.
    path.addStar ({ 0.5f * h, 0.5f * h }, 5, 0.15f * h, 0.35f * h, 0.0f);
    return path;
}
