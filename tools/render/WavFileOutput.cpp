/*
 * Writes rendered blocks to a WAV file through a temporary file beside the target. The open call
 * creates the file and its writer, write appends blocks and remembers any failure, and finish
 * closes the writer and moves the temporary file over the target only when no write failed.
 */
#include "tools/render/WavFileOutput.h"

WavFileOutput::~WavFileOutput()
{
    // An unfinished file never replaces the target; the temporary file deletes itself.
    writer.reset();
}

juce::String WavFileOutput::open (const juce::File& target, double sampleRate, int numChannels, bool floatSamples)
{
    // The old writer goes before the temporary file is replaced, since it still holds a stream
    // onto that file.
    writer.reset();
    failed = false;

    if (! target.getParentDirectory().isDirectory())
        return "no folder for " + target.getFullPathName();

    temporary = std::make_unique<juce::TemporaryFile> (target);
    auto stream = temporary->getFile().createOutputStream();
    if (stream == nullptr)
        return "cannot write " + temporary->getFile().getFullPathName();

    juce::WavAudioFormat wav;
    const auto layout = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, layout, floatSamples ? 32 : 24, {}, 0));
    if (writer == nullptr)
        return "cannot write a WAV file of " + juce::String (numChannels) + " channels at " + juce::String (sampleRate) + " Hz";

    stream.release(); // the writer owns it now
    return {};
}

void WavFileOutput::write (const juce::AudioBuffer<float>& block)
{
    // Writes made while no writer exists are dropped, and a failed write does not stop later ones
    // but makes finish refuse the file.
    if (writer != nullptr && ! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()))
        failed = true;
}

juce::String WavFileOutput::finish()
{
    if (writer == nullptr)
        return "the WAV file was never opened";

    const auto target = temporary->getTargetFile();
    writer.reset(); // flushes the stream and completes the header
    // If a write failed, the temporary file is left in place, and the target keeps its earlier
    // contents.
    if (failed || ! temporary->overwriteTargetFileWithTemporary())
        return "cannot write " + target.getFullPathName();
    return {};
}
