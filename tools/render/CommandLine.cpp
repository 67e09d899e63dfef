/*
 * Turns the renderer's argument list into a CommandLine. A Parser walks the arguments once, left
 * to right. Each option takes its value through withValue, checks it and writes it into the
 * result's RenderSettings. The first failure becomes the error and ends the walk. Numbers must be
 * wholly numeric text, and parameter settings are checked against the given ParameterList before
 * they are kept.
 */
#include "tools/render/CommandLine.h"

#include "tools/render/MidiSource.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace
{
    // These limits are repeated in words in the error messages below, so changing one here means
    // changing its message too.
    constexpr double minimumSampleRate = 8000.0;
    constexpr double maximumSampleRate = 384000.0;
    constexpr int maximumBlockSize = 65536;
    constexpr double maximumTailSeconds = 600.0;

    // The whole text must be the number: "12abc", "" and " 1" are refused.
    std::optional<double> parseReal (const juce::String& text)
    {
        // std::from_chars does not accept a leading '+', so it is dropped first: "+2.5" parses as
        // 2.5, and "+" alone becomes empty and is refused.
        auto utf8 = text.toStdString();
        if (! utf8.empty() && utf8.front() == '+')
            utf8.erase (0, 1);
        double value = 0.0;
        const auto* end = utf8.data() + utf8.size();
        const auto [last, error] = std::from_chars (utf8.data(), end, value);
        // from_chars also reads "inf" and "nan". The --rate and --tail checks refuse them, since
        // any comparison with NaN is false and infinity exceeds every upper limit.
        if (utf8.empty() || error != std::errc() || last != end)
            return std::nullopt;
        return value;
    }

    // Unlike parseReal, this keeps a leading '+' and so refuses "+5". Text beyond the range of
    // long long fails with an error from from_chars rather than wrapping.
    std::optional<long long> parseWhole (const juce::String& text)
    {
        const auto utf8 = text.toStdString();
        long long value = 0;
        const auto* end = utf8.data() + utf8.size();
        const auto [last, error] = std::from_chars (utf8.data(), end, value);
        if (utf8.empty() || error != std::errc() || last != end)
            return std::nullopt;
        return value;
    }

    class Parser
    {
    public:
        Parser (const juce::StringArray& argumentsToParse, const ParameterList& parameterList)
            : arguments (argumentsToParse), parameters (parameterList)
        {
        }

        // The output file is demanded only after the walk, because --out may come anywhere. --help
        // waives it.
        CommandLine parse()
        {
            while (result.error.isEmpty() && next < arguments.size())
                parseOption (arguments[next++]);

            if (result.error.isEmpty() && ! result.helpRequested && result.settings.outputFile == juce::File())
                result.error = "no output file: give --out file.wav";
            return result;
        }

    private:
        void parseOption (const juce::String& option)
        {
            auto& s = result.settings;

            // Each branch either sets a field directly or hands the following argument to a
            // handler through withValue. A repeated option overwrites the earlier value, except
            // --set, which appends.
            if (option == "--help" || option == "-h")
                result.helpRequested = true;
            else if (option == "--mono")
                s.numChannels = 1;
            else if (option == "--stereo")
                s.numChannels = 2;
            else if (option == "--float")
                s.floatSamples = true;
            else if (option == "--out")
                withValue (option, [&] (const juce::String& v) { s.outputFile = fileFrom (v); });
            else if (option == "--preset")
                withValue (option, [&] (const juce::String& v) { s.presetFile = fileFrom (v); });
            else if (option == "--midi")
                withValue (option, [&] (const juce::String& v) { midiGiven = true; s.midiFile = fileFrom (v); });
            else if (option == "--phrase")
                withValue (option, [&] (const juce::String& v) { parsePhrase (v); });
            else if (option == "--set")
                withValue (option, [&] (const juce::String& v) { parseSetting (v); });
            else if (option == "--rate")
                withValue (option, [&] (const juce::String& v) {
                    // "48000" sets 48 kHz. "nan" fails both comparisons and "1e6" exceeds the
                    // upper bound, so both report the error.
                    if (const auto rate = parseReal (v); rate && *rate >= minimumSampleRate && *rate <= maximumSampleRate)
                        s.sampleRate = *rate;
                    else
                        fail ("--rate takes a sample rate in Hz from 8000 to 384000, not \"" + v + "\"");
                });
            else if (option == "--block")
                withValue (option, [&] (const juce::String& v) {
                    if (const auto size = parseWhole (v); size && *size >= 1 && *size <= maximumBlockSize)
                        s.blockSize = (int) *size;
                    else
                        fail ("--block takes a block size from 1 to 65536 samples, not \"" + v + "\"");
                });
            else if (option == "--tail")
                withValue (option, [&] (const juce::String& v) {
                    if (const auto tail = parseReal (v); tail && *tail >= 0.0 && *tail <= maximumTailSeconds)
                        s.tailSeconds = *tail;
                    else
                        fail ("--tail takes a length from 0 to 600 seconds, not \"" + v + "\"");
                });
            else if (option == "--seed")
                withValue (option, [&] (const juce::String& v) {
                    // 0xffffffff is the largest std::uint32_t, so the cast keeps every accepted
                    // value unchanged. Negative numbers are refused rather than wrapped.
                    if (const auto seed = parseWhole (v); seed && *seed >= 0 && *seed <= 0xffffffffLL)
                        s.seed = (std::uint32_t) *seed;
                    else
                        fail ("--seed takes a whole number from 0 to 4294967295, not \"" + v + "\"");
                });
            else
                fail ("unknown option \"" + option + "\"");

            // This runs after every option, so the conflict is reported as soon as the second of
            // the two appears, in either order.
            if (midiGiven && phraseGiven)
                fail ("give either --midi or --phrase, not both");
        }

        template <typename Handler>
        void withValue (const juce::String& option, Handler&& handler)
        {
            // With no argument left, the handler is skipped and the failure ends the walk in
            // parse.
            if (next >= arguments.size())
            {
                fail (option + " needs a value");
                return;
            }
            handler (arguments[next++]);
        }

        void parsePhrase (const juce::String& name)
        {
            // Marked even when the name is unknown. The lookup failure is still the message kept,
            // because fail keeps only the first.
            phraseGiven = true;
            if (const auto phrase = phraseFromName (name))
                result.settings.phrase = *phrase;
            else
                fail ("unknown phrase \"" + name + "\"; the phrases are " + phraseNames().joinIntoString (", "));
        }

        void parseSetting (const juce::String& text)
        {
            const int equals = text.indexOfChar ('=');
            // indexOfChar gives -1 when there is no '=' and 0 when the identifier is empty, as in
            // "=3"; both are refused.
            if (equals <= 0)
            {
                fail ("--set takes Identifier=value, not \"" + text + "\"");
                return;
            }

            // Only the first '=' splits, so "Gain=1=2" leaves "1=2" as the value text, which
            // parseReal refuses.
            const auto identifier = text.substring (0, equals);
            const auto valueText = text.substring (equals + 1);
            const auto value = parseReal (valueText);
            if (! value)
            {
                fail (identifier + ": \"" + valueText + "\" is not a number");
                return;
            }

            // The value is checked as a double and narrowed to float only after
            // checkParameterSetting accepts it, which it signals with an empty text.
            if (const auto problem = checkParameterSetting (parameters, identifier, *value); problem.isNotEmpty())
                fail (problem);
            else
                result.settings.parameterSettings.push_back ({ identifier, (float) *value });
        }

        static juce::File fileFrom (const juce::String& path)
        {
            // Relative paths are taken from the working directory at the time of parsing.
            return juce::File::getCurrentWorkingDirectory().getChildFile (path);
        }

        void fail (const juce::String& message)
        {
            // Keeping only the first message means a later failure, such as the --midi and
            // --phrase check that follows every option, cannot replace the one that came first.
            if (result.error.isEmpty())
                result.error = message;
        }

        const juce::StringArray& arguments;
        const ParameterList& parameters;
        CommandLine result;
        int next = 0;
        bool midiGiven = false;
        bool phraseGiven = false;
    };
}

