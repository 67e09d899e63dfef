/*
 * Validates one host parameter setting against the parameter list and returns the first problem
 * found as text, or an empty text when the value can be applied.
 */
#include "tools/render/RenderSettings.h"

#include <cmath>

juce::String checkParameterSetting (const ParameterList& parameters, const juce::String& identifier, double value)
{
    const auto* p = parameters.findHostParameter (identifier.toStdString());
    if (p == nullptr)
        return "unknown parameter \"" + identifier + "\"";

    // Finiteness is checked before the range because every comparison with NaN is false, so NaN
    // would otherwise pass the range test.
    if (! std::isfinite (value))
        return identifier + ": the value must be a finite number";

    const auto range = juce::String (p->minimum) + ".." + juce::String (p->maximum);
    if (value < (double) p->minimum || value > (double) p->maximum)
        return identifier + ": " + juce::String (value) + " is outside " + range;

    // Integer and on/off parameters take only whole values, so 3.0 passes and 2.5 fails.
    const bool whole = p->kind == ParameterKind::Integer || p->kind == ParameterKind::OnOff;
    if (whole && value != std::round (value))
        return identifier + ": takes whole numbers in " + range;

    return {};
}
