/*
 * Owns the parameter tables and turns parameter settings into the values the engine renders and
 * the editor displays. bindParameterList sizes every per-id table once: display buffers, flags,
 * pending-change slots, modulation destination links, the list of displayed values and the list of
 * ramps. setParameter records a value in an atomic slot from any thread, and process, on the audio
 * thread, applies the recorded values as ramp targets or discrete-parameter calls.
 * publishDisplayValues converts the rendered values into display form and writes them with relaxed
 * atomics that readDisplayValue reads without a lock. Destination flags are worked out again only
 * after a new setting.
 */
#include "engine/kernel/DSPKernel.h"

#include "engine/core/NoteConversion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

DSPKernel::DSPKernel() = default;

DSPKernel::~DSPKernel() = default;

void DSPKernel::bindParameterList (std::unique_ptr<ParameterList> list)
{
    // A second call or a null list leaves the first binding as it is, because every table below is
    // sized once from this list and indexed by parameter id everywhere else.
    if (bound || list == nullptr)
        return;

    parameterList = std::move (list);
    // Every per-id table gets this length, so ids from 0 to count - 1 index them directly.
    const auto count = (std::size_t) parameterList->size();

    parameterDisplayValues.assign (count, nullptr);
    displaySizes.assign (count, 0);
    displayStorage.resize (count);
    // Atomics cannot be copied or moved, so the flags live in an array allocated once rather than
    // in a vector.
    displayFlags.reset (new std::atomic<std::uint8_t>[count]);
    for (std::size_t i = 0; i < count; ++i)
        displayFlags[i].store (0, std::memory_order_relaxed);

    for (std::size_t i = 0; i < count; ++i)
    {
        const auto* descriptor = parameterList->parametersById[i].get();
        if (descriptor != nullptr && descriptor->displaySize > 0)
        {
            // The trailing () zero-fills the buffer, so a slot nobody has written reads 0.
            displayStorage[i].reset (new float[(std::size_t) descriptor->displaySize]());
            parameterDisplayValues[i] = displayStorage[i].get();
            displaySizes[i] = descriptor->displaySize;
        }
    }

    // Each modulation destination entry is linked to a host parameter by the name
    // modulationDestinationName returns, which a subclass may map. publishDestinationFlags skips
    // entries whose parameter is null.
    for (auto* p : parameterList->hostParameters)
    {
        if (p->destinations == nullptr)
            continue;

        for (auto& entry : p->destinations->entries)
        {
            const auto name = modulationDestinationName (entry.name);
            entry.parameter = parameterList->findHostParameter (name);
        }
    }

    // lastSetValue starts at each host parameter's default, so getParameterValue reports the
    // default before any setParameter call.
    pending.reset (new PendingChange[count]);
    for (auto* p : parameterList->hostParameters)
        pending[(std::size_t) p->id].lastSetValue.store (p->defaultValue, std::memory_order_relaxed);

    // There is at most one destination choice per host parameter, so this many slots always hold
    // every flagged id. Unused slots hold -1.
    destinationFlagged.assign (parameterList->hostParameters.size(), -1);
    destinationFlaggedCount = 0;

    displayedIndexById.assign (count, -1);
    // Only per-voice-table parameters that exist and have a display buffer become displayed
    // values. The NaN in publishedFrom compares unequal to every source, so the first publishShown
    // always writes.
    for (const auto& entry : perVoiceParameterTable)
    {
        auto* p = parameterList->getParameter (entry.id);
        if (p == nullptr || parameterDisplayValues[(std::size_t) entry.id] == nullptr)
            continue;
        displayedIndexById[(std::size_t) entry.id] = (int) displayedValues.size();
        displayedValues.push_back ({ p, entry.perVoice, std::numeric_limits<float>::quiet_NaN() });
        writeDisplayFlag (entry.id, p->hasFlag (ParameterFlag::DisplayFlag));
    }
    // Reserving room for every displayed value keeps push_back from allocating in
    // findDisplayedEntries and publishDisplayValues on the audio thread.
    shownFromCopies.reserve (displayedValues.size());
    shownAlways.reserve (displayedValues.size());

    // Only parameters with at least one entry become choices, because publishDestinationFlags
    // clamps its index to entries.size() - 1.
    for (auto* p : parameterList->hostParameters)
        if (p->destinations != nullptr && ! p->destinations->entries.empty())
            destinationChoices.push_back ({ p, -1 });

    for (auto* p : parameterList->hostParameters)
    {
        if (p->ramp.linearRamp != nullptr)
        {
            ramps.push_back (p->ramp.linearRamp.get());
            // Each ramp counts its publications in rampPublications, so process can tell whether
            // any ramp was published to since its last look.
            p->ramp.linearRamp->countPublicationsIn (&rampPublications);
        }
    }

    bound = true;
}

