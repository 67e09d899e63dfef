/*
 * Tests the effects chain from outside: ChainFixture registers one rendered parameter buffer per
 * effect setting in a ParameterBufferList, prepares the chain and switches every effect off, and
 * each test then switches on what it needs and feeds noise through process in blocks. The
 * parameterised solo cases pair each effect's switch with a lambda that runs that effect
 * standalone, reading the same buffers through slot, so the chain's output can be compared sample
 * for sample. Further tests cover the switch threshold, silencing of tails, independence from
 * block size, mono preparation, the dry pass when unprepared, and sleeping through silence.
 */
#include "engine/effects/EffectsChain.h"

#include "tests/engine/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
    using effectTest::noise;
    using effectTest::runPerChannel;

    using Ids = EffectsChain::Ids;

    // One sample rate shared by the fixture's chain and every standalone effect, so both sides
    // compute the same coefficients.
    constexpr double rate = 44100.0;
    constexpr int chorusState = FmParameterId::ChorusState, tremoloState = FmParameterId::TremoloState,
                  delayState = FmParameterId::DelayState, delayPingPong = FmParameterId::DelayPingPong,
                  delaySyncMode = FmParameterId::DelaySyncMode, reverbState = FmParameterId::ReverbState;

    // The kernel's side of the chain: one rendered buffer per effect parameter, each with its
    // own value so that a parameter read from the wrong slot changes the sound.
    struct ChainFixture
    {
        // Mono fixtures pass 1 for channels; ramped false makes every parameter constant across
        // its buffer.
        explicit ChainFixture (int channels = 2, bool ramped = true)
        {
            // Distinct values per id, so a parameter read from the wrong buffer changes the output
            // and breaks an equality check.
            const std::map<int, float> values {
                { Ids::chorusTime, 12.0f },   { Ids::chorusRate, 0.7f },     { Ids::chorusFeedback, 0.3f },
                { Ids::chorusDepth, 40.0f },  { Ids::chorusMix, 60.0f },     { Ids::tremoloRate, 5.0f },
                { Ids::tremoloAmount, 70.0f }, { Ids::delayLowPass, 8000.0f }, { Ids::delayHighPass, 150.0f },
                { Ids::delayStereo, 0.6f },   { Ids::delayFreeTime, 90.0f }, { Ids::delaySyncTime, 0.0625f },
                { Ids::delayFeedback, 0.4f }, { Ids::delayMix, 40.0f },      { Ids::reverbPreDelay, 30.0f },
                { Ids::reverbLowCut, 120.0f }, { Ids::reverbLength, 1.5f },  { Ids::reverbColor, 5000.0f },
                { Ids::reverbMix, 45.0f },
            };
            for (auto [id, value] : values)
            {
                auto& buffer = buffers[id];
                buffer.resize (ParameterBuffers::bufferSize);
                for (std::size_t i = 0; i < buffer.size(); ++i)
                    buffer[i] = value * (ramped ? 1.0f + 0.02f * (float) i / (float) buffer.size() : 1.0f);
                list.addBuffer (id);
                // The chain reads through this pointer, so the vector must not be resized again;
                // std::map keeps element addresses stable as later ids are inserted, and later
                // writes into the buffer in place reach the chain without registering it again.
                list.setShared (id, buffer.data());
            }

            chain.prepare (channels, rate);
            chain.setBpm (100.0);
            // Every effect starts off, so each test switches on only the effects it means to hear.
            for (int id : { chorusState, tremoloState, delayState, reverbState })
                chain.setSwitch (id, 0.0f);
        }

        // Builds the same parameter the chain would read for this id; buffers.at throws
        // std::out_of_range for an id the fixture never rendered.
        BlockParameter slot (int id) const { return BlockParameter { 0.0f, buffers.at (id).data(), true }; }

        // Cuts both channels into blocks of blockSize, with a shorter final block when the length
        // is not a multiple of it.
        void run (std::vector<float>& left, std::vector<float>& right, std::size_t blockSize)
        {
            for (std::size_t start = 0; start < left.size(); start += blockSize)
            {
                const auto n = std::min (blockSize, left.size() - start);
                const std::array<float*, 2> channels { left.data() + start, right.data() + start };
                chain.process (channels, n);
            }
        }

        std::map<int, std::vector<float>> buffers;
        ParameterBufferList list;
        RandomSource random;
        // Declared after list and random, so both are constructed before the chain that is given
        // their addresses.
        EffectsChain chain { &list, random };
    };

    // Runs one effect on its own, the way the chain would, with the settings read from the
    // fixture's buffers by name.
    using SoloRun = std::function<void (const ChainFixture&, std::vector<float>&, std::vector<float>&, std::size_t)>;

    struct SoloCase
    {
        const char* name;
        int stateId;
        SoloRun runAlone;
        int mixId;
        // Passed to DryWet's fullLevelAtCentre when the mix test builds its expected output.
        bool mixCentred; // both sides at full level at a 50 % mix
    };

    class EffectsChainSolo : public ::testing::TestWithParam<SoloCase>
    {
    };
}

