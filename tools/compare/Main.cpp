#include "resources/IlvexResources.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/WavFileOutput.h"

#include <cmath>
#include <iostream>
#include <optional>

// Renders every factory preset with the standard phrase, or compares two such sets of renders,
// so that a change to the engine can be checked against the sound of the code before it:
//   ilvex-compare-presets render FOLDER
//   ilvex-compare-presets compare BEFORE AFTER [TOLERANCE_DB] [--level LEVEL_DB]
// compare prints, per preset, the level of the difference signal relative to the level of the
// earlier render (dB; -inf when they are identical) and fails when one lies above the tolerance
// (default -60 dB). Operators in strong feedback are chaotic: any change of rounding sends their
// noise another way within milliseconds, so their waveforms cannot match. With --level, a preset
// above the tolerance still passes when its level in every 100 ms window stays within LEVEL_DB of
// the earlier render's; such presets are listed with that figure, for a person to listen to.
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr double tailSeconds = 2.0;
    constexpr double defaultToleranceDecibels = -60.0;
    const juce::String extension = "." + juce::String (IlvexResources::presetExtension);

    int fail (const juce::String& message)
    {
        std::cerr << "ilvex-compare-presets: " << message << "\n";
        return 2;
    }

    // A preset's archive path made into a file name: "Presets/Pack/Name.ilvps" -> "Pack - Name.wav".
    juce::String renderName (const juce::String& archivePath)
    {
        return archivePath.fromFirstOccurrenceOf ("/", false, false).replace ("/", " - ").dropLastCharacters (extension.length())
             + ".wav";
    }

    int renderAll (const juce::File& folder)
    {
        if (! folder.createDirectory())
            return fail ("cannot create " + folder.getFullPathName());

        juce::MemoryInputStream stream (IlvexResources::factoryArchiveData(), IlvexResources::factoryArchiveSize(), false);
        juce::ZipFile zip (stream);
        const juce::TemporaryFile presetFile (extension);
        int rendered = 0;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto name = zip.getEntry (i)->filename;
            if (! name.endsWith (extension))
                continue;

            const std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i));
            if (entry == nullptr || ! presetFile.getFile().replaceWithText (entry->readEntireStreamAsString()))
                return fail ("cannot extract " + name);

            OfflineRenderer renderer;
            if (const auto problem = renderer.loadPreset (presetFile.getFile()); problem.isNotEmpty())
                return fail (name + ": " + problem);
            if (! renderer.prepare (sampleRate, blockSize, 2, 1))
                return fail ("the processor refuses stereo");

            WavFileOutput output;
            if (const auto problem = output.open (folder.getChildFile (renderName (name)), sampleRate, 2, true); problem.isNotEmpty())
                return fail (problem);
            renderer.render (makePhrase (Phrase::standard), tailSeconds, [&] (const juce::AudioBuffer<float>& block) { output.write (block); });
            if (const auto problem = output.finish(); problem.isNotEmpty())
                return fail (problem);
            ++rendered;
        }
        std::cout << rendered << " presets rendered into " << folder.getFullPathName() << "\n";
        return 0;
    }

    bool readWav (const juce::File& file, juce::AudioBuffer<float>& samples)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
        if (reader == nullptr)
            return false;
        samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        return reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true);
    }

    // Level of (after - before) relative to the level of before, in dB.
    double differenceDecibels (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)
    {
        double signal = 0.0, difference = 0.0;
        for (int c = 0; c < before.getNumChannels(); ++c)
        {
            for (int i = 0; i < before.getNumSamples(); ++i)
            {
                const double a = before.getSample (c, i);
                const double d = (double) after.getSample (c, i) - a;
                signal += a * a;
                difference += d * d;
            }
        }
        if (difference == 0.0)
            return -std::numeric_limits<double>::infinity();
        return 10.0 * std::log10 (difference / std::max (signal, 1.0e-30));
    }

    // The largest change of level, in dB, over the 100 ms windows in which both renders sound.
    double worstWindowLevelChange (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after)
    {
        const int window = (int) (0.1 * sampleRate);
        const double audible = 1.0e-8 * window; // -80 dBFS mean square
        double worst = 0.0;
        for (int start = 0; start + window <= before.getNumSamples(); start += window)
        {
            double a = 0.0, b = 0.0;
            for (int c = 0; c < before.getNumChannels(); ++c)
            {
                for (int i = start; i < start + window; ++i)
                {
                    a += (double) before.getSample (c, i) * before.getSample (c, i);
                    b += (double) after.getSample (c, i) * after.getSample (c, i);
                }
            }
            if (a > audible && b > audible)
            {
                const double change = 10.0 * std::log10 (b / a);
                if (std::abs (change) > std::abs (worst))
                    worst = change;
            }
        }
        return worst;
    }

    struct Tolerances
    {
        double difference = defaultToleranceDecibels;
        std::optional<double> level;
    };

    int compareAll (const juce::File& beforeFolder, const juce::File& afterFolder, const Tolerances& tolerances)
    {
        const double tolerance = tolerances.difference;
        int compared = 0, over = 0, byLevel = 0;
        double worst = -std::numeric_limits<double>::infinity();
        for (const auto& entry : juce::RangedDirectoryIterator (beforeFolder, false, "*.wav"))
        {
            const auto beforeFile = entry.getFile();
            const auto afterFile = afterFolder.getChildFile (beforeFile.getFileName());
            juce::AudioBuffer<float> before, after;
            if (! readWav (beforeFile, before))
                return fail ("cannot read " + beforeFile.getFullPathName());
            if (! readWav (afterFile, after))
                return fail ("cannot read " + afterFile.getFullPathName());
            if (before.getNumChannels() != after.getNumChannels() || before.getNumSamples() != after.getNumSamples())
                return fail (beforeFile.getFileName() + ": the renders differ in length or channels");

            const double d = differenceDecibels (before, after);
            worst = std::max (worst, d);
            bool within = d <= tolerance;
            juce::String levelNote;
            if (! within && tolerances.level.has_value())
            {
                const double change = worstWindowLevelChange (before, after);
                within = std::abs (change) <= *tolerances.level;
                byLevel += within ? 1 : 0;
                levelNote = "  (level, worst 100 ms: " + juce::String (change, 2) + " dB)";
            }
            over += within ? 0 : 1;
            std::cout << (within ? "  " : "! ") << juce::String (d, 1).paddedLeft (' ', 7) << " dB  "
                      << beforeFile.getFileNameWithoutExtension() << levelNote << "\n";
            ++compared;
        }
        if (compared == 0)
            return fail ("no renders in " + beforeFolder.getFullPathName());
        std::cout << compared << " presets compared, worst difference " << juce::String (worst, 1) << " dB, "
                  << over << " above the tolerance of " << tolerance << " dB";
        if (tolerances.level.has_value())
            std::cout << ", " << byLevel << " passed on their level (within " << *tolerances.level << " dB)";
        std::cout << "\n";
        return over == 0 ? 0 : 1;
    }

    int run (const juce::StringArray& arguments)
    {
        const auto here = juce::File::getCurrentWorkingDirectory();
        if (arguments.size() == 2 && arguments[0] == "render")
            return renderAll (here.getChildFile (arguments[1]));
        if (arguments.size() >= 3 && arguments[0] == "compare")
        {
            Tolerances tolerances;
            auto rest = arguments;
            rest.removeRange (0, 3);
            if (const int flag = rest.indexOf ("--level"); flag >= 0)
            {
                if (flag + 1 >= rest.size())
                    return fail ("--level needs a figure in dB");
                tolerances.level = std::abs (rest[flag + 1].getDoubleValue());
                rest.removeRange (flag, 2);
            }
            if (rest.size() > 1)
                return fail ("usage: ilvex-compare-presets compare BEFORE AFTER [TOLERANCE_DB] [--level LEVEL_DB]");
            if (rest.size() == 1)
                tolerances.difference = rest[0].getDoubleValue();
            return compareAll (here.getChildFile (arguments[1]), here.getChildFile (arguments[2]), tolerances);
        }
        return fail ("usage: ilvex-compare-presets render FOLDER | compare BEFORE AFTER [TOLERANCE_DB] [--level LEVEL_DB]");
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    return run (arguments);
}
