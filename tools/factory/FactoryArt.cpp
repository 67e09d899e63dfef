/*
 * Draws the pack pictures in three layers: a diagonal background gradient made from the first
 * colour, one of nine motif functions picked by name from a table, then a dark radial rim over
 * everything. The user picture is a fixed drawing that uses no randomness. Every motif draws only
 * from the juce::Random that drawPackPicture seeds, so the number and order of random draws fix
 * the pixels, and adding or reordering a between() call changes everything drawn after it.
 * encodePicture turns any of these images into PNG or JPEG bytes.
 */
#include "tools/factory/FactoryArt.h"

#include <cmath>
#include <functional>
#include <map>

namespace Factory
{
    namespace
    {
        // All geometry is in pixels of a square pictureSize wide, so with 480 the centre is at
        // 240.
        constexpr float size = (float) pictureSize;
        constexpr float centre = size * 0.5f;
        constexpr float twoPi = juce::MathConstants<float>::twoPi;

        struct Palette
        {
            juce::Colour background, figure, highlight;
        };

        // Uniform in [low, high) because nextFloat gives [0, 1), and each call consumes one draw
        // from the generator.
        float between (juce::Random& random, float low, float high)
        {
            return low + random.nextFloat() * (high - low);
        }

        void drawRings (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            // The rings' common centre wanders up to 40 px from the middle on each axis.
            const juce::Point<float> c (centre + between (random, -40.0f, 40.0f), centre + between (random, -40.0f, 40.0f));
            // Largest ring first, with radii from 286 down to 11 in steps of 11, so the outer
            // rings run past the 480 px edge. Every fifth ring (i = 25, 20, ...) takes the
            // highlight colour.
            for (int i = 26; i >= 1; --i)
            {
                const float radius = (float) i * 11.0f;
                const float thickness = between (random, 1.0f, 6.0f);
                g.setColour ((i % 5 == 0 ? p.highlight : p.figure).withAlpha (between (random, 0.25f, 0.9f)));
                g.drawEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f, thickness);
            }

