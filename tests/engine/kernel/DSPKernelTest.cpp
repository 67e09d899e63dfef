#include "tests/support/SmallParameterList.h"

#include "engine/core/NoteConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
    using Id = SmallParameterList::Id;

    struct KernelFixture : ::testing::Test
    {
        RecordingKernel kernel;

        Parameter& parameter (int id) { return *kernel.getParameterList()->getParameter (id); }

        float render (int id, int samples)
        {
            kernel.process (samples, 0, 1);
            bool changed = false;
            return parameter (id).ramp.linearRamp->render ((std::uint64_t) samples, changed)[samples - 1];
        }
    };
}

TEST_F (KernelFixture, SteppedValuesAreStoredScaledAndClampedButPassedOnAsGiven)
{
    kernel.setParameter (Id::mode, 2.6f, 0);
    kernel.process (1, 0, 0);
    EXPECT_FLOAT_EQ (parameter (Id::mode).ramp.value, 2.6f);
    ASSERT_EQ (kernel.discrete.size(), 1u);
    EXPECT_EQ (kernel.discrete.back(), std::make_pair ((int) Id::mode, 2.6f));

    kernel.setParameter (Id::mode, 99.0f, 0);
    kernel.process (1, 0, 0);
    EXPECT_FLOAT_EQ (parameter (Id::mode).ramp.value, 3.0f);
    EXPECT_EQ (kernel.discrete.back().second, 99.0f);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (Id::mode), 3.0f);
}

TEST_F (KernelFixture, ATargetPublishedToARampAfterQuietCallsStartsIt)
{
    // Calls in which no ramp was published to, then a target published from another thread:
    // the next call starts the ramp.
    for (int call = 0; call < 3; ++call)
        kernel.process (16, 0, 0);
    std::thread ([this] { parameter (Id::mix).ramp.linearRamp->publish (0.25f); }).join();
    kernel.process (16, 0, 0);
    EXPECT_FLOAT_EQ (parameter (Id::mix).ramp.linearRamp->getTarget(), 0.25f);
}

TEST_F (KernelFixture, ChoiceParametersHeadForTheChosenValue)
{
    struct Case { float value; float index; float target; };
    for (const auto& c : { Case { -3.0f, 0.0f, 0.5f }, Case { 99.0f, 3.0f, 3.0f }, Case { 2.4f, 2.4f, 2.0f } })
    {
        kernel.setParameter (Id::ratio, c.value, 0);
        kernel.process (1, 0, 0);
        EXPECT_FLOAT_EQ (parameter (Id::ratio).choiceIndex, c.index) << c.value;
        EXPECT_FLOAT_EQ (parameter (Id::ratio).ramp.linearRamp->getTarget(), c.target) << c.value;
        EXPECT_FLOAT_EQ (kernel.getParameterValue (Id::ratio), c.index) << c.value;
    }
}

TEST_F (KernelFixture, HertzRampsInNotesUnlessLinear)
{
    kernel.rampLengthSamples = 0;
    kernel.setParameter (Id::cutoff, 100.0f, 0);
    kernel.setParameter (Id::linearCutoff, 100.0f, 0);
    kernel.process (1, 0, 0);
    render (Id::cutoff, 8);
    render (Id::linearCutoff, 8);

    kernel.setParameter (Id::cutoff, 400.0f, 100);
    kernel.setParameter (Id::linearCutoff, 400.0f, 100);
    kernel.process (1, 0, 0);

    bool changed = false;
    const float note = parameter (Id::cutoff).ramp.linearRamp->render (51, changed)[50];
    const float hz = parameter (Id::linearCutoff).ramp.linearRamp->render (51, changed)[50];
    EXPECT_NEAR (noteToFrequency (note), 200.0f, 0.5f);
    EXPECT_NEAR (hz, 250.0f, 0.01f);
    EXPECT_NEAR (kernel.getParameterValue (Id::cutoff), 400.0f, 0.05f);
}

TEST_F (KernelFixture, ScaledParametersReachTheEngineScaled)
{
    kernel.setParameter (Id::mix, 150.0f, 0);
    kernel.process (1, 0, 0);
    EXPECT_FLOAT_EQ (parameter (Id::mix).ramp.linearRamp->getTarget(), 1.0f);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (Id::mix), 100.0f);
}

