/*
 * Checks that a SlotAmountPlan, built once from a parameter buffer list, gives each voice the same
 * amount buffer and hold flag that the voice's own look-up in the list would give, even after
 * voices change the list mid-block. PlannedAmounts sets up one shared-only amount, one amount with
 * per-voice copies and one id with no buffer, then plans. The bound helper shows how a voice asks
 * the plan first and falls back to the list.
 */
#include "engine/modulation/SlotAmountPlan.h"
#include "engine/core/ParameterBufferList.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace
{
    constexpr std::uint64_t voices = 3;
    // Id 7 gets no buffer, so its slot gives the plan nothing to share.
    constexpr int sharedOnly = 0, perVoice = 1, absent = 7;
    constexpr std::array<int, 3> amountIds { sharedOnly, perVoice, absent };

    // Two amounts published as holding, one with per-voice copies, and a slot whose amount has no
    // entry at all.
    struct PlannedAmounts
    {
        ParameterBufferList list;
        std::array<float, 64> sharedValues {}, perVoiceValues {};
        SlotAmountPlan<amountIds.size()> plan;

        PlannedAmounts()
        {
            list.addBuffer (sharedOnly);
            list.addVoiceBuffers (perVoice, voices);
            list.voiceCount = voices;
            list.blockLength = sharedValues.size();
            sharedValues.fill (25.0f);
            perVoiceValues.fill (-40.0f);
            list.setShared (sharedOnly, sharedValues.data(), true);
            list.setShared (perVoice, perVoiceValues.data(), true);
            // Planning comes last, after every buffer, length and hold flag is in place.
            plan.plan (list, amountIds);
        }
    };

    // What a voice reads from the plan: the shared amount while it serves, else its own look-up.
    std::pair<const float*, bool> bound (const PlannedAmounts& p, std::size_t slot, std::uint64_t voice, bool& fromPlan)
    {
        const float* values = nullptr;
        bool holds = false;
        // When the plan no longer answers for this slot, the voice falls back to the list's
        // per-voice look-up.
        fromPlan = p.plan.shared (slot, values, holds);
        if (! fromPlan)
            return { p.list.readBuffer (voice, amountIds[slot]), p.list.holdsConstant (voice, amountIds[slot]) };
        return { values, holds };
    }
}

TEST (SlotAmountPlan, EveryVoiceReadsWhatItsOwnLookUpWouldAfterVoicesTakeOrWriteAmounts)
{
    struct Case
    {
        std::string name;
        // Done after planning, as a voice's slot modulating an amount does mid-block.
        std::function<void (ParameterBufferList&)> change;
        std::array<bool, amountIds.size()> servedByPlan;
    };
    // A voice taking or filling its own copy of the per-voice amount stops the plan serving that
    // slot. Writing into the shared buffer stops it serving the shared-only slot. The absent id is
    // never served.
    const std::array<Case, 4> cases { {
        { "nothing changes", [] (ParameterBufferList&) {}, { true, true, false } },
        { "a voice takes its copy", [] (ParameterBufferList& l) { l.getBuffer (1, perVoice)[3] = 10.0f; }, { true, false, false } },
        { "a voice holds its copy at one value", [] (ParameterBufferList& l) { l.fillVoiceCopy (2, perVoice, 5.0f, 64); }, { true, false, false } },
        { "a voice writes into the shared buffer", [] (ParameterBufferList& l) { l.getBuffer (0, sharedOnly)[5] = 1.0f; }, { false, true, false } },
    } };

    for (const auto& c : cases)
    {
        PlannedAmounts p;
        c.change (p.list);
        for (std::size_t slot = 0; slot < amountIds.size(); ++slot)
            for (std::uint64_t voice = 0; voice < voices; ++voice)
            {
                bool fromPlan = false;
                const auto [values, holds] = bound (p, slot, voice, fromPlan);
                const auto where = c.name + ", slot " + std::to_string (slot) + ", voice " + std::to_string (voice);
                EXPECT_EQ (fromPlan, c.servedByPlan[slot]) << where;
                // Pointer equality: whichever path answered, each voice must get the very buffer
                // and hold flag its own look-up returns.
                EXPECT_EQ (values, p.list.readBuffer (voice, amountIds[slot])) << where;
                EXPECT_EQ (holds, p.list.holdsConstant (voice, amountIds[slot])) << where;
            }
    }
}