// The base class keeps the drawn value, and subclasses override this to impose their own rules.
float DSPKernel::randomiseParameterValue (const std::vector<std::optional<float>>&, int, float value)
{
    return value;
}

void DSPKernel::handleMidiMessage (const std::uint8_t*, int, std::int64_t, std::int64_t)
{
}

void DSPKernel::prepare (const ProcessSpec& spec)
{
    numChannels = spec.numChannels;
    sampleRate = (double) (float) spec.sampleRate;
    // Inverse Nyquist is computed again only when the Nyquist frequency changes. For example, a
    // rate of 48000 gives 24000 and 1/24000.
    if (nyquist != (float) (spec.sampleRate * 0.5))
    {
        nyquist = (float) (spec.sampleRate * 0.5);
        inverseNyquist = 1.0f / nyquist;
    }

    rampLengthSamples = spec.rampLengthSamples;
    if (parameterList != nullptr)
        parameterList->rampLength = spec.rampLengthSamples;
    // The subclass hook runs last, so it sees the new rate, channel count and ramp length.
    prepare();
}

void DSPKernel::setParameter (int id, float value, std::uint64_t rampLength)
{
    // Unknown ids and NaN or infinite values are dropped without being recorded, so
    // getParameterValue keeps the last finite value.
    if (parameterList == nullptr || parameterList->getParameter (id) == nullptr || ! std::isfinite (value))
        return;

    auto& slot = pending[(std::size_t) id];
    // lastSetValue changes at once, so getParameterValue reports the new value before the audio
    // thread applies it.
    slot.lastSetValue.store (value, std::memory_order_relaxed);
    slot.value.store (value, std::memory_order_relaxed);
    slot.rampLength.store (rampLength, std::memory_order_relaxed);
    // The value and ramp length are stored before the release store of dirty, so the audio
    // thread's acquire exchange of dirty sees the pair that goes with it.
    slot.dirty.store (true, std::memory_order_release);
    anyPending.store (true, std::memory_order_release);
    // The bump makes publishDestinationFlags work the choices out again.
    settingsCount.fetch_add (1, std::memory_order_release);
}

void DSPKernel::applyPendingParameterChanges()
{
    // Read before the exchange: most calls find nothing, and a plain load costs no locked write.
    if (parameterList == nullptr || ! anyPending.load (std::memory_order_relaxed)
        || ! anyPending.exchange (false, std::memory_order_acquire))
        return;

    // Only host parameters are walked, so only their slots are ever applied.
    for (auto* p : parameterList->hostParameters)
    {
        auto& slot = pending[(std::size_t) p->id];
        // Clearing dirty before reading the value means a setting that lands afterwards marks the
        // slot dirty again and is applied on the next call.
        if (slot.dirty.exchange (false, std::memory_order_acquire))
            applyParameter (*p, slot.value.load (std::memory_order_relaxed),
                            slot.rampLength.load (std::memory_order_relaxed));
    }
}

// Case order matters. A stepped parameter is clamped in scaled units, a choice becomes a table
// entry, a logarithmic Hertz value becomes a clamped note number, and any other value is clamped
// in scaled units. For example, with scale 0.01, limits 0 to 100 and value 150, the result is
// min(1.5, 1.0) = 1.0.
float DSPKernel::engineValueFor (const Parameter& p, float value) noexcept
{
    const float s = p.scale;

    if (p.isStepped())
        return std::max (std::min (value * s, p.maximum * s), p.minimum * s);

    if (! p.choiceValues.empty())
    {
        // The value 2.6 rounds to 3. With a maximum of 4 and a three-entry table, the second clamp
        // makes the index 2.
        const int index = std::clamp ((int) std::round (value), 0, std::max ((int) p.maximum, 0));
        return p.choiceValues[(std::size_t) std::min (index, (int) p.choiceValues.size() - 1)];
    }

    if (p.kind == ParameterKind::Hertz && ! p.hasFlag (ParameterFlag::LinearHertz))
        return std::max (std::min (frequencyToNote (value), frequencyToNote (p.maximum)), frequencyToNote (p.minimum));

    return std::max (std::min (value * s, p.maximum * s), p.minimum * s);
}