TEST_P (EffectsChainSolo, WithOneEffectOnTheChainSoundsLikeThatEffectAlone)
{
    // Each SoloCase names the switch to turn on, the standalone runner, and the mix parameter to
    // vary.
    const auto& c = GetParam();
    constexpr std::size_t blockSize = 200;

    ChainFixture fixture;
    fixture.chain.setSwitch (delayPingPong, 1.0f);
    // Sync off in the chain, matching the standalone delay's synced = false.
    fixture.chain.setSwitch (delaySyncMode, 0.0f);
    fixture.chain.setSwitch (c.stateId, 1.0f);

    const auto input = noise (20000, 21);
    auto left = input;
    auto right = noise (input.size(), 22);
    auto aloneLeft = left;
    auto aloneRight = right;

    fixture.run (left, right, blockSize);
    // The standalone run receives the same inputs and the same block size as the chain did.
    c.runAlone (fixture, aloneLeft, aloneRight, blockSize);

    // Proves the effect altered the signal, so the equalities below are not met by a chain that
    // does nothing.
    EXPECT_NE (left, input);
    EXPECT_EQ (left, aloneLeft);
    EXPECT_EQ (right, aloneRight);
}

// The mix only blends: at any mix the output is the input blended with what the effect gives at
// full mix, exactly as DryWet blends them, whether the mix holds for the call or moves, with the
// delay's ping-pong on and off.
TEST_P (EffectsChainSolo, ItsMixBlendsTheInputWithWhatItGivesFullyWet)
{
    const auto& c = GetParam();
    constexpr std::size_t blockSize = 256;
    const auto inputLeft = noise (12000, 31);
    const auto inputRight = noise (inputLeft.size(), 32);

    // A fresh fixture for every run, so no effect state carries from one render to the next; the
    // mix is copied into the existing buffer, which keeps its size and address.
    const auto run = [&] (const std::vector<float>& mix, bool pingPong, std::vector<float>& left, std::vector<float>& right) {
        ChainFixture fixture;
        std::copy (mix.begin(), mix.end(), fixture.buffers[c.mixId].begin());
        fixture.chain.setSwitch (delayPingPong, pingPong ? 1.0f : 0.0f);
        fixture.chain.setSwitch (delaySyncMode, 0.0f);
        fixture.chain.setSwitch (c.stateId, 1.0f);
        left = inputLeft;
        right = inputRight;
        fixture.run (left, right, blockSize);
    };

    // The held mix stays at 30; the moving mix rises from 10 at index 0 to just under 90 at the
    // last index.
    std::vector<float> heldMix (ParameterBuffers::bufferSize, 30.0f), movingMix (ParameterBuffers::bufferSize);
    for (std::size_t i = 0; i < movingMix.size(); ++i)
        movingMix[i] = 10.0f + 80.0f * (float) i / (float) movingMix.size();

    for (bool pingPong : { true, false })
    {
        std::vector<float> wetLeft, wetRight;
        // A mix of 100 gives the fully wet reference for the same ping-pong setting, which the
        // blend below mixes with the dry input.
        run (std::vector<float> (ParameterBuffers::bufferSize, 100.0f), pingPong, wetLeft, wetRight);
        for (const auto* mix : { &heldMix, &movingMix })
        {
            SCOPED_TRACE (testing::Message() << "ping-pong " << pingPong << ", mix " << (mix == &heldMix ? "held" : "moving"));
            std::vector<float> left, right;
            run (*mix, pingPong, left, right);

            KeltroDSP::DryWet blend;
            blend.fullLevelAtCentre = c.mixCentred;
            // Curved gains off, so the expected blend comes from DryWet with that option disabled.
            blend.curvedGains = false;
            auto expectedLeft = inputLeft;
            auto expectedRight = inputRight;
            for (std::size_t start = 0; start < left.size(); start += blockSize)
            {
                const auto n = std::min (blockSize, left.size() - start);
                // Each block is handed the mix buffer from its start, not offset by start.
                blend.process (inputLeft.data() + start, wetLeft.data() + start, expectedLeft.data() + start, n, mix->data());
                blend.process (inputRight.data() + start, wetRight.data() + start, expectedRight.data() + start, n, mix->data());
            }
            EXPECT_NE (left, inputLeft);
            EXPECT_EQ (left, expectedLeft);
            EXPECT_EQ (right, expectedRight);
        }
    }
}

