/*
 * Binds a DSPKernel to a JUCE AudioProcessor. Each of the kernel's host parameters becomes a
 * parameter in an AudioProcessorValueTreeState, and changes reach the kernel through
 * parameterChanged, looked up by name in idsByIdentifier. processBlock stamps the block's time,
 * calls beforeBlock, copies the host transport and splits the buffer into sub-blocks at note
 * events and at multiples of maxSubBlockSize. MIDI goes through processMidi and audio through
 * processAudio, both overridable. State chunks pass through readStateXml and sanitisedState before
 * they replace the parameter state. A 16 ms timer runs timerWork only between openTimerWork and
 * closeTimerWork.
 */
#include "plugin/PluginProcessor.h"

#include "engine/vector/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float normalisedStep = 0.001f;

    float snapNormalised (float n)
    {
        // Rounds to the nearest 0.001: 0.12345 becomes 0.123.
        return std::round (n / normalisedStep) * normalisedStep;
    }

    // The text and range lambdas capture p by reference, so each descriptor must outlive the host
    // parameter built from it. The parameter's name also serves as its identifier, with version
    // hint 1.
    std::unique_ptr<juce::RangedAudioParameter> makeHostParameter (const Parameter& p)
    {
        const juce::ParameterID id { juce::String (p.name), 1 };
        const juce::String name (p.name);
        // Some declared defaults lie outside their range; the host must never see those.
        const float defaultValue = p.clampToRange (p.defaultValue);

        if (p.kind == ParameterKind::Integer)
        {
            auto text = [&p] (int value, int) -> juce::String
            {
                if (p.indexText != nullptr)
                    return p.indexText (value);
                return p.getText ((float) value);
            };
            // The default is rounded before the cast (2.6 gives 3), while the bounds are only
            // truncated.
            return std::make_unique<juce::AudioParameterInt> (id, name, (int) p.minimum, (int) p.maximum,
                                                              (int) std::round (defaultValue),
                                                              juce::AudioParameterIntAttributes().withStringFromValueFunction (text));
        }

        // Any clamped default other than 0 means on.
        if (p.kind == ParameterKind::OnOff)
            return std::make_unique<juce::AudioParameterBool> (id, name, defaultValue != 0.0f);

        juce::NormalisableRange<float> range (p.minimum, p.maximum);
        // The custom mappings are used only when both exist; otherwise the range is linear.
        // Snapping sits on the normalised side of each mapping, so a host position of 0.5004 is
        // read as 0.5 before fromNormalisedValue.
        if (p.fromNormalised != nullptr && p.toNormalised != nullptr)
        {
            range = juce::NormalisableRange<float> (
                p.minimum, p.maximum,
                [&p] (float, float, float n) { return p.fromNormalisedValue (snapNormalised (n)); },
                [&p] (float, float, float v) { return snapNormalised (p.toNormalisedValue (v)); });
        }

        auto text = [&p] (float value, int) -> juce::String { return p.getText (value); };
        return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue,
                                                            juce::AudioParameterFloatAttributes().withStringFromValueFunction (text));
    }
}

PluginProcessor::PluginProcessor (std::unique_ptr<DSPKernel> kernelToUse, const BusesProperties& buses,
                                  std::string productIdentifierToUse)
    : juce::AudioProcessor (buses),
      kernel (std::move (kernelToUse)),
      parameters (*this, &undoManager, "Parameters", createParameterLayout()),
      productIdentifier (std::move (productIdentifierToUse))
{
    // Stored in tenths of a millisecond, so each instance's block ticks start near zero.
    constructionTicks = juce::Time::getMillisecondCounterHiRes() * 10.0;

    for (auto* p : kernel->getParameterList()->hostParameters)
    {
        const juce::String identifier (p->name);
        // A name seen twice keeps its first id and gets only one listener.
        if (idsByIdentifier.emplace (identifier, p->id).second)
            parameters.addParameterListener (identifier, this);
        // Every host parameter, including a duplicate, starts the kernel at its declared default.
        kernel->setParameter (p->id, p->defaultValue, kernel->rampLengthSamples);
    }
}

PluginProcessor::~PluginProcessor()
{
    // Timer work is closed before the listeners are removed, so timerWork cannot run during
    // teardown.
    closeTimerWork();
    // When destruction happens off the message thread, offThreadDestructionLock is engaged for the
    // rest of the destructor.
    if (const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager != nullptr && ! messageManager->isThisTheMessageThread())
        offThreadDestructionLock.emplace();
    for (const auto& entry : idsByIdentifier)
        parameters.removeParameterListener (entry.first, this);
}

// This runs while parameters is being constructed, so it relies on kernel having been initialised
// already.
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto* p : kernel->getParameterList()->hostParameters)
        layout.add (makeHostParameter (*p));
    return layout;
}

