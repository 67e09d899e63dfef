#pragma once

#include "engine/core/EngineLimits.h"
#include "engine/core/HostTransport.h"
#include "engine/core/ParameterBufferList.h"
#include "engine/core/RandomSource.h"
#include "engine/kernel/PerVoiceParameters.h"

#include "engine/parameters/ParameterList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The host-independent root of the audio engine: it owns the parameter list, turns parameter
// changes into ramps rendered per sample, draws random patches and publishes values for display.
//
// Threads: setParameter may be called from any thread. It only records the value; the audio
// thread applies every recorded change at the start of its next process call, so ramps and
// the discrete-parameter hooks only ever run on the audio thread.
class DSPKernel
{
public:
    static constexpr int maxBlockSize = EngineLimits::maxBlockSize;

    // What the host gives the engine before it plays.
    struct ProcessSpec
    {
        double sampleRate = 44100.0;
        int numChannels = 2;
        std::uint64_t rampLengthSamples = 0; // parameter smoothing, in samples
    };

    DSPKernel();
    virtual ~DSPKernel();

    DSPKernel (const DSPKernel&) = delete;
    DSPKernel& operator= (const DSPKernel&) = delete;

    // Once only; takes ownership.
    void bindParameterList (std::unique_ptr<ParameterList> list);

    virtual void resetProcessing() = 0;
    // `chosen` holds, by id, the values this patch has drawn so far (empty before they are drawn).
    virtual float randomiseParameterValue (const std::vector<std::optional<float>>& chosen, int id, float value);
    virtual std::string modulationDestinationName (const std::string& name) const { return name; }
    // Stores the sample rate (rounded to float precision), its Nyquist frequency, the channel
    // count and the ramp length, then calls prepare().
    void prepare (const ProcessSpec& spec);
    virtual void prepare() {}
    virtual void reset() {}
    // The base step: serves a pending reset and recorded parameter changes, and starts
    // published ramps on the first sub-block. Overrides call it first.
    virtual void process (int numSamples, int startOffset, int subBlockIndex);
    // Audio thread: renders numSamples samples of a host block into `channels` (the block's
    // channel pointers, written from startOffset on), in render calls of at most maxBlockSize.
    void renderInto (float* const* channels, int numSamples, int startOffset);
    virtual void handleMidiMessage (const std::uint8_t* data, int size, std::int64_t timeStamp, std::int64_t samplePosition);
    virtual void setDiscreteParameter (int id, float value) = 0;
    virtual int getLatencySamples() const { return 0; }

    // Any thread. Values are in the parameter's own units.
    void setParameter (int id, float value, std::uint64_t rampLength);
    // Current value in the parameter's own unit, including changes not yet applied.
    float getParameterValue (int id) const noexcept;

    // Message thread: a new random patch; asks for a reset at the next block.
    std::vector<std::pair<Parameter*, float>> randomiseParameters();

    // Audio thread, end of a render call. Writes only the values and flags that changed.
    // Without `sharedBuffersMoved` the caller promises that no shared buffer was rendered or
    // published since the last call, so only values whose voice copies were taken in this call
    // or the last one are looked at.
    void publishDisplayValues (ParameterBufferList& list, bool sharedBuffersMoved = true);

    // Audio thread: applies every recorded parameter change now.
    void applyPendingParameterChanges();

    void requestReset() noexcept { resetPending.store (true, std::memory_order_release); }

    // Display values, read by the editor without a lock. Before the first publication a
    // displayed parameter reads as the value it is set to.
    float readDisplayValue (int id, int index = 0) const noexcept;
    bool readDisplayFlag (int id) const noexcept;

    const ParameterList* getParameterList() const noexcept { return parameterList.get(); }
    ParameterList* getParameterList() noexcept { return parameterList.get(); }
    // The engine's random source (LFO random waves, sequencer, arpeggiator): audio thread only.
    RandomSource& getRandom() noexcept { return random; }
    // The random source of randomiseParameters, which runs on the message thread.
    RandomSource& getPatchRandom() noexcept { return patchRandom; }