// Each instantiation is named after its case, for example
// EffectsChainSolo.WithOneEffectOnTheChainSoundsLikeThatEffectAlone/chorus.
INSTANTIATE_TEST_SUITE_P (
    Effects, EffectsChainSolo,
    ::testing::Values (
        SoloCase { "chorus", chorusState,
                   [] (const ChainFixture& f, auto& left, auto& right, std::size_t blockSize) {
                       // The chorus gets its own RandomSource, prepared for two channels at the
                       // shared rate.
                       RandomSource random;
                       SimpleChorus chorus (random);
                       chorus.prepare (2, rate);
                       const SimpleChorusParameters settings { .time = f.slot (Ids::chorusTime),
                                                               .rate = f.slot (Ids::chorusRate),
                                                               .feedback = f.slot (Ids::chorusFeedback),
                                                               .depth = f.slot (Ids::chorusDepth),
                                                               .mix = f.slot (Ids::chorusMix) };
                       runPerChannel (chorus, settings, left, right, blockSize);
                   },
                   Ids::chorusMix, true },
        SoloCase { "tremolo", tremoloState,
                   [] (const ChainFixture& f, auto& left, auto& right, std::size_t blockSize) {
                       RandomSource random;
                       SimpleTremolo tremolo (random);
                       tremolo.prepare (2, rate);
                       const SimpleTremoloParameters settings { .rate = f.slot (Ids::tremoloRate),
                                                                .amount = f.slot (Ids::tremoloAmount) };
                       runPerChannel (tremolo, settings, left, right, blockSize);
                   },
                   Ids::tremoloAmount, false },
        SoloCase { "delay", delayState,
                   [] (const ChainFixture& f, auto& left, auto& right, std::size_t blockSize) {
                       SimpleDelay delay;
                       delay.prepare (2, rate);
                       // Free time, so delayFreeTime sets the delay and delaySyncTime is not used
                       // for timing.
                       delay.synced = false;
                       const SimpleDelayParameters settings { .feedback = f.slot (Ids::delayFeedback),
                                                              .mix = f.slot (Ids::delayMix),
                                                              .syncTime = f.slot (Ids::delaySyncTime),
                                                              .freeTime = f.slot (Ids::delayFreeTime),
                                                              .lowPass = f.slot (Ids::delayLowPass),
                                                              .highPass = f.slot (Ids::delayHighPass),
                                                              .stereo = f.slot (Ids::delayStereo) };
                       runPerChannel (delay, settings, left, right, blockSize);
                   },
                   Ids::delayMix, true },
        SoloCase { "reverb", reverbState,
                   [] (const ChainFixture& f, auto& left, auto& right, std::size_t blockSize) {
                       SimpleReverb reverb;
                       reverb.prepare (2, rate);
                       const SimpleReverbParameters settings { .preDelay = f.slot (Ids::reverbPreDelay),
                                                               .lowCut = f.slot (Ids::reverbLowCut),
                                                               .length = f.slot (Ids::reverbLength),
                                                               .mix = f.slot (Ids::reverbMix),
                                                               .colour = f.slot (Ids::reverbColor) };
                       // The reverb takes both channels in a single call per block, unlike the
                       // per-channel effects run through runPerChannel.
                       for (std::size_t start = 0; start < left.size(); start += blockSize)
                       {
                           const auto n = std::min (blockSize, left.size() - start);
                           const std::array<float*, 2> channels { left.data() + start, right.data() + start };
                           reverb.processChannels (channels, n, settings);
                       }
                   },
                   Ids::reverbMix, true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The cases expect a switch to be on for 0.6 and 1.0 and off for 0.4 and 1.6; each id ends at 0.0,
// so it is off before the next id is tested.
TEST (EffectsChain, SwitchesAreOnExactlyWhenTheirValueRoundsToOne)
{
    ChainFixture fixture;
    auto& chain = fixture.chain;
    const std::vector<std::pair<int, std::function<bool()>>> switches {
        { chorusState, [&] { return chain.getChorus().enabled; } },
        { tremoloState, [&] { return chain.getTremolo().enabled; } },
        { delayState, [&] { return chain.getDelay().enabled; } },
        { delayPingPong, [&] { return chain.getDelay().pingPong; } },
        { delaySyncMode, [&] { return chain.getDelay().synced; } },
        { reverbState, [&] { return chain.getReverb().enabled; } },
    };

    for (const auto& [id, isOn] : switches)
        for (auto [value, on] : { std::pair { 0.4f, false }, { 0.6f, true }, { 1.0f, true }, { 1.6f, false }, { 0.0f, false } })
        {
            chain.setSwitch (id, value);
            EXPECT_EQ (isOn(), on) << "id " << id << ", value " << value;
        }
}

// Only the chorus, delay and reverb are checked here.
TEST (EffectsChain, SwitchingAnEffectOffAndOnSilencesItsTail)
{
    for (int id : { chorusState, delayState, reverbState })
    {
        ChainFixture fixture;
        fixture.chain.setSwitch (id, 1.0f);

        auto left = noise (5000, 30);
        auto right = noise (5000, 31);
        // 5000 samples of noise, in blocks of 250, load the effect's memory before it is switched
        // off.
        fixture.run (left, right, 250);

        fixture.chain.setSwitch (id, 0.0f);
        std::vector<float> silentLeft (500, 0.0f);
        std::vector<float> silentRight (500, 0.0f);
        // 500 samples of silence while the effect is off.
        fixture.run (silentLeft, silentRight, 250);
        fixture.chain.setSwitch (id, 1.0f);

        std::vector<float> tailLeft (20000, 0.0f);
        std::vector<float> tailRight (20000, 0.0f);
        fixture.run (tailLeft, tailRight, 250);
        // Every one of the 20000 samples after the effect is switched back on must be exactly
        // zero, so nothing from before the switch-off may come back.
        EXPECT_EQ (std::count (tailLeft.begin(), tailLeft.end(), 0.0f), (std::ptrdiff_t) tailLeft.size()) << id;
        EXPECT_EQ (std::count (tailRight.begin(), tailRight.end(), 0.0f), (std::ptrdiff_t) tailRight.size()) << id;
    }
}

// The reverb network reads what earlier pieces of a block wrote, the delay and chorus work in
// short chunks: how the host cuts the audio into blocks does not change the sound.
TEST (EffectsChain, LongBlocksSoundLikeShortOnes)
{
    const auto inputLeft = noise (3 * 4096, 40);
    const auto inputRight = noise (3 * 4096, 41);

    // Block sizes repeat cyclically through i % blockSizes.size() until the signal runs out, with
    // the last block trimmed to what remains.
    const auto render = [&] (const std::vector<std::size_t>& blockSizes)
    {
        // Unramped, so every parameter is constant and where a block reads in its buffer makes no
        // difference.
        ChainFixture fixture (2, false);
        // The chorus LFO's phase is summed per block in float; a swinging delay would turn that
        // rounding into audible differences on noise, so the chorus runs as a fixed delay here.
        auto& depth = fixture.buffers[Ids::chorusDepth];
        // A depth of 0 keeps the chorus delay fixed, as the comment above explains.
        std::fill (depth.begin(), depth.end(), 0.0f);
        for (int id : { chorusState, tremoloState, delayState, reverbState, delayPingPong })
            fixture.chain.setSwitch (id, 1.0f);
        auto left = inputLeft;
        auto right = inputRight;
        std::size_t start = 0;
        for (std::size_t i = 0; start < left.size(); ++i)
        {
            const auto n = std::min (blockSizes[i % blockSizes.size()], left.size() - start);
            const std::array<float*, 2> channels { left.data() + start, right.data() + start };
            fixture.chain.process (channels, n);
            start += n;
        }
        return std::pair { left, right };
    };

    const auto whole = render ({ EngineLimits::maxBlockSize });
    // The pattern covers single-sample blocks, sizes around 64, and sizes that do not divide the
    // 12288-sample input; one full cycle of the pattern is 591 samples.
    const auto pieces = render ({ 1, 63, 64, 200, 250, 13 });
    for (std::size_t i = 0; i < inputLeft.size(); ++i)
    {
        // A tolerance of 1e-5 allows float rounding differences between the two ways of cutting
        // the blocks.
        ASSERT_NEAR (whole.first[i], pieces.first[i], 1e-5f) << i;
        ASSERT_NEAR (whole.second[i], pieces.second[i], 1e-5f) << i;
    }
}

TEST (EffectsChain, MonoPreparationTouchesOnlyTheFirstChannel)
{
    // Prepared for one channel, but process still receives two pointers.
    ChainFixture fixture (1);
    for (int id : { chorusState, tremoloState, delayState, reverbState })
        fixture.chain.setSwitch (id, 1.0f);

    const auto input = noise (8000, 50);
    auto left = input;
    auto right = input;
    fixture.run (left, right, EngineLimits::maxBlockSize);

    EXPECT_NE (left, input);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float v) { return std::isfinite (v); }));
    // The second channel must come back unchanged, bit for bit.
    EXPECT_EQ (right, input);
}

