/*
 * Builds the two wing shapes once, from fixed coordinates that are scaled by a thousandth of the
 * component's size. Each paint then fits its wing's shape into the current bounds, mirroring wings
 * 0 and 2, and fills it with a colour that darkens as the wing's value rises. The wing's own
 * index, value and highlight fields are the only inputs paint reads. Wings take no mouse clicks,
 * so presses reach whatever lies beneath them.
 */
#include "gui/extra/FireflyWing.h"

#include <cmath>
#include <vector>

namespace
{
    using P = juce::Point<float>;

    // Cubic curves through consecutive triples of control, control and end point.
    void addCurves (juce::Path& path, std::initializer_list<P> points)
    {
        const std::vector<P> list (points);
        // Stops at the last full triple, so one or two points left over are ignored; the upper
        // wing's 24 points give 8 curves and the lower wing's first 9 give 3.
        for (std::size_t i = 0; i + 2 < list.size(); i += 3)
            path.cubicTo (list[i], list[i + 1], list[i + 2]);
    }

    juce::Path upperWing()
    {
        juce::Path path;
        path.startNewSubPath (0.0f, 410.6f);
        addCurves (path, { { 0.0f, 398.2f }, { 8.1f, 387.3f }, { 19.9f, 383.8f }, { 117.5f, 354.4f }, { 543.5f, 226.5f }, { 624.5f, 211.7f }, { 676.9f, 202.1f }, { 758.4f, 204.4f }, { 793.2f, 211.7f }, { 839.3f, 221.4f }, { 880.7f, 247.3f }, { 911.1f, 271.5f }, { 940.1f, 294.6f }, { 935.8f, 339.8f }, { 903.2f, 357.4f }, { 832.4f, 395.5f }, { 703.0f, 455.4f }, { 532.5f, 492.8f }, { 325.4f, 538.3f }, { 117.7f, 497.8f }, { 36.1f, 477.7f }, { 14.9f, 472.5f }, { 0.0f, 453.5f }, { 0.0f, 431.6f } });
        // Returns to the start point before closing, so the outline ends exactly where it began.
        path.lineTo (0.0f, 410.6f);
        path.closeSubPath();
        return path;
    }

    juce::Path lowerWing()
    {
        juce::Path path;
        path.startNewSubPath (3.2f, 547.2f);
        addCurves (path, { { 1.6f, 531.4f }, { 16.0f, 518.6f }, { 31.5f, 522.0f }, { 55.6f, 527.3f }, { 114.9f, 539.1f }, { 154.7f, 546.9f }, { 180.6f, 552.0f }, { 206.7f, 555.6f }, { 233.1f, 557.5f } });
        path.lineTo (591.3f, 584.3f);
        addCurves (path, { { 649.8f, 588.7f }, { 706.3f, 607.8f }, { 755.4f, 639.9f }, { 801.0f, 669.7f }, { 790.7f, 739.2f }, { 738.4f, 754.5f }, { 676.4f, 772.6f }, { 606.7f, 789.7f }, { 564.8f, 789.7f }, { 476.2f, 789.7f }, { 218.8f, 806.4f }, { 129.2f, 778.2f }, { 39.6f, 750.0f }, { 13.5f, 651.5f }, { 13.5f, 651.5f } });
        path.lineTo (3.2f, 547.2f);
        path.closeSubPath();
        return path;
    }
}

FireflyWing::FireflyWing (int wingIndex)
    : index (wingIndex)
{
    setInterceptsMouseClicks (false, false);
}

juce::Path FireflyWing::outline (int index, float width, float height)
{
    // Built on the first call only; each call copies one of them, so applying a transform never
    // alters the cached shapes.
    static const juce::Path upper = upperWing(), lower = lowerWing();
    // Indices below 2 take the upper shape and every other index takes the lower one.
    auto path = index < 2 ? upper : lower;
    // Scales the coordinates to the component and shifts them right by 1.5% of the width; for
    // width 200, x 940.1 becomes 188.02 + 3 = 191.02.
    auto transform = juce::AffineTransform::scale (width * 0.001f, height * 0.001f).translated (width * 0.015f, 0.0f);
    // Mirrors x to width - x after the shift, so the left wings are reflections of the right ones
    // within the same bounds.
    if (index == 0 || index == 2)
        transform = transform.followedBy (juce::AffineTransform (-1.0f, 0.0f, width, 0.0f, 1.0f, 0.0f));
    path.applyTransform (transform);
    return path;
}

juce::Colour FireflyWing::colourFor (int index, float value, bool highlight)
{
    const juce::Colour base = index >= 2 ? juce::Colour (0xffffffff) : highlight ? juce::Colour (0xff54bd61)
                                                                                 : juce::Colour (0xff00b8f8);
    // At value 0, cos 0 = 1 gives factor 1 (full brightness); at value 1, cos 1 ≈ 0.540 gives
    // factor ≈ 0.685.
    const float factor = 1.0f / (2.0f - std::cos (std::sqrt (value)));
    // Each channel is scaled and truncated, and the alpha is kept unchanged.
    const auto channel = [factor] (juce::uint8 c) { return static_cast<juce::uint8> (static_cast<float> (c) * factor); };
    return juce::Colour (channel (base.getRed()), channel (base.getGreen()), channel (base.getBlue()), base.getAlpha());
}

void FireflyWing::paint (juce::Graphics& g)
{
    g.setColour (colourFor (index, value, highlight));
    g.fillPath (outline (index, static_cast<float> (getWidth()), static_cast<float> (getHeight())));
}