std::uint64_t PluginProcessor::rampLengthFor (double sampleRate) noexcept
{
    // The result is 20 ms of samples, rounded down. Because 0.02f is slightly below 0.02, 48 000
    // Hz gives 959 and 44 100 Hz gives 881.
    return (std::uint64_t) std::floor (sampleRate * (double) 0.02f);
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    // Only the main output is checked, and it must be mono or stereo.
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

void PluginProcessor::openTimerWork()
{
    {
        // timerWorkOpen is guarded by timerWorkLock, which timerCallback holds for the whole of
        // timerWork.
        const std::scoped_lock lock (timerWorkLock);
        timerWorkOpen = true;
    }
    startTimer (16);
}

void PluginProcessor::closeTimerWork()
{
    // The timer is stopped first; taking the lock then waits for any timerWork already running, so
    // none runs once this returns.
    stopTimer();
    const std::scoped_lock lock (timerWorkLock);
    timerWorkOpen = false;
}

void PluginProcessor::timerCallback()
{
    const std::scoped_lock lock (timerWorkLock);
    if (timerWorkOpen)
        timerWork();
}

void PluginProcessor::prepareToPlay (double sampleRate, int)
{
    // Channel count of the first output bus, or 0 without one; it is capped at 2 before it reaches
    // the kernel.
    const int channels = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;

    VectorKit::init();
    // Both generators are seeded from the current wall-clock second. The patch seed is XORed with
    // a constant, so the two seeds differ.
    const auto seconds = (std::uint32_t) (juce::Time::currentTimeMillis() / 1000);
    kernel->getRandom().setSeed (seconds);
    kernel->getPatchRandom().setSeed (seconds ^ 0x5bd1e995u);

    kernel->prepare ({ sampleRate, std::min (channels, 2), rampLengthFor (sampleRate) });
}

void PluginProcessor::copyTransport()
{
    auto* hostPlayHead = getPlayHead();
    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();
    if (! position.hasValue())
        return;

    auto& t = kernel->transport;
    // Each field is copied only when the host supplies it (and, for tempo and position, only when
    // finite); a missing field keeps the previous block's value. isPlaying is always copied.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
        t.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        t.ppqPosition = *ppq;
    if (const auto signature = position->getTimeSignature(); signature.hasValue())
    {
        t.timeSigDenominator = signature->denominator;
        t.timeSigNumerator = signature->numerator;
    }
    t.isPlaying = position->getIsPlaying();
    if (const auto samples = position->getTimeInSamples(); samples.hasValue())
        t.timeInSamples = (double) *samples;
    if (const auto loop = position->getLoopPoints(); loop.hasValue())
    {
        t.loopStartPpq = loop->ppqStart;
        t.loopEndPpq = loop->ppqEnd;
    }
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    blockStartMs = juce::Time::getMillisecondCounterHiRes();
    // Ticks count from construction, but never fall below the previous block's ticks plus its
    // sample count. Example: if the previous blockTicks was 1 000 and its block had 512 samples,
    // this one gets at least 1 512, even if the clock stalls.
    blockTicks = std::max (blockStartMs * 10.0 - constructionTicks, nextBlockTicks);
    nextBlockTicks = blockTicks + buffer.getNumSamples();
    // beforeBlock runs before the transport is copied and before any host MIDI of the block.
    beforeBlock();
    copyTransport();

    const int latency = kernel->getLatencySamples();
    // Latency is reported to the host only when the kernel's value has changed.
    if (latency != getLatencySamples())
        setLatencySamples (latency);

    const int numSamples = buffer.getNumSamples();
    int subBlockStart = 0;

    // Events of a sub-block reach the kernel before its audio is rendered; every note event
    // at a new position closes the current sub-block and opens the next. Any other event takes
    // effect from the start of the engine block it falls in (maxSubBlockSize samples counted
    // from the host block's start), as with host blocks of that size: a long host block sounds
    // exactly like those.
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // Positions outside the block are clamped: 600 in a 512-sample block becomes 511, and an
        // empty block clamps to 0.
        const int position = std::clamp (metadata.samplePosition, 0, std::max (numSamples - 1, 0));
        const bool isNote = message.isNoteOn (true) || message.isNoteOff (true);
        // When the rounded-down point lies before audio already rendered (an earlier note cut
        // further on), nothing is rendered, and the event takes effect from that earlier cut.
        const int renderUpTo = isNote ? position : position - position % maxSubBlockSize;

        if (renderUpTo > subBlockStart)
        {
            renderSubBlock (buffer, subBlockStart, renderUpTo);
            subBlockStart = renderUpTo;
        }

        processMidi (message, position);
    }

    // The rest of the block is rendered after the last event, including when there were no events.
    renderSubBlock (buffer, subBlockStart, numSamples);

    // Incoming MIDI is cleared, so only fillMidiOutput's messages go back to the host.
    midi.clear();
    fillMidiOutput (midi);
}

void PluginProcessor::renderSubBlock (juce::AudioBuffer<float>& buffer, int start, int end)
{
    // Cut at every multiple of maxSubBlockSize from the host block's start.
    while (start < end)
    {
        // Cuts at the next multiple counted from the host block's start, not from start, so engine
        // block edges stay fixed whatever events cut in between.
        const int next = std::min (end, (start / maxSubBlockSize + 1) * maxSubBlockSize);
        processAudio (buffer, next - start, start);
        start = next;
    }
}