TEST_F (KernelFixture, NonFiniteValuesAndUnknownIdsAreIgnored)
{
    kernel.setParameter (Id::volume, -6.0f, 0);
    kernel.setParameter (Id::volume, std::numeric_limits<float>::quiet_NaN(), 0);
    kernel.setParameter (Id::volume, std::numeric_limits<float>::infinity(), 0);
    kernel.setParameter (Id::meter, 1.0f, 0);
    kernel.setParameter (999, 1.0f, 0);
    kernel.setParameter (-1, 1.0f, 0);
    kernel.process (1, 0, 0);
    EXPECT_FLOAT_EQ (kernel.getParameterValue (Id::volume), -6.0f);
}

TEST_F (KernelFixture, ChangesFromAnotherThreadApplyOnlyWhenTheKernelProcesses)
{
    std::thread editor ([this] { kernel.setParameter (Id::mode, 2.0f, 0); });
    editor.join();
    EXPECT_TRUE (kernel.discrete.empty());
    EXPECT_FLOAT_EQ (kernel.getParameterValue (Id::mode), 2.0f);
    kernel.process (1, 0, 0);
    ASSERT_EQ (kernel.discrete.size(), 1u);
}

TEST_F (KernelFixture, RandomPatchesRespectKindsAndExclusions)
{
    for (std::uint32_t seed = 1; seed < 50; ++seed)
    {
        kernel.getPatchRandom().setSeed (seed);
        for (const auto& [p, value] : kernel.randomiseParameters())
        {
            EXPECT_NE (p->id, (int) Id::volume);
            EXPECT_GE (value, p->minimum);
            EXPECT_LE (value, p->maximum);
            if (p->kind == ParameterKind::Integer)
            {
                EXPECT_EQ (value, std::round (value));
            }
        }
    }

    kernel.process (1, 0, 0);
    EXPECT_EQ (kernel.resets, 1);
}