    HostTransport transport;
    float* const* outputChannels = nullptr;
    float inverseNyquist = 0.0f;
    float nyquist = 0.0f;
    std::uint64_t rampLengthSamples = 0;
    double sampleRate = 44100.0;
    int numChannels = 2;
    std::vector<float*> parameterDisplayValues;
    std::atomic<bool> displayEnabled { true };
    bool defaultsApplied = false;

protected:
    void writeDisplayValue (int id, int index, float value) noexcept;
    void writeDisplayFlag (int id, bool raised) noexcept;

    // Counts the targets given to parameter ramps (set or started) on the audio thread: while it
    // stands still, ramps that came to rest stay at rest.
    std::uint64_t rampChangeCount() const noexcept { return rampChanges; }

    std::unique_ptr<ParameterList> parameterList;
    bool bound = false;
    std::atomic<bool> resetPending { false };
    RandomSource random;
    RandomSource patchRandom { 2 };

private:
    struct PendingChange
    {
        std::atomic<float> value { 0.0f };
        std::atomic<std::uint64_t> rampLength { 0 };
        std::atomic<bool> dirty { false };
        std::atomic<float> lastSetValue { 0.0f };
        std::atomic<bool> everSet { false };
    };

    // A value in the parameter's own units as the engine's ramps and blocks take it.
    static float engineValueFor (const Parameter& p, float value) noexcept;
    // An engine value as displays read it: a choice's index, else the value in units or
    // normalised, as the parameter's flags say.
    static float displayFormOf (const Parameter& p, float engineValue) noexcept;
    void applyParameter (Parameter& p, float value, std::uint64_t rampLength);
    float valueFromLastSet (const Parameter& p, float value) const noexcept;

    std::unique_ptr<PendingChange[]> pending;
    std::atomic<bool> anyPending { false };
    std::uint64_t rampChanges = 0;
    // Counts setParameter calls, so the destination flags are worked out only after one.
    std::atomic<std::uint32_t> settingsCount { 0 };
    std::uint32_t destinationsSeenAt = 0;
    bool destinationsPublished = false;
    std::vector<std::unique_ptr<float[]>> displayStorage;
    // Each parameter's display size, beside its values (0 where it has none).
    std::vector<int> displaySizes;
    std::unique_ptr<std::atomic<std::uint8_t>[]> displayFlags;
    // A value shown for display: its parameter, found once, and the source value it was last
    // published from (NaN before the first publication).
    struct DisplayedValue
    {
        Parameter* parameter = nullptr;
        bool perVoice = false;
        float publishedFrom = 0.0f;
        // Its buffer entry in the list last published from; null when it has none.
        const ParameterBuffers* entry = nullptr;
    };

    // A parameter choosing a modulation destination, and the destination it flagged last time
    // (-1 before the first publication).
    struct DestinationChoice
    {
        Parameter* parameter = nullptr;
        int flaggedIndex = -1;
    };

    void publishDestinationFlags();
    // Publishes one displayed value if its source moved since it was last published.
    void publishShown (DisplayedValue& shown, const ParameterBufferList& list) noexcept;
    // Finds each displayed value's entry once per list (entries stay where they are once every
    // buffer has been added), so a render call does not look them up again.
    void findDisplayedEntries (const ParameterBufferList& list) noexcept;

    // Every host parameter's ramp, found once: a render call asks them all for a new target
    // when any was published to since the last time (or on the first call).
    std::vector<LinearRamp*> ramps;
    std::atomic<std::uint32_t> rampPublications { 0 };
    std::uint32_t rampPublicationsSeen = 0;
    bool rampsAsked = false;
    std::vector<DisplayedValue> displayedValues;
    const ParameterBufferList* displayedEntriesFrom = nullptr;
    // Per parameter id, its index in displayedValues (-1 when not shown).
    std::vector<int> displayedIndexById;
    // Displayed values whose voice copies were taken in the last call published: their source
    // falls back to the shared buffer when no copy is taken in this one. Reserved for all.
    std::vector<std::size_t> shownFromCopies;
    // Displayed values that move without a ramp or voice copy, looked at in every call.
    std::vector<std::size_t> shownAlways;
    // Every displayed value was published in the last call.
    bool displayCurrent = false;
    // Every displayed value has been published at least once; before that the readers get the
    // values the parameters are set to.
    std::atomic<bool> displayPublished { false };
    std::vector<DestinationChoice> destinationChoices;
    std::vector<int> destinationFlagged;   // ids flagged as modulation targets last time
    std::size_t destinationFlaggedCount = 0;
};
