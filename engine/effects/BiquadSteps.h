#pragma once

// The steps of the effects' wide biquad lanes, included only by the units that compile them for
// one instruction set each (through StereoBiquadSteps.h and ReverbMixSteps.h). The template lives
// in an anonymous namespace, so no code compiled for a wide set is ever shared with a unit built
// for a narrower one.

namespace
{
    // One biquad section per lane (or pair of lanes) in the steps of VectorKit::biquad, written
    // out as TwoLaneBiquad::Section writes them, so every lane rounds as that section's lanes do:
    // the first two samples of a call (first, second), then pairs (two) and a last odd one (one).
    // Lanes is a vector of doubles.
    template <class Lanes>
    struct Steps
    {
        Lanes b0, b1, b2, onPrevious, onOlder, firstA, olderA, olderB, previousB;
        Lanes xPrevious, xOlder, yPrevious, yOlder;

        Lanes first (Lanes x, Lanes s1) noexcept
        {
            xPrevious = x;
            yPrevious = b0 * x + s1;
            return yPrevious;
        }

        Lanes second (Lanes x, Lanes s2) noexcept
        {
            xOlder = xPrevious;
            yOlder = yPrevious;
            xPrevious = x;
            yPrevious = b0 * x + b1 * xOlder - onPrevious * yOlder + s2;
            return yPrevious;
        }

        void two (Lanes xa, Lanes xb, Lanes& ya, Lanes& yb) noexcept
        {
            const Lanes feedA = b0 * xa + b1 * xPrevious + b2 * xOlder;
            const Lanes feedB = b0 * xb + b1 * xa + b2 * xPrevious;
            ya = (feedA + olderA * yOlder) + firstA * yPrevious;
            yb = ((feedB + firstA * feedA) + olderB * yOlder) + previousB * yPrevious;
            xOlder = xa;
            xPrevious = xb;
            yOlder = ya;
            yPrevious = yb;
        }

        Lanes one (Lanes x) noexcept
        {
            const Lanes y = (b0 * x + b1 * xPrevious + b2 * xOlder - onOlder * yOlder) - onPrevious * yPrevious;
            xOlder = xPrevious;
            xPrevious = x;
            yOlder = yPrevious;
            yPrevious = y;
            return y;
        }
    };
}