// Works in the opposite direction from engineValueFor. A choice gives back its index, and any
// other value is divided by the scale and clamped to the parameter's limits, then normalised
// unless DisplayInUnits is set.
float DSPKernel::displayFormOf (const Parameter& p, float engineValue) noexcept
{
    float v = engineValue;
    if (! p.choiceValues.empty())
        v = p.getChoiceIndex (v, 0.0f);
    else
        v = std::max (std::min (v / p.scale, p.maximum), p.minimum);

    return p.hasFlag (ParameterFlag::DisplayInUnits) ? v : p.toNormalisedValue (v);
}

void DSPKernel::applyParameter (Parameter& p, float value, std::uint64_t rampLength)
{
    const float target = engineValueFor (p, value);
    if (! p.choiceValues.empty())
        p.choiceIndex = std::max (std::min (value, p.maximum), 0.0f);

    // A stepped parameter never ramps. Its value jumps, and the subclass hook receives the
    // unscaled setting.
    if (p.isStepped())
    {
        p.ramp.value = target;
        setDiscreteParameter (p.id, value);
        return;
    }

    if (p.ramp.linearRamp != nullptr)
    {
        // The longer of the prepared and requested lengths is used, so a rampLength of 0 still
        // smooths over rampLengthSamples. The count tells subclasses through rampChangeCount that
        // ramps moved.
        p.ramp.linearRamp->setTarget (target, std::max (rampLengthSamples, rampLength), p.ramp.roundToInteger);
        ++rampChanges;
    }
    else
        p.ramp.value = target;
}

// Gives the setting as applying it would leave it, in the parameter's own units. For example, with
// scale 2, maximum 10 and value 12, the result is min(24, 20) / 2 = 10. A stepped Hertz parameter
// takes the last, linear branch.
float DSPKernel::valueFromLastSet (const Parameter& p, float value) const noexcept
{
    const float s = p.scale;

    if (! p.choiceValues.empty())
        return std::max (std::min (value, p.maximum), 0.0f);

    if (! p.isStepped() && p.kind == ParameterKind::Hertz && ! p.hasFlag (ParameterFlag::LinearHertz))
        return noteToFrequency (std::max (std::min (frequencyToNote (value), frequencyToNote (p.maximum)),
                                          frequencyToNote (p.minimum)));

    return std::max (std::min (value * s, p.maximum * s), p.minimum * s) / s;
}

float DSPKernel::getParameterValue (int id) const noexcept
{
    if (parameterList == nullptr)
        return 0.0f;
    const auto* p = parameterList->getParameter (id);
    if (p == nullptr)
        return 0.0f;
    // Reads the last value set, not the applied one, so a change still waiting in its slot is
    // already reported.
    return valueFromLastSet (*p, pending[(std::size_t) id].lastSetValue.load (std::memory_order_relaxed));
}

void DSPKernel::renderInto (float* const* channels, int numSamples, int startOffset)
{
    outputChannels = channels;
    // Every chunk is processed with subBlockIndex 0. With a maxBlockSize of 128, 300 samples
    // render as 128, 128 and 44 samples at offsets +0, +128 and +256. Zero samples process
    // nothing.
    for (int done = 0; done < numSamples; done += maxBlockSize)
        process (std::min (numSamples - done, maxBlockSize), startOffset + done, 0);
}

void DSPKernel::process (int, int, int subBlockIndex)
{
    // The plain load spares the locked exchange on most blocks, and the exchange makes a request
    // that was set once get served once.
    if (resetPending.load (std::memory_order_relaxed) && resetPending.exchange (false, std::memory_order_acq_rel))
        resetProcessing();

    applyPendingParameterChanges();

    // Parameter changes are applied on every sub-block, but ramps are started only on sub-block 0.
    if (subBlockIndex != 0 || parameterList == nullptr)
        return;
    // Only a publication since the last look can have given a ramp a new target.
    const auto published = rampPublications.load (std::memory_order_acquire);
    // rampsAsked forces the first call to ask every ramp, whatever the counter says.
    if (rampsAsked && published == rampPublicationsSeen)
        return;
    rampsAsked = true;
    rampPublicationsSeen = published;
    for (auto* ramp : ramps)
        if (ramp->startIfChanged (parameterList->rampLength))
            ++rampChanges;
}

