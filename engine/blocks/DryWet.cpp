#include "engine/blocks/DryWet.h"

#include "engine/blocks/BlockOperations.h"

#include "engine/vector/VectorKit.h"

namespace KeltroDSP
{
    void DryWet::process (const float* dry, const float* wet, float* out, std::size_t count, const float* mix) noexcept
    {
        const int n = (int) count;
        float* w = mixAmount.get();
        float* dryG = dryGain.get();
        float* wetG = wetGain.get();

        VectorKit::multiplyConstant (w, mix, 0.01f, n);
        VectorKit::clamp (w, w, 0.0f, 1.0f, n);

        if (fullLevelAtCentre)
        {
            VectorKit::multiplyConstant (wetG, w, 2.0f, n);
            VectorKit::clamp (wetG, wetG, 0.0f, 1.0f, n);
            VectorKit::multiplyConstant (dryG, w, -2.0f, n);
            VectorKit::addConstant (dryG, dryG, 2.0f, n);
            VectorKit::clamp (dryG, dryG, 0.0f, 1.0f, n);

            if (curvedGains)
            {
                VectorKit::pow (wetG, wetG, curveExponent.get(), n);
                VectorKit::pow (dryG, dryG, curveExponent.get(), n);
            }
        }
        else
        {
            VectorKit::copy (wetG, w, n);
            VectorKit::constantSubtract (dryG, 1.0f, w, n);
        }

        // The wet product goes into its gain buffer first so that out may alias dry or wet.
        VectorKit::multiply (wetG, wet, wetG, n);
        multiplyAdd (dry, dryG, wetG, out, count);
    }
}