            for (int i = 0; i < 7; ++i)
            {
                const float radius = between (random, 60.0f, 230.0f);
                const float start = between (random, 0.0f, twoPi);
                juce::Path arc;
                // Each arc spans 0.4 to 1.6 radians from a random start and shares the rings'
                // centre.
                arc.addCentredArc (c.x, c.y, radius, radius, 0.0f, start, start + between (random, 0.4f, 1.6f), true);
                g.setColour (p.highlight);
                g.strokePath (arc, juce::PathStrokeType (between (random, 6.0f, 14.0f), juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
            }
        }

        void drawGrid (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            constexpr int cells = 12;
            // With 12 cells, each cell is 40 px at a 480 px size.
            const float cell = size / (float) cells;
            for (int y = 0; y < cells; ++y)
            {
                for (int x = 0; x < cells; ++x)
                {
                    // Each square shrinks about its cell centre to 15 to 85 % of the cell, which
                    // leaves gaps between neighbours.
                    const float fill = between (random, 0.15f, 0.85f);
                    const auto bounds = juce::Rectangle<float> ((float) x * cell, (float) y * cell, cell, cell)
                                            .withSizeKeepingCentre (cell * fill, cell * fill);
                    // About one cell in nine is lit. A lit cell skips the alpha draw (the ternary
                    // evaluates between only when not lit), so lighting a cell shifts every later
                    // random value.
                    const bool lit = random.nextInt (9) == 0;
                    g.setColour ((lit ? p.highlight : p.figure).withAlpha (lit ? 1.0f : between (random, 0.15f, 0.7f)));
                    if (random.nextBool())
                        g.fillRoundedRectangle (bounds, 4.0f);
                    else
                        g.drawRoundedRectangle (bounds, 4.0f, 2.0f);
                }
            }
        }

        void drawWaves (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            constexpr int lines = 22;
            for (int line = 0; line < lines; ++line)
            {
                const float baseline = size * ((float) line + 0.5f) / (float) lines;
                const float amplitude = between (random, 4.0f, 26.0f);
                const float cycles = between (random, 1.0f, 4.0f);
                const float phase = between (random, 0.0f, twoPi);

                juce::Path wave;
                // Points every 4 px from 0 to 480 inclusive, which gives 121 points per line.
                for (int x = 0; x <= pictureSize; x += 4)
                {
                    const float t = (float) x / size;
                    // Half a sine over the width pins both ends to the baseline and lets the wave
                    // reach its full amplitude in the middle.
                    const float envelope = std::sin (t * juce::MathConstants<float>::pi);
                    const float y = baseline + amplitude * envelope * std::sin (t * cycles * twoPi + phase);
                    if (x == 0)
                        wave.startNewSubPath ((float) x, y);
                    else
                        wave.lineTo ((float) x, y);
                }

                // The colour moves from figure toward highlight by line / 22, so the last line is
                // 21/22 of the way and never pure highlight.
                g.setColour (p.figure.interpolatedWith (p.highlight, (float) line / (float) lines).withAlpha (0.85f));
                g.strokePath (wave, juce::PathStrokeType (between (random, 1.5f, 4.0f)));
            }
        }

        void drawOrbits (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            for (int i = 0; i < 9; ++i)
            {
                const float width = between (random, 160.0f, 440.0f);
                const float height = width * between (random, 0.25f, 0.6f);
                // A rotation between 0 and π covers every orientation, because an ellipse repeats
                // after half a turn.
                const float angle = between (random, 0.0f, juce::MathConstants<float>::pi);
                const auto rotation = juce::AffineTransform::rotation (angle, centre, centre);

                juce::Path orbit;
                orbit.addEllipse (centre - width * 0.5f, centre - height * 0.5f, width, height);
                g.setColour (p.figure.withAlpha (between (random, 0.3f, 0.8f)));
                g.strokePath (orbit, juce::PathStrokeType (2.0f), rotation);

                // The planet is placed on the unrotated ellipse at parametric angle t and then
                // given the same rotation, so it sits on the stroked orbit.
                const float t = between (random, 0.0f, twoPi);
                auto planet = juce::Point<float> (centre + width * 0.5f * std::cos (t), centre + height * 0.5f * std::sin (t))
                                  .transformedBy (rotation);
                const float radius = between (random, 5.0f, 16.0f);
                g.setColour (p.highlight);
                g.fillEllipse (planet.x - radius, planet.y - radius, radius * 2.0f, radius * 2.0f);
            }

            // A glow over the middle: opaque highlight at the centre, fading to transparent at
            // radius 70.
            g.setGradientFill (juce::ColourGradient (p.highlight, centre, centre, p.highlight.withAlpha (0.0f), centre + 70.0f,
                                                     centre, true));
            g.fillEllipse (centre - 70.0f, centre - 70.0f, 140.0f, 140.0f);
        }

        void drawBars (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            constexpr int bars = 24;
            const float width = size / (float) bars;
            // The bars follow a random walk starting at half height. Each level moves up to ±0.25
            // from the last and is clamped to 0.1 to 0.95, so bars are 48 to 456 px tall at 480.
            float level = 0.5f;
            for (int i = 0; i < bars; ++i)
            {
                level = juce::jlimit (0.1f, 0.95f, level + between (random, -0.25f, 0.25f));
                const float height = size * level;
                g.setColour (p.figure.withAlpha (0.8f));
                // Each bar fills its 20 px slot less 3 px on each side. The highlight cap is a 5
                // px strip with a 5 px gap above the bar's top.
                g.fillRect (juce::Rectangle<float> ((float) i * width + 3.0f, size - height, width - 6.0f, height));
                g.setColour (p.highlight);
                g.fillRect (juce::Rectangle<float> ((float) i * width + 3.0f, size - height - 10.0f, width - 6.0f, 5.0f));
            }
        }

        void drawBloom (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            for (int i = 0; i < 18; ++i)
            {
                // Centres may lie anywhere in the picture, so blooms near an edge are cut off.
                const float x = between (random, 0.0f, size);
                const float y = between (random, 0.0f, size);
                const float radius = between (random, 60.0f, 200.0f);
                // About one bloom in three uses the highlight; the colour choice draws before the
                // alpha does.
                const auto colour = (random.nextInt (3) == 0 ? p.highlight : p.figure).withAlpha (between (random, 0.2f, 0.5f));
                g.setGradientFill (juce::ColourGradient (colour, x, y, colour.withAlpha (0.0f), x + radius, y, true));
                g.fillEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f);
            }
        }

