#include "IlvexProcessor.h"

#include "../engine/kernel/FmDSPKernel.h"

IlvexProcessor::IlvexProcessor()
    : InstrumentProcessor (std::make_unique<FmDSPKernel>(),
                           BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    currentPage = 1;
}

juce::AudioProcessorEditor* IlvexProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