std::vector<std::pair<Parameter*, float>> DSPKernel::randomiseParameters()
{
    std::vector<std::pair<Parameter*, float>> result;
    if (parameterList == nullptr)
        return result;

    // resetProcessing runs at the start of the audio thread's next process call.
    requestReset();

    const auto exclusions = parameterList->getRandomiseExclusions();
    // Slots are filled in host-parameter order, so a rule reading another id finds a value only if
    // that parameter was drawn earlier.
    std::vector<std::optional<float>> chosen ((std::size_t) parameterList->size());

    for (auto* p : parameterList->hostParameters)
    {
        if (std::find (exclusions.begin(), exclusions.end(), (std::int64_t) p->id) != exclusions.end())
            continue;

        float value;
        if (p->kind == ParameterKind::OnOff)
        {
            // A draw of 501 to 999 switches the parameter on.
            value = patchRandom.nextInt() % 1000 > 500 ? 1.0f : 0.0f;
        }
        else
        {
            const float r = patchRandom.nextUnit();
            // The draw is uniform in normalised space and goes through the parameter's own curve
            // when it has one. Without a curve it is linear, so r = 0.25 with limits 20 to 100
            // gives 40.
            value = p->fromNormalised != nullptr ? p->fromNormalisedValue (r) : p->minimum + r * (p->maximum - p->minimum);
            if (p->kind == ParameterKind::Integer)
                value = std::round (value);
        }

        value = randomiseParameterValue (chosen, p->id, value);
        // The final value goes into chosen, so later rules see it, and into the result returned to
        // the caller.
        chosen[(std::size_t) p->id] = value;
        result.emplace_back (p, value);
    }

    return result;
}

void DSPKernel::writeDisplayValue (int id, int index, float value) noexcept
{
    if (id < 0 || (std::size_t) id >= parameterDisplayValues.size())
        return;
    auto* buffer = parameterDisplayValues[(std::size_t) id];
    if (buffer == nullptr || index < 0 || index >= displaySizes[(std::size_t) id])
        return;
    // atomic_ref makes the store to the plain float atomic, so the editor's concurrent read never
    // sees a torn value.
    std::atomic_ref<float> (buffer[index]).store (value, std::memory_order_relaxed);
}

void DSPKernel::writeDisplayFlag (int id, bool raised) noexcept
{
    if (id >= 0 && (std::size_t) id < parameterDisplayValues.size())
        displayFlags[(std::size_t) id].store (raised ? 1 : 0, std::memory_order_relaxed);
}

float DSPKernel::readDisplayValue (int id, int index) const noexcept
{
    if (id < 0 || (std::size_t) id >= parameterDisplayValues.size())
        return 0.0f;
    auto* buffer = parameterDisplayValues[(std::size_t) id];
    // A buffer exists only for ids whose descriptor was non-null at bind time, so this descriptor
    // is dereferenced only after the buffer check below passes.
    const auto* descriptor = parameterList->parametersById[(std::size_t) id].get();
    if (buffer == nullptr || index < 0 || index >= descriptor->displaySize)
        return 0.0f;
    // Until the audio thread first publishes (no device yet, or a host that has not started),
    // a display shows what the parameter is set to rather than a zero nobody set.
    if (index == 0 && displayedIndexById[(std::size_t) id] >= 0 && ! displayPublished.load (std::memory_order_acquire))
    {
        const auto& p = *displayedValues[(std::size_t) displayedIndexById[(std::size_t) id]].parameter;
        // Goes through the same two conversions as publishing, so the first published value
        // matches what was shown before it.
        return displayFormOf (p, engineValueFor (p, pending[(std::size_t) id].lastSetValue.load (std::memory_order_relaxed)));
    }
    return std::atomic_ref<float> (buffer[index]).load (std::memory_order_relaxed);
}

bool DSPKernel::readDisplayFlag (int id) const noexcept
{
    if (id < 0 || (std::size_t) id >= parameterDisplayValues.size())
        return false;
    return displayFlags[(std::size_t) id].load (std::memory_order_relaxed) != 0;
}

void DSPKernel::publishDisplayValues (ParameterBufferList& list, bool sharedBuffersMoved)
{
    if (! displayEnabled.load (std::memory_order_relaxed) || parameterList == nullptr)
    {
        // Clearing displayCurrent forces a full pass once display is enabled again.
        displayCurrent = false;
        return;
    }

    if (&list != displayedEntriesFrom)
        findDisplayedEntries (list);

    // A value's source is its shared buffer or the display voice's copy taken in this call: with
    // the shared buffers as they were, only an entry copied now or in the last call (by any voice,
    // so a new display voice is covered too) can show something else.
    const bool onlyCopies = ! sharedBuffersMoved && displayCurrent;
    // The last call's copied values are looked at again because their copies may be gone, so their
    // source falls back to the shared buffer.
    if (onlyCopies)
    {
        for (const auto index : shownAlways)
            publishShown (displayedValues[index], list);
        for (const auto index : shownFromCopies)
            publishShown (displayedValues[index], list);
    }
    else
        for (auto& shown : displayedValues)
            publishShown (shown, list);

    shownFromCopies.clear();
    for (const auto* entry : list.copiesTaken())
    {
        const auto id = (std::size_t) entry->id;
        if (id < displayedIndexById.size() && displayedIndexById[id] >= 0)
        {
            const auto index = (std::size_t) displayedIndexById[id];
            // In a full pass these values were already published above, so only the onlyCopies
            // pass publishes them here.
            if (onlyCopies)
                publishShown (displayedValues[index], list);
            shownFromCopies.push_back (index);
        }
    }
    displayCurrent = true;
    // Loading first means the release store happens only once, at the first publication.
    if (! displayPublished.load (std::memory_order_relaxed))
        displayPublished.store (true, std::memory_order_release);

    publishDestinationFlags();
}