CommandLine parseCommandLine (const juce::StringArray& arguments, const ParameterList& parameters)
{
    return Parser (arguments, parameters).parse();
}

juce::String commandLineUsage()
{
    // The phrase list comes from phraseNames, so it matches what --phrase accepts.
    return "Usage: ilvex-render --out file.wav [options]\n"
           "\n"
           "Plays the instrument without a host and writes what it rendered to a WAV file.\n"
           "\n"
           "  --out FILE             the WAV file to write\n"
           "  --midi FILE            play a standard MIDI file\n"
           "  --phrase NAME          play a built-in phrase: " + phraseNames().joinIntoString (", ") + "\n"
           "                         (default: standard, a chord, a melody and their releases)\n"
           "  --preset FILE          load a preset file (.ilvps) before the --set values\n"
           "  --set Identifier=VALUE set a host parameter in its own units; repeatable\n"
           "  --rate HZ              sample rate (default 48000)\n"
           "  --block N              host block size in samples (default 512)\n"
           "  --tail SECONDS         time rendered after the last MIDI event (default 2)\n"
           "  --mono, --stereo       output channels (default stereo)\n"
           "  --seed N               seed of the engine's random source (default 1)\n"
           "  --float                write 32-bit float samples instead of 24-bit\n"
           "  --help                 show this text\n";
}