TEST (EffectsChain, UnpreparedOrWithoutParameterBuffersThePassIsDry)
{
    const auto input = noise (2000, 60);

    // Before prepare nothing runs at all.
    {
        ParameterBufferList list;
        RandomSource random;
        EffectsChain chain (&list, random);
        auto left = input;
        auto right = input;
        const std::array<float*, 2> channels { left.data(), right.data() };
        // With no prepare, 250 samples pass through untouched.
        chain.process (channels, 250);
        EXPECT_EQ (left, input);
        EXPECT_EQ (right, input);
    }

    // Without rendered buffers every slot is the constant 0, and every mix at 0 is dry.
    {
        ParameterBufferList list;
        RandomSource random;
        EffectsChain chain (&list, random);
        // Prepared, but the list holds no buffers, so the test expects every parameter to read as
        // 0.
        chain.prepare (2, rate);
        auto left = input;
        auto right = input;
        // 2000 is exactly 8 blocks of 250, so the fixed count never runs past the end of the
        // vectors.
        for (std::size_t start = 0; start < input.size(); start += 250)
        {
            const std::array<float*, 2> channels { left.data() + start, right.data() + start };
            chain.process (channels, 250);
        }
        EXPECT_EQ (left, input);
        EXPECT_EQ (right, input);
    }
}