std::int64_t PluginProcessor::timeStampFor (int samplePosition) const noexcept
{
    // The sum of block ticks and sample offset is truncated to an integer.
    return (std::int64_t) (samplePosition + blockTicks);
}

void PluginProcessor::processMidi (const juce::MidiMessage& message, int samplePosition)
{
    kernel->handleMidiMessage (message.getRawData(), message.getRawDataSize(), timeStampFor (samplePosition), samplePosition);
}

void PluginProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Names without an entry, such as a second parameter sharing a name, are ignored.
    const auto found = idsByIdentifier.find (parameterID);
    if (found == idsByIdentifier.end())
        return;

    kernel->setParameter (found->second, newValue, kernel->rampLengthSamples);
    // afterParameterChanged runs only after the kernel has the new value.
    afterParameterChanged (found->second);
}

float PluginProcessor::getParameterValue (int id)
{
    const auto* descriptor = kernel->getParameterList()->getDescriptor (id);
    if (descriptor == nullptr)
        return 0.0f;
    // Returns the value in the parameter's own unit, or 0 for an unknown id or name.
    if (auto* raw = parameters.getRawParameterValue (juce::String (descriptor->name)))
        return raw->load();
    return 0.0f;
}

bool PluginProcessor::isParameterNamed (const juce::String& identifier, int id) const
{
    const auto* descriptor = kernel->getParameterList()->getDescriptor (id);
    return descriptor != nullptr && identifier == juce::String (descriptor->name);
}

void PluginProcessor::randomiseParameters()
{
    // One undo transaction holds the whole randomisation.
    undoManager.beginNewTransaction();
    for (const auto& [descriptor, value] : kernel->randomiseParameters())
    {
        auto* parameter = parameters.getParameter (juce::String (descriptor->name));
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        const float current = range.convertFrom0to1 (parameter->getValue());
        // Parameters already at the new value are skipped, so the host is not notified for them.
        if (juce::approximatelyEqual (current, value))
            continue;
        // The value is snapped to a legal one before normalising, so integer and switch parameters
        // land exactly on a step.
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> PluginProcessor::readStateXml (const void* data, int sizeInBytes) const
{
    // A chunk of 8 bytes or fewer cannot hold more than copyXmlToBinary's header, so it is refused
    // before parsing.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    auto xml = getXmlFromBinary (data, sizeInBytes);
    // A chunk whose root tag differs from the parameter state's type is refused.
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return nullptr;
    return xml;
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr)
        return;
    // The reset is requested before any value changes.
    kernel->requestReset();
    replaceParameterState (sanitisedState (juce::ValueTree::fromXml (*xml)));
}

void PluginProcessor::replaceParameterState (const juce::ValueTree& state)
{
    parameters.replaceState (state);

    // The parameter state skips a parameter whose value in its own unit did not change, but a
    // switch or an integer keeps the raw normalised value a host gave it (0.447 on a switch is
    // legal): set those to the exact value of the state, which the kernel already has.
    for (const auto& entry : idsByIdentifier)
    {
        auto* parameter = parameters.getParameter (entry.first);
        auto* value = parameters.getRawParameterValue (entry.first);
        if (parameter == nullptr || value == nullptr)
            continue;
        // Example: a switch whose raw normalised value is 0.447 and whose state value is 0 is set
        // back to exactly 0.
        const float normalised = parameter->convertTo0to1 (value->load());
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    }
}

juce::ValueTree PluginProcessor::sanitisedState (const juce::ValueTree& restored) const
{
    // A state chunk is outside input: keep one entry per known parameter, with a finite value
    // inside its range, and give every parameter it lacks its default.
    juce::ValueTree clean (restored.getType());
    // Root properties, such as a preset name stored there, are kept as they came.
    clean.copyPropertiesFrom (restored, nullptr);

    // Entries keep the order the parameter state gives them, so a restored state saves the
    // same bytes it was restored from.
    for (const auto& current : parameters.state)
    {
        // Walking the current state's children keeps their order, and children of the restored
        // tree with unknown ids are left out.
        const auto identifier = current.getProperty ("id").toString();
        const auto found = idsByIdentifier.find (identifier);
        if (found == idsByIdentifier.end())
            continue;

        const auto* p = kernel->getParameterList()->getParameter (found->second);
        // Values stay in double precision, as the state keeps them, so a restored state
        // saves the same text it was restored from.
        double value = (double) p->clampToRange (p->defaultValue);

        // If several restored children share the id, the first one is used.
        const auto child = restored.getChildWithProperty ("id", identifier);
        if (child.isValid())
        {
            const auto text = child.getProperty ("value").toString().trim();
            const double parsed = text.getDoubleValue();
            // The character check refuses text that would be read only in part, such as "1.5abc",
            // as well as words such as "inf". Accepted numbers are clamped: 7.5 in a range of 0 to
            // 5 gives 5.
            if (text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && std::isfinite (parsed))
                value = std::clamp (parsed, (double) p->minimum, (double) p->maximum);
        }

        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", identifier, nullptr);
        // The value is set as a double, so the XML keeps its full precision.
        entry.setProperty ("value", value, nullptr);
        clean.appendChild (entry, nullptr);
    }
    return clean;
}
