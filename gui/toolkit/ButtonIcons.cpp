/*
 * Draws small button icons from a name into two paths, one to stroke and one to fill. create runs
 * every builder on the same name. Each builder adds shapes only for its own names, so an unknown
 * name leaves both paths empty and `known` false. Geometry is laid out in an IconFrame: x
 * fractions cover the middle 70 % of the box width and y fractions cover its full height, with y
 * growing downwards.
 */
#include "gui/toolkit/ButtonIcons.h"

#include <cmath>

namespace
{
    struct IconFrame
    {
        float width, height;
        // Example: width 100 maps fraction 0 to 15 and fraction 1 to 85.
        float x (float fraction) const { return 0.15f * width + fraction * 0.7f * width; }
        float y (float fraction) const { return fraction * height; }
    };

    using Points = std::initializer_list<juce::Point<float>>;

    // Each call opens its own sub-path at the first point. An empty list adds nothing.
    void addPolyline (juce::Path& path, Points points)
    {
        bool first = true;
        for (auto point : points)
        {
            if (first)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
            first = false;
        }
    }

    void addTriangle (juce::Path& path, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        path.addTriangle (a, b, c);
    }

    void addDisc (juce::Path& path, float cx, float cy, float radius)
    {
        // A circle of the given radius centred on (cx, cy).
        path.addEllipse (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    }

    void buildWaveform (const juce::String& name, const IconFrame& f, juce::Path& p)
    {
        const float G = f.height;
        if (name == "sin")
        {
            // The sine's argument runs from 0 to about 6.3 radians, roughly one cycle, with an
            // amplitude of a quarter of the height around the middle.
            p.startNewSubPath (f.x (0.0f), 0.5f * G);
            for (int i = 0; i < 200; ++i)
                p.lineTo (f.x ((float) i / 200.0f),
                          0.5f * G - 0.25f * G * std::sin ((float) i / (10.0f * juce::MathConstants<float>::pi)));
        }
        else if (name == "tri")
            addPolyline (p, { { f.x (0), 0.5f * G }, { f.x (0.25f), 0.25f * G }, { f.x (0.75f), 0.75f * G }, { f.x (1), 0.5f * G } });
        else if (name == "saw")
            addPolyline (p, { { f.x (0), 0.75f * G }, { f.x (1), 0.25f * G }, { f.x (1), 0.75f * G } });
        else if (name == "isaw")
            addPolyline (p, { { f.x (0), 0.25f * G }, { f.x (1), 0.75f * G }, { f.x (1), 0.25f * G } });
        else if (name == "sqr")
            addPolyline (p, { { f.x (0), 0.5f * G }, { f.x (0), 0.25f * G }, { f.x (0.5f), 0.25f * G },
                              { f.x (0.5f), 0.75f * G }, { f.x (1), 0.75f * G }, { f.x (1), 0.5f * G } });
        else if (name == "rand")
        {
            // Fixed steps, so the icon never flickers between paints.
            static constexpr int levels[] = { 400, 753, 104, 333, 912, 543 };
            p.startNewSubPath (f.x (0), 0.5f * G);
            for (int i = 0; i < 6; ++i)
            {
                // Integer arithmetic with truncation towards zero keeps the steps on whole pixels.
                // Example: G = 40 and a level of 500 give -20 × 500 / 1000 = -10, so y = 20.
                // Levels from 0 to 1000 fall between 0.75 G and 0.25 G.
                const float y = 0.75f * G + (float) ((int) (-0.5f * G) * levels[i] / 1000);
                // The x positions are cut to whole pixels as well, so the steps line up.
                p.lineTo ((float) (int) f.x ((float) i / 6.0f), y);
                p.lineTo ((float) (int) f.x ((float) (i + 1) / 6.0f), y);
            }
        }
    }

    void buildFilter (const juce::String& name, const IconFrame& f, juce::Path& p)
    {
        const float G = f.height;
        if (name == "lowpass")
        {
            addPolyline (p, { { f.x (0), 0.375f * G }, { f.x (0.4f), 0.375f * G } });
            // A flat line at 0.375 G, then a cubic pulled up towards the top before falling to
            // 0.75 G at the right edge. hipass mirrors it.
            p.cubicTo (f.x (0.69f), 0.375f * G, f.x (0.7f), 0.0f, f.x (1), 0.75f * G);
        }
        else if (name == "hipass")
        {
            p.startNewSubPath (f.x (0), 0.75f * G);
            p.cubicTo (f.x (0.3f), 0.0f, f.x (0.29f), 0.375f * G, f.x (0.6f), 0.375f * G);
            p.lineTo (f.x (1), 0.375f * G);
        }
        else if (name == "bandpass")
        {
            addPolyline (p, { { f.x (0), 0.75f * G }, { f.x (0.25f), 0.75f * G } });
            // Both control points are at the centre. Bandpass pulls the curve up and notch pulls
            // it down, between flat sides.
            p.cubicTo (f.x (0.5f), 0.175f * G, f.x (0.5f), 0.175f * G, f.x (0.75f), 0.75f * G);
            p.lineTo (f.x (1), 0.75f * G);
        }
        else if (name == "notch")
        {
            addPolyline (p, { { f.x (0), 0.375f * G }, { f.x (0.35f), 0.375f * G } });
            p.cubicTo (f.x (0.5f), 0.825f * G, f.x (0.5f), 0.825f * G, f.x (0.65f), 0.375f * G);
            p.lineTo (f.x (1), 0.375f * G);
        }
        else if (name == "lowshelf")
        {
            addPolyline (p, { { f.x (0), 0.575f * G }, { f.x (0.25f), 0.575f * G } });
            p.cubicTo (f.x (0.5f), 0.575f * G, f.x (0.5f), 0.375f * G, f.x (0.75f), 0.375f * G);
            p.lineTo (f.x (1), 0.375f * G);
        }
    }

    void buildRamp (const juce::String& name, const IconFrame& f, juce::Path& p)
    {
        const float G = f.height;
        // low is 0.25 G, nearer the top of the box. The four ramps differ only in which sides of
        // the plateau between 0.2 and 0.8 slope.
        const float low = 0.25f * G, high = 0.75f * G;
        if (name == "stop")
            addPolyline (p, { { f.x (0), low }, { f.x (0.2f), low }, { f.x (0.2f), high }, { f.x (0.8f), high }, { f.x (0.8f), low }, { f.x (1), low } });
        else if (name == "rampUpAndDown")
            addPolyline (p, { { f.x (0), low }, { f.x (0.2f), low }, { f.x (0.4f), high }, { f.x (0.6f), high }, { f.x (0.8f), low }, { f.x (1), low } });
        else if (name == "rampDown")
            addPolyline (p, { { f.x (0), low }, { f.x (0.2f), low }, { f.x (0.5f), high }, { f.x (0.8f), high }, { f.x (0.8f), low }, { f.x (1), low } });
        else if (name == "rampUp")
            addPolyline (p, { { f.x (0), low }, { f.x (0.2f), low }, { f.x (0.2f), high }, { f.x (0.5f), high }, { f.x (0.8f), low }, { f.x (1), low } });
    }

    void buildRouting (const juce::String& name, const IconFrame& f, juce::Path& p, juce::Path& fill)
    {
        const float G = f.height;
        // The radius comes from the full box width, not from the 70 % frame.
        const float radius = 0.07f * f.width;
        if (name == "serial")
        {
            addPolyline (p, { { f.x (1), 0.5f * G }, { f.x (0.5f), 0.5f * G } });
            for (int i = 0; i < 4; ++i)
            {
                // Four rows spaced evenly over the middle half of the height, from 0.6875 G down
                // to 0.3125 G.
                const float y = 0.75f * G - ((float) i + 0.5f) * 0.125f * G;
                addPolyline (p, { { f.x (0.5f), 0.5f * G }, { f.x (0.25f), y }, { f.x (0), y } });
            }
            addDisc (fill, f.x (0.75f), 0.5f * G, radius);
        }
        else if (name == "parallel2")
        {
            addPolyline (p, { { f.x (1), 0.5f * G }, { f.x (0.75f), 0.5f * G } });
            for (int i = 0; i < 2; ++i)
            {
                const float y = 0.75f * G - ((float) i + 0.5f) * 0.25f * G;
                addPolyline (p, { { f.x (0.75f), 0.5f * G }, { f.x (0.5f), y }, { f.x (0.25f), y } });
                // Each of the two rows forks again, 0.0625 G above and below.
                for (float e : { 0.0625f * G, -0.0625f * G })
                    addPolyline (p, { { f.x (0.25f), y }, { f.x (1.0f / 6.0f), y + e }, { f.x (0), y + e } });
                addDisc (fill, f.x (0.5f), y, radius);
            }
        }
        else if (name == "parallel4")
        {
            addPolyline (p, { { f.x (1), 0.5f * G }, { f.x (0.75f), 0.5f * G } });
            for (int i = 0; i < 4; ++i)
            {
                const float y = 0.75f * G - ((float) i + 0.5f) * 0.125f * G;
                addPolyline (p, { { f.x (0.75f), 0.5f * G }, { f.x (0.5f), y }, { f.x (0), y } });
                addDisc (fill, f.x (0.25f), y, radius);
            }
        }
    }

    void buildTransport (const juce::String& name, const IconFrame& f, float s, juce::Path& p, juce::Path& fill)
    {
        const float G = f.height;
        // Arrowheads are 0.2 G long and filled. The shafts are cut short by s, the line thickness,
        // at the arrowhead end.
        const float head = 0.2f * G;
        if (name == "forward")
        {
            addPolyline (p, { { f.x (0), 0.5f * G }, { f.x (1), 0.5f * G } });
            addPolyline (p, { { f.x (1), 0.25f * G }, { f.x (1), 0.75f * G } });
            addTriangle (fill, { f.x (1), 0.5f * G }, { f.x (1) - head, 0.3f * G }, { f.x (1) - head, 0.7f * G });
        }
        else if (name == "forward/forward")
        {
            addPolyline (p, { { f.x (0), 0.3f * G }, { f.x (1) - s, 0.3f * G } });
            addPolyline (p, { { f.x (0), 0.7f * G }, { f.x (1) - s, 0.7f * G } });
            addTriangle (fill, { f.x (1), 0.3f * G }, { f.x (1) - head, 0.5f * G }, { f.x (1) - head, 0.1f * G });
            addTriangle (fill, { f.x (1), 0.7f * G }, { f.x (1) - head, 0.5f * G }, { f.x (1) - head, 0.9f * G });
        }
        else if (name == "forward/backward")
        {
            addPolyline (p, { { f.x (0), 0.3f * G }, { f.x (1) - s, 0.3f * G } });
            addPolyline (p, { { f.x (0) + s, 0.7f * G }, { f.x (1), 0.7f * G } });
            addTriangle (fill, { f.x (1), 0.3f * G }, { f.x (1) - head, 0.5f * G }, { f.x (1) - head, 0.1f * G });
            // The lower arrow of forward/backward points left, so its shaft starts s in from the
            // left edge.
            addTriangle (fill, { f.x (0), 0.7f * G }, { f.x (0) + head, 0.5f * G }, { f.x (0) + head, 0.9f * G });
        }
    }
}

ButtonIcon ButtonIcon::create (const juce::String& name, float boxWidth, float boxHeight, float lineThickness)
{
    ButtonIcon icon;
    const IconFrame frame { boxWidth, boxHeight };
    buildWaveform (name, frame, icon.stroke);
    buildFilter (name, frame, icon.stroke);
    buildRamp (name, frame, icon.stroke);
    buildRouting (name, frame, icon.stroke, icon.fill);
    buildTransport (name, frame, lineThickness, icon.stroke, icon.fill);
    // Every name that adds a fill also adds strokes, so testing the stroke path alone decides
    // `known`.
    icon.known = ! icon.stroke.isEmpty();
    return icon;
}