// Sound, a silence long enough for every effect and then the chain to fall asleep, and sound
// again starting inside a block: the sleeping chain sounds like one that never sleeps, to
// within -120 dB, from its first woken sample on.
TEST (EffectsChain, SleepingThroughSilenceSoundsLikeRunningThroughIt)
{
    // The silence lasts 7 s, 308700 samples, so wake = 13000 + 308700 + 100 = 321800; with
    // 256-sample blocks, that falls 8 samples into the block starting at 321792, so sound resumes
    // mid-block.
    constexpr std::size_t burst = 13000, silence = 7 * (std::size_t) rate, wakeOffset = 100, blockSize = 256;

    // A 2 s tail follows the second burst so the reverb and delay can ring out: 422900 samples in
    // all.
    std::vector<float> inputLeft (burst + silence + burst + 2 * (std::size_t) rate, 0.0f);
    std::vector<float> inputRight (inputLeft.size(), 0.0f);
    const auto first = noise (burst, 50);
    const auto second = noise (burst, 51);
    std::copy (first.begin(), first.end(), inputLeft.begin());
    std::copy (second.begin(), second.end(), inputRight.begin());
    const std::size_t wake = burst + silence + wakeOffset;
    // The bursts change sides when sound returns, so the left and right channels do not repeat the
    // first burst.
    std::copy (second.begin(), second.end(), inputLeft.begin() + (std::ptrdiff_t) wake);
    std::copy (first.begin(), first.end(), inputRight.begin() + (std::ptrdiff_t) wake);

    const auto render = [&] (bool mayRest)
    {
        ChainFixture fixture;
        for (int id : { chorusState, tremoloState, delayState, reverbState, delayPingPong })
            fixture.chain.setSwitch (id, 1.0f);
        auto& chain = fixture.chain;
        // Sleep is allowed or forbidden on all four effects, so the non-sleeping render is the
        // reference.
        for (auto* sleep : { &chain.getChorus().sleep, &chain.getTremolo().sleep, &chain.getDelay().sleep, &chain.getReverb().sleep })
            sleep->allowed = mayRest;

        auto left = inputLeft;
        auto right = inputRight;
        bool slept = false;
        for (std::size_t start = 0; start < left.size(); start += blockSize)
        {
            const auto n = std::min (blockSize, left.size() - start);
            const std::array<float*, 2> channels { left.data() + start, right.data() + start };
            chain.process (channels, n);
            // Latches once the chain reports idle at any block boundary.
            slept = slept || chain.isIdle();
            // The block holding the wake sample must leave the chain awake.
            if (start <= wake && wake < start + n)
            {
                EXPECT_FALSE (chain.isIdle()) << "the block that carries sound wakes the chain";
            }
        }
        // The sleeping render must actually have slept, or the comparison proves nothing.
        EXPECT_EQ (slept, mayRest);
        return std::pair { left, right };
    };

    const auto awake = render (false);
    const auto sleeping = render (true);
    for (std::size_t i = 0; i < inputLeft.size(); ++i)
    {
        // 1e-6 of full scale is -120 dB.
        ASSERT_NEAR (sleeping.first[i], awake.first[i], 1.0e-6f) << i;
        ASSERT_NEAR (sleeping.second[i], awake.second[i], 1.0e-6f) << i;
    }
    // Uniform noise in -1..1 has an RMS near 0.577, so an RMS above 0.1 over the second burst
    // shows the woken chain passes sound rather than silence.
    EXPECT_GT (effectTest::rms (sleeping.first, wake, wake + burst), 0.1);
}
