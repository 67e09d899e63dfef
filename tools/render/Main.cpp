/*
 * Runs one offline render from the command line. It parses the arguments, gathers the MIDI to
 * play, applies the preset and parameter settings, and prepares the renderer. It then streams each
 * rendered block into a WAV file and prints the length and levels. Any step that fails prints its
 * message to standard error and the program exits with 1.
 */
#include "tools/render/CommandLine.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/WavFileOutput.h"

#include <cmath>
#include <iostream>

namespace
{
    int fail (const juce::String& message)
    {
        std::cerr << "ilvex-render: " << message << "\n";
        return 1;
    }

    // Levels that are not finite print as "-inf dBFS" instead of a number.
    juce::String decibelText (double decibels)
    {
        return std::isfinite (decibels) ? juce::String (decibels, 1) + " dBFS" : juce::String ("-inf dBFS");
    }

    int run (const juce::StringArray& arguments)
    {
        // Created before parsing, because the parser checks --set identifiers and values against
        // this renderer's parameter list.
        OfflineRenderer renderer;
        const auto commandLine = parseCommandLine (arguments, renderer.getParameterList());
        // Help wins over any error, so --help followed by a bad option still prints the usage and
        // exits with 0.
        if (commandLine.helpRequested)
        {
            std::cout << commandLineUsage();
            return 0;
        }
        if (commandLine.error.isNotEmpty())
            return fail (commandLine.error + "\n(ilvex-render --help lists the options)");

        const auto& settings = commandLine.settings;

        MidiSource source;
        if (settings.midiFile != juce::File())
        {
            if (const auto problem = readMidiFile (settings.midiFile, source); problem.isNotEmpty())
                return fail (problem);
        }
        else
        {
            source = makePhrase (settings.phrase);
        }

        // The preset is applied before the --set values, so those values override the preset's.
        if (settings.presetFile != juce::File())
            if (const auto problem = renderer.loadPreset (settings.presetFile); problem.isNotEmpty())
                return fail (problem);

        for (const auto& setting : settings.parameterSettings)
            if (const auto problem = renderer.setParameter (setting.identifier, setting.value); problem.isNotEmpty())
                return fail (problem);

        // Parameters are set before prepare, and the WAV file is opened only after prepare has
        // accepted the channel count.
        if (! renderer.prepare (settings.sampleRate, settings.blockSize, settings.numChannels, settings.seed))
            return fail ("the processor refuses " + juce::String (settings.numChannels) + " output channels");

        WavFileOutput output;
        if (const auto problem = output.open (settings.outputFile, settings.sampleRate, settings.numChannels,
                                              settings.floatSamples);
            problem.isNotEmpty())
            return fail (problem);

        const auto stats = renderer.render (source, settings.tailSeconds,
                                            [&output] (const juce::AudioBuffer<float>& block) { output.write (block); });
        // The renderer is released before the WAV file is finished. A failure while finishing
        // still exits with 1 after the whole render.
        renderer.release();

        if (const auto problem = output.finish(); problem.isNotEmpty())
            return fail (problem);

        std::cout << "wrote " << settings.outputFile.getFullPathName() << ": "
                  << juce::String (stats.seconds (settings.sampleRate), 3) << " s, " << settings.numChannels
                  << (settings.numChannels == 1 ? " channel, " : " channels, ") << settings.sampleRate << " Hz, "
                  << (settings.floatSamples ? "32-bit float" : "24-bit") << "\n"
                  << "peak " << decibelText (stats.peakDecibels()) << ", RMS " << decibelText (stats.rmsDecibels())
                  << ", every sample finite: " << (stats.allFinite ? "yes" : "no") << "\n";
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray arguments;
    // Starts at 1 because parseCommandLine expects the arguments without the program name.
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return run (arguments);
}