        void drawShards (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            for (int i = 0; i < 40; ++i)
            {
                // The first corner may lie up to 40 px outside the picture, and the other two up
                // to 160 px from it on each axis, so shards often cross the edge.
                const juce::Point<float> a (between (random, -40.0f, size + 40.0f), between (random, -40.0f, size + 40.0f));
                juce::Path shard;
                shard.addTriangle (a, a + juce::Point<float> (between (random, -160.0f, 160.0f), between (random, -160.0f, 160.0f)),
                                   a + juce::Point<float> (between (random, -160.0f, 160.0f), between (random, -160.0f, 160.0f)));
                g.setColour ((i % 4 == 0 ? p.highlight : p.figure).withAlpha (between (random, 0.15f, 0.6f)));
                g.fillPath (shard);
            }
        }

        void drawLattice (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            constexpr int steps = 10;
            const float spacing = size / (float) steps;
            g.setColour (p.figure.withAlpha (0.5f));
            // Offsets run from −480 to 960 in 48 px steps, so both families of diagonals cover the
            // whole square despite their slope.
            for (int i = -steps; i <= steps * 2; ++i)
            {
                const float offset = (float) i * spacing;
                g.drawLine (offset, 0.0f, offset + size, size, 1.5f);
                g.drawLine (offset, size, offset + size, 0.0f, 1.5f);
            }

            // 11 × 11 dots sit on the grid crossings, including both edges. Roughly one in five
            // grows to 6 to 12 px in the highlight; the rest stay at 3 px in the figure colour.
            for (int y = 0; y <= steps; ++y)
            {
                for (int x = 0; x <= steps; ++x)
                {
                    const float radius = random.nextInt (5) == 0 ? between (random, 6.0f, 12.0f) : 3.0f;
                    g.setColour (radius > 3.0f ? p.highlight : p.figure);
                    g.fillEllipse ((float) x * spacing - radius, (float) y * spacing - radius, radius * 2.0f, radius * 2.0f);
                }
            }
        }

        void drawSpiral (juce::Graphics& g, const Palette& p, juce::Random& random)
        {
            // Each dot turns 0.3 to 0.5 rad from the last while its distance grows by 0.52 px. The
            // last dot, i = 419, lies about 222 px out with a radius near 12, so it stays inside
            // the 240 px half-width.
            const float turn = between (random, 0.3f, 0.5f);
            for (int i = 0; i < 420; ++i)
            {
                const float angle = (float) i * turn;
                const float distance = 4.0f + (float) i * 0.52f;
                const float radius = 1.5f + (float) i * 0.025f;
                const float x = centre + distance * std::cos (angle);
                const float y = centre + distance * std::sin (angle);
                g.setColour (p.figure.interpolatedWith (p.highlight, (float) i / 420.0f));
                g.fillEllipse (x - radius, y - radius, radius * 2.0f, radius * 2.0f);
            }
        }

        using Motif = std::function<void (juce::Graphics&, const Palette&, juce::Random&)>;

        // Built on first use and shared afterwards. Lookups use the exact, case-sensitive name,
        // both in isKnownMotif and in drawPackPicture.
        const std::map<juce::String, Motif>& motifs()
        {
            static const std::map<juce::String, Motif> table {
                { "rings", drawRings },   { "grid", drawGrid },     { "waves", drawWaves },
                { "orbits", drawOrbits }, { "bars", drawBars },     { "bloom", drawBloom },
                { "shards", drawShards }, { "lattice", drawLattice }, { "spiral", drawSpiral },
            };
            return table;
        }
    }