void DSPKernel::publishShown (DisplayedValue& shown, const ParameterBufferList& list) noexcept
{
    const auto* p = shown.parameter;
    const float* buffer = shown.entry != nullptr ? ParameterBufferList::readBuffer (*shown.entry, shown.perVoice ? list.displayVoice : 0)
                                                 : nullptr;
    // A per-voice value reads the display voice's buffer, and any other value reads voice 0.
    // Without a buffer, the ramp's current value is used.
    const float source = buffer != nullptr ? buffer[0] : p->ramp.value;
    // Comparing the raw source skips both conversions when nothing moved.
    if (source == shown.publishedFrom)
        return;
    shown.publishedFrom = source;
    writeDisplayValue (p->id, 0, displayFormOf (*p, source));
}

void DSPKernel::findDisplayedEntries (const ParameterBufferList& list) noexcept
{
    displayedEntriesFrom = &list;
    displayCurrent = false;
    shownAlways.clear();
    for (std::size_t i = 0; i < displayedValues.size(); ++i)
    {
        auto& shown = displayedValues[i];
        const int id = shown.parameter->id;
        shown.entry = list.hasEntry (id) ? list.entries[(std::size_t) id].get() : nullptr;
        // A value with no ramp is read where it is set; an entry without voice copies is written
        // in place by whoever takes it.
        if (shown.entry == nullptr || ! shown.entry->hasVoiceBuffers || shown.parameter->ramp.linearRamp == nullptr)
            shownAlways.push_back (i);
    }
}

void DSPKernel::publishDestinationFlags()
{
    // The choices are read from the values last set: no new setting, no new flag.
    const auto settings = settingsCount.load (std::memory_order_acquire);
    // The first call always runs because destinationsPublished starts false.
    if (destinationsPublished && settings == destinationsSeenAt)
        return;
    destinationsPublished = true;
    destinationsSeenAt = settings;

    bool changed = false;
    for (auto& choice : destinationChoices)
    {
        const auto& entries = choice.parameter->destinations->entries;
        const auto& p = *choice.parameter;
        const float value = valueFromLastSet (p, pending[(std::size_t) p.id].lastSetValue.load (std::memory_order_relaxed));
        // The cast truncates, so 2.7 becomes 2. The clamp keeps the index in range, so 5 with
        // three entries becomes 2.
        const int index = std::clamp ((int) value, 0, (int) entries.size() - 1);
        // flaggedIndex starts at -1, so the first pass always counts as changed.
        changed = changed || index != choice.flaggedIndex;
        choice.flaggedIndex = index;
    }
    if (! changed)
        return;

    // Targets flagged last time fall back to their own flag, so a flag follows the current
    // destination.
    for (std::size_t i = 0; i < destinationFlaggedCount; ++i)
    {
        // Ids that are not displayed values fall back to no flag.
        const int id = destinationFlagged[i];
        const auto shown = std::find_if (displayedValues.begin(), displayedValues.end(),
                                         [id] (const DisplayedValue& d) { return d.parameter->id == id; });
        writeDisplayFlag (id, shown != displayedValues.end() && shown->parameter->hasFlag (ParameterFlag::DisplayFlag));
    }
    destinationFlaggedCount = 0;

    for (const auto& choice : destinationChoices)
    {
        const auto* target = choice.parameter->destinations->entries[(std::size_t) choice.flaggedIndex].parameter;
        if (target != nullptr && target->id >= 0 && (std::size_t) target->id < parameterDisplayValues.size())
        {
            writeDisplayFlag (target->id, true);
            // There is at most one choice per host parameter, so the array never fills up.
            if (destinationFlaggedCount < destinationFlagged.size())
                destinationFlagged[destinationFlaggedCount++] = target->id;
        }
    }
}
