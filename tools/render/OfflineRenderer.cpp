#include "tools/render/OfflineRenderer.h"

#include "presets/PresetParser.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The parameter state with every host parameter at its default: what a preset file's values
    // are laid over, so a preset sets the whole sound and not only the values it names.
    juce::ValueTree defaultStateOf (juce::AudioProcessorValueTreeState& parameters, const ParameterList& list)
    {
        auto state = parameters.copyState();
        for (auto child : state)
            if (const auto* p = list.findHostParameter (child.getProperty ("id").toString().toStdString()))
                child.setProperty ("value", p->clampToRange (p->defaultValue), nullptr);
        return state;
    }

    double toDecibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -std::numeric_limits<double>::infinity();
    }
}

void RenderStats::add (const juce::AudioBuffer<float>& block) noexcept
{
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        const float* samples = block.getReadPointer (c);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float x = samples[i];
            if (! std::isfinite (x))
            {
                allFinite = false;
                continue;
            }
            peak = std::max (peak, std::abs (x));
            sumOfSquares += (double) x * (double) x;
        }
    }
    numFrames += block.getNumSamples();
    numSamples += (std::int64_t) block.getNumSamples() * block.getNumChannels();
}

double RenderStats::peakDecibels() const noexcept
{
    return toDecibels (peak);
}

double RenderStats::rmsDecibels() const noexcept
{
    return numSamples > 0 ? toDecibels (std::sqrt (sumOfSquares / (double) numSamples)) : toDecibels (0.0);
}

// A transport that plays from the start at a fixed tempo in 4/4, as a host's would during an
// export; the renderer moves it on after every block.
class OfflineRenderer::Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setIsPlaying (true);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
        return info;
    }

    double bpm = 120.0;
    double sampleRate = 48000.0;
    std::int64_t samplePosition = 0;
};

OfflineRenderer::OfflineRenderer()
    : processor (std::make_unique<IlvexProcessor>()),
      transport (std::make_unique<Transport>())
{
    processor->setPlayHead (transport.get());
}

OfflineRenderer::~OfflineRenderer()
{
    release();
    processor->setPlayHead (nullptr);
}

juce::String OfflineRenderer::setParameter (const juce::String& identifier, float value)
{
    if (const auto problem = checkParameterSetting (getParameterList(), identifier, value); problem.isNotEmpty())
        return problem;

    auto* parameter = processor->parameters.getParameter (identifier);
    if (parameter == nullptr)
        return "the processor has no host parameter \"" + identifier + "\"";

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return {};
}

juce::String OfflineRenderer::loadPreset (const juce::File& file)
{
    const auto document = PresetParser::readDocument (file);
    if (document == nullptr)
        return "cannot read the preset file " + file.getFullPathName();

    auto& parser = *processor->getPresetManager()->parser;
    processor->loadState (parser.parsePreset (defaultStateOf (processor->parameters, getParameterList()),
                                              document.get(), &getParameterList()));
    return {};
}

bool OfflineRenderer::prepare (double newSampleRate, int newBlockSize, int newNumChannels, std::uint32_t seed)
{
    release();

    sampleRate = newSampleRate;
    blockSize = std::max (1, newBlockSize);
    numChannels = newNumChannels;

    auto layout = processor->getBusesLayout();
    if (layout.outputBuses.isEmpty())
        return false;
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    if (! processor->setBusesLayout (layout))
        return false;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);

    transport->sampleRate = sampleRate;
    transport->samplePosition = 0;

    processor->setNonRealtime (true);
    processor->prepareToPlay (sampleRate, blockSize);
    prepared = true;
    // prepareToPlay seeds from the clock; the settle pass below draws already (a random LFO
    // keeps what it drew), so the seed goes in before it for renders to repeat.
    processor->getKernel().getRandom().setSeed (seed);

    // Parameters set before playback reach the engine as 20 ms ramps from their old values. In
    // a host the instrument has been running long before anything plays, so let the ramps
    // settle unheard, then start the transport and the random source from scratch.
    juce::AudioBuffer<float> silence (numChannels, blockSize);
    juce::MidiBuffer noEvents;
    for (int settled = 0; settled < (int) std::ceil (sampleRate * settleSeconds); settled += blockSize)
        processBlock (silence, noEvents);

    transport->samplePosition = 0;
    processor->getKernel().getRandom().setSeed (seed);
    return true;
}

void OfflineRenderer::setTempo (double bpm) noexcept
{
    transport->bpm = bpm;
}

void OfflineRenderer::processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi)
{
    jassert (prepared && block.getNumSamples() <= blockSize);
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->processBlock (block, midi);
    }
    transport->samplePosition += block.getNumSamples();
}

RenderStats OfflineRenderer::render (const MidiSource& source, double tailSeconds, const BlockSink& sink)
{
    setTempo (source.bpm);

    const auto& events = source.events;
    const double endTime = events.getNumEvents() > 0 ? std::max (0.0, events.getEndTime()) : 0.0;
    // At least one sample past the last event, so events at the very end are still delivered.
    const auto total = std::max ((std::int64_t) std::ceil ((endTime + std::max (0.0, tailSeconds)) * sampleRate),
                                 (std::int64_t) std::floor (endTime * sampleRate) + 1);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;
    RenderStats stats;
    int next = 0;

    for (std::int64_t start = 0; start < total; start += blockSize)
    {
        const int length = (int) std::min<std::int64_t> (blockSize, total - start);
        block.setSize (numChannels, length, false, false, true);

        midi.clear();
        for (; next < events.getNumEvents(); ++next)
        {
            const auto& message = events.getEventPointer (next)->message;
            const auto position = std::max<std::int64_t> (0, std::llround (message.getTimeStamp() * sampleRate));
            if (position >= start + length)
                break;
            midi.addEvent (message, (int) std::max<std::int64_t> (0, position - start));
        }

        processBlock (block, midi);
        stats.add (block);
        if (sink)
            sink (block);
    }
    return stats;
}

void OfflineRenderer::release()
{
    if (prepared)
        processor->releaseResources();
    prepared = false;
}