    bool isKnownMotif (const juce::String& motif)
    {
        return motifs().count (motif) > 0;
    }

    juce::Image drawPackPicture (const juce::String& motif, const std::vector<juce::Colour>& colours, juce::int64 seed)
    {
        // Callers must pass a known motif and exactly three colours; this is only a debug
        // assertion. An unknown name makes motifs().at throw std::out_of_range.
        jassert (isKnownMotif (motif) && colours.size() == 3);
        const Palette palette { colours[0], colours[1], colours[2] };

        // An RGB image has no alpha channel and is cleared first, so the result is always opaque.
        juce::Image picture (juce::Image::RGB, pictureSize, pictureSize, true, juce::SoftwareImageType());
        juce::Graphics g (picture);

        // The background runs from a brightened top-left corner to a darkened bottom-right corner,
        // both made from the first colour.
        g.setGradientFill (juce::ColourGradient (palette.background.brighter (0.25f), 0.0f, 0.0f,
                                                 palette.background.darker (0.6f), size, size, false));
        g.fillAll();

        // A fresh generator for each picture. The builder seeds it with the folder name's hash, so
        // rebuilding gives identical pixels.
        juce::Random random (seed);
        motifs().at (motif) (g, palette, random);

        // A dark rim keeps the pictures calm next to each other in the browser.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, centre, centre,
                                                 juce::Colours::black.withAlpha (0.45f), 0.0f, 0.0f, true));
        // The rim gradient is transparent at the centre and reaches 45 % black at the corners,
        // about 339 px away, and covers the whole picture over the motif.
        g.fillAll();
        return picture;
    }

    juce::Image drawUserPicture()
    {
        juce::Image picture (juce::Image::RGB, pictureSize, pictureSize, true, juce::SoftwareImageType());
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);

        // The ring has diameter 360 around 240 and a 12 px stroke, so its inner edge lies at
        // radius 174.
        g.drawEllipse (60.0f, 60.0f, 360.0f, 360.0f, 12.0f);
        // The head is a 124 px circle centred horizontally, spanning y 120 to 244, which leaves 20
        // px above the shoulders' peak at 264.
        g.fillEllipse (centre - 62.0f, 120.0f, 124.0f, 124.0f);

        // Head and shoulders, the shoulders cut off by the inside of the ring.
        juce::Path shoulders;
        // The shoulders start below the clip at y 430 and rise symmetrically to a peak at the
        // centre, y 264. Closing the path runs along the bottom.
        shoulders.startNewSubPath (120.0f, 430.0f);
        shoulders.cubicTo (120.0f, 300.0f, 175.0f, 264.0f, centre, 264.0f);
        shoulders.cubicTo (305.0f, 264.0f, 360.0f, 300.0f, 360.0f, 430.0f);
        shoulders.closeSubPath();

        juce::Path inside;
        // The clip has radius 168, 6 px inside the ring's inner edge, which leaves a black gap
        // between shoulders and ring.
        inside.addEllipse (72.0f, 72.0f, 336.0f, 336.0f);
        // The clip is set after the ring and head are drawn, so it trims only the shoulders.
        g.reduceClipRegion (inside);
        g.fillPath (shoulders);
        return picture;
    }

    juce::MemoryBlock encodePicture (const juce::Image& picture, bool asJpeg)
    {
        juce::MemoryOutputStream out;
        if (asJpeg)
        {
            juce::JPEGImageFormat jpeg;
            // Quality uses the 0 to 1 scale of JPEGImageFormat.
            jpeg.setQuality (0.9f);
            jpeg.writeImageToStream (picture, out);
        }
        else
        {
            // PNG is lossless. The builder uses it for the user picture and for packs that do not
            // ask for JPEG.
            juce::PNGImageFormat().writeImageToStream (picture, out);
        }
        return out.getMemoryBlock();
    }
}