TEST_F (KernelFixture, RandomPatchesRepeatForTheSameSeed)
{
    kernel.getPatchRandom().setSeed (3);
    const auto first = kernel.randomiseParameters();
    kernel.getPatchRandom().setSeed (3);
    const auto second = kernel.randomiseParameters();
    ASSERT_EQ (first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ (first[i].second, second[i].second);
}

TEST (ParameterBufferList, VoicesCopyTheSharedBufferOncePerCall)
{
    ParameterBufferList list;
    list.addVoiceBuffers (2, 3);
    float shared[4] = { 1, 2, 3, 4 };
    list.setShared (2, shared);
    list.blockLength = 4;

    float* voice1 = list.getBuffer (1, 2);
    ASSERT_NE (voice1, shared);
    EXPECT_EQ (voice1[3], 4.0f);
    voice1[0] = 100.0f;
    EXPECT_EQ (list.getBuffer (1, 2)[0], 100.0f); // same call: the modulated copy stays
    EXPECT_EQ (list.getBuffer (7, 2), list.getBuffer (0, 2)); // unknown voice falls back to voice 0

    list.clearVoiceCopies (2);
    EXPECT_EQ (list.getBuffer (1, 2)[0], 1.0f);
    EXPECT_EQ (list.getBuffer (0, 99), nullptr);
}

// Reading takes no copy: a voice reads the shared buffer until it has modulated its own copy.
TEST (ParameterBufferList, ReadingTakesNoCopyAndOverwritingTakesItWithoutCopying)
{
    ParameterBufferList list;
    list.addVoiceBuffers (2, 3);
    float shared[4] = { 1, 2, 3, 4 };
    list.setShared (2, shared);
    list.blockLength = 4;

    EXPECT_EQ (list.readBuffer (1, 2), shared);
    float* copy = list.getBuffer (1, 2);
    copy[0] = 50.0f;
    EXPECT_EQ (list.readBuffer (1, 2), copy);
    EXPECT_EQ (list.readBuffer (2, 2), shared);

    list.clearVoiceCopies (2);
    EXPECT_EQ (list.readBuffer (1, 2), shared);
    float* overwritten = list.overwriteBuffer (2, 2);
    EXPECT_NE (overwritten, shared);
    EXPECT_EQ (list.readBuffer (2, 2), overwritten);
    EXPECT_EQ (list.readBuffer (0, 99), nullptr);
}

// Readers skip their scans on a buffer said to hold, so the claim must never outlive a write:
// a voice's own copy, or a writer given the shared buffer itself, ends it.
TEST (ParameterBufferList, HoldsOnlyWhilePublishedHoldingAndUnwritten)
{
    ParameterBufferList list;
    list.addVoiceBuffers (2, 3);
    list.addBuffer (5);
    float held[4] = { 3, 3, 3, 3 };
    float other[4] = { 1, 1, 1, 1 };
    list.blockLength = 4;
    // The one-look-up form gives the same buffer and the same answer.
    const auto holdsConstant = [&list] (std::uint64_t voice, int id) {
        bool holds = true;
        EXPECT_EQ (list.readBuffer (voice, id, holds), list.readBuffer (voice, id));
        EXPECT_EQ (holds, list.holdsConstant (voice, id));
        return list.holdsConstant (voice, id);
    };

    list.setShared (2, held, true);
    EXPECT_TRUE (holdsConstant (0, 2));
    list.getBuffer (1, 2)[0] = 9.0f;
    EXPECT_FALSE (holdsConstant (1, 2)); // its modulated copy
    EXPECT_TRUE (holdsConstant (0, 2));
    list.clearVoiceCopies (2);
    EXPECT_TRUE (holdsConstant (1, 2));
    list.setShared (2, held, false);
    EXPECT_FALSE (holdsConstant (0, 2));

    list.setShared (5, other, true);
    EXPECT_TRUE (holdsConstant (0, 5));
    list.getBuffer (0, 5)[0] = 2.0f; // no voice copies: the shared buffer itself
    EXPECT_FALSE (holdsConstant (0, 5));
    list.setShared (5, other, true);
    EXPECT_FALSE (holdsConstant (0, 5));
    EXPECT_FALSE (holdsConstant (0, 99));
}

// A copy filled with one value holds for its call and is not written again while it still holds
// that value; any claim on it in between (a writer), another value or a longer block writes it.
TEST (ParameterBufferList, AFilledCopyHoldsUntilClaimedAndIsWrittenWheneverItMayDiffer)
{
    ParameterBufferList list;
    list.addVoiceBuffers (2, 3);
    list.addBuffer (5);
    float moving[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    list.blockLength = 4;
    const auto newCall = [&] {
        list.clearVoiceCopies (2);
        list.setShared (2, moving);
    };
    const auto holdsEverywhere = [&] (std::uint64_t voice, float value, int n) {
        const float* values = list.readBuffer (voice, 2);
        for (int i = 0; i < n; ++i)
            if (values[i] != value)
                return false;
        bool holds = false; // the one-look-up form must agree
        EXPECT_EQ (list.readBuffer (voice, 2, holds), values);
        EXPECT_EQ (holds, list.holdsConstant (voice, 2));
        return list.holdsConstant (voice, 2);
    };

    newCall();
    list.fillVoiceCopy (1, 2, 5.0f, 4);
    EXPECT_TRUE (holdsEverywhere (1, 5.0f, 4));
    EXPECT_FALSE (list.holdsConstant (0, 2)); // the moving shared buffer

    newCall();
    EXPECT_FALSE (list.holdsConstant (1, 2)); // not taken in this call: the shared buffer again
    list.getBuffer (1, 2)[2] = 9.0f;          // a writer, then the same value as before
    list.fillVoiceCopy (1, 2, 5.0f, 4);
    EXPECT_TRUE (holdsEverywhere (1, 5.0f, 4));
    list.getBuffer (1, 2)[1] = 9.0f; // claimed again in the same call
    EXPECT_FALSE (list.holdsConstant (1, 2));

    newCall();
    list.fillVoiceCopy (1, 2, 5.0f, 4);
    list.fillVoiceCopy (1, 2, 6.0f, 4); // a second slot on the same destination
    EXPECT_TRUE (holdsEverywhere (1, 6.0f, 4));

    newCall();
    list.blockLength = 8;
    list.fillVoiceCopy (1, 2, 6.0f, 8);
    EXPECT_TRUE (holdsEverywhere (1, 6.0f, 8));

    // Voices without a copy of their own write into voice 0's.
    newCall();
    list.fillVoiceCopy (7, 2, 6.0f, 8);
    list.overwriteBuffer (0, 2)[5] = 1.0f;
    list.fillVoiceCopy (7, 2, 6.0f, 8);
    EXPECT_TRUE (holdsEverywhere (7, 6.0f, 8));

    // No voice copies: the shared buffer itself is written, and never trusted to hold again.
    float shared[4] = { 1, 1, 1, 1 };
    list.setShared (5, shared, true);
    list.fillVoiceCopy (0, 5, 2.0f, 4);
    EXPECT_EQ (shared[3], 2.0f);
    EXPECT_FALSE (list.holdsConstant (0, 5));
}
