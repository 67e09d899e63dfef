#include "engine/synth/PanStage.h"

#include "engine/vector/VectorKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// Adding a panned voice into the mix in one pass gives, bit for bit, what the passes give that
// render the voice alone (copy, pan, then multiply by the volume and add): on both channels, with
// and without a volume, over pans inside and beyond -1..1, at 0, negative 0 and NaN (and a pan
// that is 0 but for a NaN, which counts as centred), and for lengths that end inside a batch.
TEST (PanStage, AddingPannedGivesWhatPanningThenAddingGives)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> panPatterns { { -1.5f, -1.0f, -0.3f, -0.0f, 0.0f, 0.25f, 1.0f, 2.0f, nan, 0.7f, -0.9f },
                                                        { 0.0f, -0.0f, nan, 0.0f, 0.0f } };
    for (const auto& pans : panPatterns)
        for (const std::size_t n : { std::size_t (256), std::size_t (37), std::size_t (3) })
            for (const int channel : { 0, 1 })
                for (const bool withVolume : { false, true })
                {
                    SCOPED_TRACE (::testing::Message() << n << " samples, channel " << channel << (withVolume ? ", volume" : ""));
                    PanStage stage;
                    std::vector<float> voice (n), volume (n), mix (n), expected (n), scratch (n);
                    for (std::size_t i = 0; i < n; ++i)
                    {
                        stage.pan[i] = pans[i % pans.size()];
                        voice[i] = std::sin (0.37f * (float) i) * 0.8f;
                        volume[i] = 0.5f + 0.01f * (float) i;
                        mix[i] = expected[i] = 0.1f * std::cos (0.11f * (float) i);
                    }

                    std::copy (voice.begin(), voice.end(), scratch.begin());
                    stage.apply (scratch.data(), n, channel);
                    if (withVolume)
                        VectorKit::multiplyAccumulate (expected.data(), scratch.data(), volume.data(), (int) n);
                    else
                        VectorKit::add (expected.data(), expected.data(), scratch.data(), (int) n);
                    stage.addPanned (mix.data(), voice.data(), withVolume ? volume.data() : nullptr, n, channel);

                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_EQ (std::memcmp (&mix[i], &expected[i], sizeof (float)), 0) << "sample " << i << ": " << mix[i] << " against " << expected[i];
                }
}
