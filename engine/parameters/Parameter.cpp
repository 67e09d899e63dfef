/*
 * Turns a parameter's declared range into display text and maps values to and from 0..1. A
 * Parameter copies its ParameterRange field by field and decides at construction whether it gets a
 * LinearRamp and whether ramped values round to integers. getText takes the first text source that
 * applies: choice names, then the index text function, then choice values, then the kind's unit
 * formatting through formatNumber. Normalising uses the range's curve pair only when both
 * functions are set, else a straight line.
 */
#include "engine/parameters/Parameter.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

namespace
{
    // Fixed-point text with exactly `decimals` digits after the point; an empty string when the
    // result does not fit in the 64-byte buffer.
    std::string fixed (double value, int decimals)
    {
        char text[64];
        const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::fixed, decimals);
        if (result.ec != std::errc())
            return {};
        return std::string (text, result.ptr);
    }

    // Rounds to the nearest index and clamps into 0..size-1, e.g. 2.6 with size 3 rounds to 3 and
    // clamps to 2; an empty list, NaN or infinity give 0.
    int roundedIndex (float value, std::size_t size) noexcept
    {
        if (size == 0 || ! std::isfinite (value))
            return 0;
        return (int) std::clamp<double> (std::round ((double) value), 0.0, (double) (size - 1));
    }

    ParameterRange rangeOf (const SyncRateRange& range)
    {
        ParameterRange r = range;
        r.kind = ParameterKind::Integer;
        return r;
    }

    float defaultIndexOf (const std::vector<RatePair>& pairs, RatePair pair)
    {
        const auto it = std::find (pairs.begin(), pairs.end(), pair);
        assert (it != pairs.end() && "the default rate must be one of the list");
        return it == pairs.end() ? 0.0f : (float) std::distance (pairs.begin(), it);
    }
}

ParameterBase::ParameterBase (int idToUse, std::string nameToUse, int displaySizeToUse)
    : id (idToUse), name (std::move (nameToUse)), displaySize (displaySizeToUse)
{
}

// Sets ramp.roundToInteger only for plain Integer ranges; choice ranges are Integer too but keep
// fractional ramp values.
Parameter::Parameter (int idToUse, std::string nameToUse, const ParameterRange& range, float defaultValueToUse, int displaySizeToUse)
    : Parameter (idToUse, std::move (nameToUse), range, defaultValueToUse, displaySizeToUse,
                 range.kind == ParameterKind::Integer && range.choiceValues.empty())
{
}

Parameter::Parameter (int idToUse, std::string nameToUse, const ParameterRange& range, float defaultValueToUse,
                      int displaySizeToUse, bool roundIntegers)
    : ParameterBase (idToUse, std::move (nameToUse), displaySizeToUse),
      minimum (range.minimum),
      maximum (range.maximum),
      defaultValue (defaultValueToUse),
      kind (range.kind),
      flags (range.flags),
      scale (range.scale),
      choiceValues (range.choiceValues),
      choiceNames (range.choiceNames),
      destinations (range.destinations),
      fromNormalised (range.fromNormalised),
      toNormalised (range.toNormalised),
      indexText (range.indexText)
{
    // Stepped parameters leave linearRamp null, so any user of the ramp must check it first.
    if (! isStepped())
        ramp.linearRamp = std::make_unique<LinearRamp> (0.0f);
    ramp.roundToInteger = roundIntegers;
}

float Parameter::clampToRange (float value) const noexcept
{
    return std::max (std::min (value, maximum), minimum);
}

std::string Parameter::formatNumber (float value, int decimals) const
{
    // The test reads the parameter's bounds, not the value: on a -0.5..0.5 range, 0.25 gives
    // "0.25" and then ".25", and -0.25 gives "-.25" because the zero sits after the sign.
    const bool dropLeadingZero = std::fabs (maximum) < 1.0f && std::fabs (minimum) < 1.0f;
    if (dropLeadingZero)
        decimals = 2;

    auto text = fixed ((double) value, decimals);

    if (dropLeadingZero)
    {
        const std::size_t position = value >= 0.0f ? 0 : 1;
        if (position < text.size())
            text.erase (position, 1);
    }

    return text;
}

std::string Parameter::getText (float value) const
{
    if (! choiceNames.empty())
        return choiceNames[(std::size_t) roundedIndex (value, choiceNames.size())];

    if (indexText != nullptr)
        return indexText (std::isfinite (value) ? (int) std::round (value) : 0);

    if (! choiceValues.empty())
    {
        // Prints the choice with just the decimals it needs, at most six: 0.125 gives "0.125000",
        // whose last non-zero digit is three places after the point, so "0.125"; 4 gives
        // "4.000000", where the last non-zero character is the point itself, so "4".
        const double choice = choiceValues[(std::size_t) roundedIndex (value, choiceValues.size())];
        const auto sixDecimals = fixed (choice, 6);
        const auto point = sixDecimals.find ('.');
        int decimals = 0;
        if (point != std::string::npos)
        {
            const auto lastNonZero = sixDecimals.find_last_not_of ('0');
            if (lastNonZero != std::string::npos && lastNonZero > point)
                decimals = (int) (lastNonZero - point);
        }
        return fixed (choice, decimals);
    }

    switch (kind)
    {
        case ParameterKind::Number:       return formatNumber (value, 1);
        case ParameterKind::Integer:      return formatNumber (value, 0);
        // Only values rounding to exactly 1 read On; 2 reads Off.
        case ParameterKind::OnOff:        return std::round (value) == 1.0f ? "On" : "Off";
        case ParameterKind::Percent:      return formatNumber (value, 0) + "%";
        case ParameterKind::Seconds:      return formatNumber (value, 1) + "s";
        case ParameterKind::Degrees:      return formatNumber (value, 0) + "\xc2\xb0";
        case ParameterKind::Decibels:     return formatNumber (value, 0) + "dB";

        case ParameterKind::Milliseconds:
            if (value < 1000.0f)
                return formatNumber (value, 0) + "ms";
            // 1000 and above switch to seconds, e.g. 1500 gives "1.5s".
            return formatNumber (value / 1000.0f, 1) + "s";

        case ParameterKind::Rate:
        {
            if (hasFlag (ParameterFlag::RateInHertz))
                return formatNumber (value, 2) + "Hz";

            // The value is a frequency in Hz shown as its period: 4 gives 250, shown "250ms"; 0.5
            // gives 2000, shown "2.0s".
            const double period = 1000.0 / (double) value;
            if (period < 1000.0)
                return formatNumber ((float) period, 0) + "ms";
            return formatNumber ((float) (period / 1000.0), 1) + "s";
        }

        case ParameterKind::Hertz:
            // Two digits or more drop the decimal: 440 gives "440Hz", 2.5 gives "2.5Hz".
            return formatNumber (value, (value >= 10.0f || value <= -10.0f) ? 0 : 1) + "Hz";

        default:
            return formatNumber (value, 1);
    }
}

float Parameter::getChoiceIndex (float value, float startIndex) const noexcept
{
    if (choiceValues.empty())
        return 0.0f;

    const auto start = (std::size_t) std::clamp<float> (startIndex, 0.0f, (float) (choiceValues.size() - 1));
    if (choiceValues[start] == value)
        return (float) start;

    float best = std::numeric_limits<float>::infinity();
    std::size_t bestIndex = 0;

    for (std::size_t i = 0; i < choiceValues.size(); ++i)
    {
        const float d = std::fabs (value - choiceValues[i]);
        if (d == 0.0f)
            return (float) i;
        // The scan stops once the distance no longer shrinks, which relies on sorted values; with
        // {1, 2, 4, 8} and 3 the distances are 2, 1, 1, so the tie stops it and index 1 is
        // returned. A NaN value stops it at once and gives 0.
        if (! (d < best))
            break;
        best = d;
        bestIndex = i;
    }

    return (float) bestIndex;
}

float Parameter::toNormalisedValue (float value) const noexcept
{
    if (toNormalised != nullptr && fromNormalised != nullptr)
    {
        toNormalised (minimum, maximum, &value, 1);
        return value;
    }
    // A zero-width linear range maps everything to 0; otherwise 2.5 on 0..10 gives 0.25.
    if (maximum == minimum)
        return 0.0f;
    return (value - minimum) / (maximum - minimum);
}

float Parameter::fromNormalisedValue (float normalised) const noexcept
{
    if (toNormalised != nullptr && fromNormalised != nullptr)
    {
        fromNormalised (minimum, maximum, &normalised, 1);
        return normalised;
    }
    // The linear path does not clamp: 1.5 on 0..10 gives 15.
    return minimum + normalised * (maximum - minimum);
}

// Passes roundIntegers false and turns the default pair into its position in range.ratePairs.
SyncRateParameter::SyncRateParameter (int idToUse, std::string nameToUse, const SyncRateRange& range,
                                      RatePair defaultPair, int displaySizeToUse)
    : Parameter (idToUse, std::move (nameToUse), rangeOf (range), defaultIndexOf (range.ratePairs, defaultPair),
                 displaySizeToUse, false),
      ratePairs (range.ratePairs)
{
}

std::string SyncRateParameter::getText (float value) const
{
    if (ratePairs.empty())
        return {};
    const auto& pair = ratePairs[(std::size_t) roundedIndex (value, ratePairs.size())];
    return rateText (pair.first, pair.second);
}

// A zero numerator means off; whole bars when the denominator is 1 (1 gives "1bar", 4 gives
// "4bars"); otherwise the fraction as written, so (2, 2) gives "2/2".
std::string rateText (int numerator, int denominator)
{
    if (numerator == 0)
        return "Off";
    if (denominator == 1)
        return numerator == 1 ? "1bar" : std::to_string (numerator) + "bars";
    return std::to_string (numerator) + "/" + std::to_string (denominator);
}
