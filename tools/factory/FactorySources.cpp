/*
 * Parses the factory's text sources into Sources: templates.txt first, then every other .txt file
 * in the folder as one pack file each, in sorted order, with each line tagged by file name and
 * line number as its origin. Unindented lines open pack, template or preset blocks, and indented
 * lines are either lower-case "key: value" meta lines or setting lines. Shorthand such as envelope
 * times, "Op" prefixes, Ratio and Fixed expands there into plain host-parameter settings whose
 * values stay text. resolveSettings later merges a block with its parents, and resolveValue turns
 * one setting's text into a range-checked number. Every problem throws SourceError naming the
 * origin.
 */
#include "tools/factory/FactorySources.h"

#include "engine/parameters/ParameterList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

namespace Factory
{
    namespace
    {
        // Always throws, so callers need no return after it.
        [[noreturn]] void fail (const Origin& origin, const juce::String& message)
        {
            throw SourceError { origin + ": " + message };
        }

        // The whole trimmed text must be one finite decimal number. One leading '+' is skipped
        // because from_chars rejects it, so "+2" gives 2, while "+" alone, "1x", "inf" and "nan"
        // give nullopt.
        std::optional<double> parseNumber (const juce::String& text)
        {
            const auto utf8 = text.trim().toStdString();
            const char* begin = utf8.data() + (utf8.size() > 1 && utf8[0] == '+' ? 1 : 0);
            const char* end = utf8.data() + utf8.size();
            double value = 0.0;
            const auto result = std::from_chars (begin, end, value);
            if (utf8.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
                return std::nullopt;
            return value;
        }

        // Whitespace-separated tokens; double quotes keep spaces inside a token and are dropped.
        juce::StringArray tokenise (const juce::String& text)
        {
            juce::StringArray tokens;
            juce::String current;
            bool quoted = false;
            // hasToken keeps an empty quoted token, so `a "" b` gives three tokens. A quote in
            // mid-word only toggles quoting: ab"c d" gives the single token "abc d".
            bool hasToken = false;

            for (auto c : text)
            {
                if (c == '"')
                {
                    quoted = ! quoted;
                    hasToken = true;
                }
                else if (! quoted && juce::CharacterFunctions::isWhitespace (c))
                {
                    if (hasToken)
                        tokens.add (current);
                    current.clear();
                    hasToken = false;
                }
                else
                {
                    current << juce::String::charToString (c);
                    hasToken = true;
                }
            }

            if (hasToken)
                tokens.add (current);
            return tokens;
        }

        // A '#' after whitespace and before whitespace (or the end) starts a comment; colours
        // and raw values ("#0f1720", "#3") are not comments.
        juce::String withoutComment (const juce::String& line)
        {
            const auto trimmedStart = line.trimStart();
            // A line whose first visible character is '#' is dropped whole, colour or not.
            if (trimmedStart.startsWithChar ('#'))
                return {};

            // Starts at 1 because a '#' at the start is handled above. "Op1: Level=3 # loud" is
            // cut to "Op1: Level=3 ", while "Level=#3" has no space before the '#' and is kept.
            for (int i = 1; i < line.length(); ++i)
            {
                const bool afterSpace = juce::CharacterFunctions::isWhitespace (line[i - 1]);
                const bool beforeSpace = i + 1 == line.length() || juce::CharacterFunctions::isWhitespace (line[i + 1]);
                if (line[i] == '#' && afterSpace && beforeSpace)
                    return line.substring (0, i);
            }
            return line;
        }

        std::vector<juce::String> splitList (const juce::String& text)
        {
            std::vector<juce::String> items;
            // Empty items, as from "a,,b" or a trailing comma, are dropped.
            for (const auto& item : juce::StringArray::fromTokens (text, ",", ""))
                if (item.trim().isNotEmpty())
                    items.push_back (item.trim());
            return items;
        }

        juce::String rawNumber (double value)
        {
            // Six decimals, then trailing zeros and the dot are stripped: 0.25 gives "#0.25" and
            // 3.0 gives "#3". The '#' makes resolveValue read it as a number, never as a choice
            // name.
            return "#" + juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
        }

        // "Op2" becomes "Operator2", "Op*Amp" the four operators' "AmpN" prefixes.
        juce::StringArray expandPrefix (const juce::String& prefix)
        {
            if (prefix.startsWith ("Op*"))
            {
                juce::StringArray prefixes;
                for (int n = 1; n <= 4; ++n)
                    prefixes.add ("Operator" + juce::String (n) + prefix.substring (3));
                return prefixes;
            }

            // The third character must be a digit, so a prefix such as "Open" is left as written.
            if (prefix.startsWith ("Op") && prefix.length() > 2 && juce::CharacterFunctions::isDigit (prefix[2]))
                return { "Operator" + prefix.substring (2) };

            return { prefix };
        }

        // Ratio=x becomes ratio mode with the nearest coarse ratio and the rest as fine tuning.
        void addRatio (std::vector<Setting>& out, const juce::String& op, const juce::String& value, const Origin& origin)
        {
            const auto ratio = parseNumber (value);
            if (! ratio)
                fail (origin, "Ratio needs a number, not \"" + value + "\"");

            // Coarse 0.5 or a whole number from 1 to 48. The strict < keeps the lower candidate on
            // a tie, so Ratio=1.5 gives coarse 1 with fine 0.5, and Ratio=0.7 gives coarse 0.5
            // with fine 0.2.
            double best = 0.5;
            for (double candidate = 1.0; candidate <= 48.0; candidate += 1.0)
                if (std::abs (*ratio - candidate) < std::abs (*ratio - best))
                    best = candidate;

            const double fine = *ratio - best;
            // Anything above 48.5 or below 0 leaves more than 0.5 over; the small tolerance lets
            // 48.5 and 0 themselves through.
            if (std::abs (fine) > 0.5 + 1e-9)
                fail (origin, "Ratio " + value + " lies outside 0..48.5");

            // Index 0 stands for the 0.5 ratio; every other index equals its ratio, so Ratio=2.3
            // becomes mode #0, coarse #2, fine #0.3.
            const int coarseIndex = best == 0.5 ? 0 : (int) best;
            out.push_back ({ op + "Mode", "#0", origin });
            out.push_back ({ op + "Coarse", "#" + juce::String (coarseIndex), origin });
            // Fine is rounded to four decimals before formatting.
            out.push_back ({ op + "Fine", rawNumber (std::round (fine * 10000.0) / 10000.0), origin });
        }

        // Fixed=f becomes fixed mode with a multiplier that brings the frequency into 10..2000.
        void addFixed (std::vector<Setting>& out, const juce::String& op, const juce::String& value, const Origin& origin)
        {
            const auto frequency = parseNumber (value);
            if (! frequency)
                fail (origin, "Fixed needs a frequency, not \"" + value + "\"");

            // Multiplier indices 3, 4, 2, 1, 0 stand for 1, 10, 0.1, 0.01, 0.001.
            const std::pair<int, double> multipliers[] = { { 3, 1.0 }, { 4, 10.0 }, { 2, 0.1 }, { 1, 0.01 }, { 0, 0.001 } };
            // The first multiplier whose base lands in 10..2000 wins, with 1 tried first. 440
            // stays 440 at index 3, 5000 becomes 500 at index 4, and 5 becomes 50 at index 2.
            // Together the ranges reach 0.01 to 20000 Hz.
            for (const auto& [index, multiplier] : multipliers)
            {
                const double base = *frequency / multiplier;
                if (base >= 10.0 && base <= 2000.0)
                {
                    out.push_back ({ op + "Mode", "#1", origin });
                    out.push_back ({ op + "FixedFrequency", rawNumber (base), origin });
                    out.push_back ({ op + "Multiplier", "#" + juce::String (index), origin });
                    return;
                }
            }
            fail (origin, "Fixed " + value + " Hz cannot be reached");
        }

        void addSetting (std::vector<Setting>& out, const juce::String& prefix, const juce::String& key,
                         const juce::String& value, const Origin& origin)
        {
            // Ratio and Fixed expand only under an operator prefix; under any other prefix they
            // join the key like every other setting.
            if (prefix.startsWith ("Operator") && (key == "Ratio" || key == "Fixed"))
            {
                if (key == "Ratio")
                    addRatio (out, prefix, value, origin);
                else
                    addFixed (out, prefix, value, origin);
                return;
            }
            // The identifier is prefix and key glued together, e.g. "Filter" + "Cutoff".
            out.push_back ({ prefix + key, value, origin });
        }

        // "Prefix: a d s r Key=value ..." or "Key=value ...".
        void parseSettingLine (Block& block, const juce::String& line, const Origin& origin)
        {
            juce::String prefix;
            juce::String rest = line;
            const int colon = line.indexOfChar (':');
            const int equals = line.indexOfChar ('=');
            // A colon counts as the prefix separator only before any '=', so in "Key=a:b" the
            // colon belongs to the value; a leading colon never makes a prefix.
            if (colon > 0 && (equals < 0 || colon < equals))
            {
                prefix = line.substring (0, colon).trim();
                rest = line.substring (colon + 1);
            }

            juce::StringArray positional;
            std::vector<std::pair<juce::String, juce::String>> pairs;
            for (const auto& token : tokenise (rest))
            {
                const int at = token.indexOfChar ('=');
                if (at < 0)
                    positional.add (token);
                else if (at == 0 || at == token.length() - 1)
                    fail (origin, "\"" + token + "\" is not key=value");
                else
                    pairs.emplace_back (token.substring (0, at), token.substring (at + 1));
            }

            const bool envelopePrefix = prefix.endsWith ("Amp") || prefix == "Envelope" || prefix == "FilterEnv";
            // Bare values are accepted only as exactly four envelope times under an "...Amp",
            // "Envelope" or "FilterEnv" prefix.
            if (! positional.isEmpty() && (positional.size() != 4 || ! envelopePrefix))
                fail (origin, "four envelope times (attack decay sustain release) expected after \"" + prefix + ":\"");
            if (prefix == "FilterEnv" && ! pairs.empty())
                fail (origin, "FilterEnv takes the four envelope values only");

            // FilterEnv maps to "Filter", giving FilterAttack and so on. "Op*Amp: 0 1 0.5 2"
            // repeats the same four times, and any pairs, for each of the four operators, which is
            // 16 settings.
            const auto prefixes = expandPrefix (prefix == "FilterEnv" ? juce::String ("Filter") : prefix);
            for (const auto& p : prefixes)
            {
                static const char* const stages[] = { "Attack", "Decay", "Sustain", "Release" };
                for (int i = 0; i < positional.size(); ++i)
                    block.settings.push_back ({ p + stages[i], positional[i], origin });
                for (const auto& [key, value] : pairs)
                    addSetting (block.settings, p, key, value, origin);
            }
        }

        void parsePackLine (PackSource& pack, const juce::String& key, const juce::String& value, const Origin& origin)
        {
            // A repeated key overwrites the earlier value, except art, whose colours accumulate,
            // so a second art line fails the count of three.
            if (key == "folder")
                pack.folder = value;
            else if (key == "name")
                pack.name = value;
            else if (key == "description")
                pack.description = value;
            else if (key == "desktop")
                pack.desktopDescription = value;
            else if (key == "url")
                pack.webUrl = value;
            else if (key == "maker")
                pack.isMakerPack = value == "yes";
            else if (key == "image")
            {
                if (value != "png" && value != "jpeg")
                    fail (origin, "image is png or jpeg");
                pack.jpegImage = value == "jpeg";
            }
            else if (key == "art")
            {
                const auto tokens = tokenise (value);
                // An empty art value gives an empty motif and no colours, so it fails the count
                // check below.
                pack.motif = tokens[0];
                for (int i = 1; i < tokens.size(); ++i)
                {
                    if (! tokens[i].startsWithChar ('#') || tokens[i].length() != 7)
                        fail (origin, "colours are written #rrggbb");
                    pack.colours.push_back (juce::Colour::fromString ("ff" + tokens[i].substring (1)));
                }
                if (pack.colours.size() != 3)
                    fail (origin, "art takes a motif and three colours");
            }
            else
            {
                fail (origin, "unknown pack setting \"" + key + "\"");
            }
        }

        void parseBlockLine (Block& block, const juce::String& key, const juce::String& value, const Origin& origin)
        {
            if (key == "from")
            {
                // Several from lines add up, keeping their order, which later decides which
                // parent's settings win.
                for (const auto& parent : splitList (value))
                    block.parents.push_back (parent);
            }
            else if (key == "hand")
            {
                if (value != "tabs" && value != "legacy")
                    fail (origin, "hand is tabs or legacy");
                block.hand = value;
            }
            else if (key == "steps")
            {
                // Each token becomes a numbered step, so "steps: 0 5 3" sets MotionSeqStep01..03.
                // A later, shorter steps line overrides only the steps it names.
                const auto values = tokenise (value);
                if (values.isEmpty() || values.size() > 16)
                    fail (origin, "steps takes 1 to 16 values");
                for (int i = 0; i < values.size(); ++i)
                    block.settings.push_back ({ "MotionSeqStep" + juce::String (i + 1).paddedLeft ('0', 2), values[i], origin });
            }
            else
            {
                fail (origin, "unknown setting \"" + key + "\"");
            }
        }

        // "Name [cat, cat]".
        void parseNameAndCategories (Block& block, const juce::String& text, const Origin& origin)
        {
            const int open = text.indexOfChar ('[');
            if (open < 0)
            {
                block.name = text.trim();
                return;
            }
            // The brackets must close the line: "Bell [keys, soft]" gives name "Bell" and
            // categories "keys" and "soft".
            if (! text.trimEnd().endsWithChar (']'))
                fail (origin, "categories are closed with ]");
            block.name = text.substring (0, open).trim();
            block.categories = splitList (text.substring (open + 1).trimEnd().dropLastCharacters (1));
        }
    }

    void parseSourceText (Sources& sources, const juce::String& text, const juce::String& fileName, bool isPackFile)
    {
        juce::StringArray lines;
        lines.addLines (text);

        enum class Current { nothing, pack, block };
        Current current = Current::nothing;
        // packIndex is the slot this file's pack will take, or -1 for templates; it cannot change
        // during the file, so a second pack block, or one in templates.txt, fails.
        const int packIndex = isPackFile ? (int) sources.packs.size() : -1;

        for (int i = 0; i < lines.size(); ++i)
        {
            const Origin origin = fileName + ":" + juce::String (i + 1);
            // Blank and comment-only lines are skipped but still counted, so origins keep the
            // file's real line numbers.
            const auto line = withoutComment (lines[i]).trimEnd();
            if (line.trim().isEmpty())
                continue;

            // Indentation alone decides whether a line opens a block or belongs to the current
            // one.
            const bool indented = juce::CharacterFunctions::isWhitespace (line[0]);
            if (! indented)
            {
                if (line == "pack")
                {
                    if (! isPackFile || packIndex != (int) sources.packs.size())
                        fail (origin, "one pack block per pack file, and none in templates.txt");
                    sources.packs.push_back ({});
                    sources.packs.back().origin = origin;
                    current = Current::pack;
                    continue;
                }

                const bool isTemplate = line.startsWith ("template ");
                if (! isTemplate && ! line.startsWith ("preset "))
                    fail (origin, "a block starts with pack, template or preset");
                // A preset needs this file's pack block to have been pushed already.
                if (! isTemplate && (! isPackFile || packIndex >= (int) sources.packs.size()))
                    fail (origin, "presets belong in a pack file, after its pack block");

                Block block;
                block.isTemplate = isTemplate;
                block.pack = isTemplate ? -1 : packIndex;
                block.origin = origin;
                parseNameAndCategories (block, line.fromFirstOccurrenceOf (" ", false, false), origin);
                if (block.name.isEmpty())
                    fail (origin, "a block needs a name");
                if (isTemplate && ! block.categories.empty())
                    fail (origin, "templates have no categories");
                // Blocks from every file share one list, and body lines always go to the last one
                // pushed.
                sources.blocks.push_back (std::move (block));
                current = Current::block;
                continue;
            }

            if (current == Current::nothing)
                fail (origin, "a setting outside any block");

            const auto trimmed = line.trim();
            const int colon = trimmed.indexOfChar (':');
            // "from: Base" and "steps: 1 2" are meta lines; "Op1: Ratio=2" starts upper case and
            // is a setting line, and "a=b: c" has an '=' before the colon.
            const bool isMeta = colon > 0 && juce::CharacterFunctions::isLowerCase (trimmed[0])
                                && ! trimmed.substring (0, colon).containsChar ('=');

            // After a pack block, body lines stay with the pack until the next template or preset
            // line.
            if (current == Current::pack)
            {
                if (! isMeta)
                    fail (origin, "a pack block holds key: value lines");
                parsePackLine (sources.packs.back(), trimmed.substring (0, colon), trimmed.substring (colon + 1).trim(), origin);
            }
            else if (isMeta)
            {
                parseBlockLine (sources.blocks.back(), trimmed.substring (0, colon), trimmed.substring (colon + 1).trim(), origin);
            }
            else
            {
                parseSettingLine (sources.blocks.back(), trimmed, origin);
            }
        }

        // A file with no pack block fails with the file name alone, since no single line is at
        // fault.
        if (isPackFile && packIndex >= (int) sources.packs.size())
            fail (fileName, "a pack file opens with a pack block");
    }

    Sources readSources (const juce::File& folder)
    {
        Sources sources;

        // Templates are parsed first and without a pack; parents are later found by name, so their
        // order does not matter.
        const auto templates = folder.getChildFile ("templates.txt");
        if (! templates.existsAsFile())
            throw SourceError { "no templates.txt in " + folder.getFullPathName() };
        parseSourceText (sources, templates.loadFileAsString(), templates.getFileName(), false);

        // Not recursive; sorting fixes the order of the packs, and so their indices, regardless of
        // the order the file system lists them in.
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*.txt");
        files.sort();
        for (const auto& file : files)
            if (file != templates)
                parseSourceText (sources, file.loadFileAsString(), file.getFileName(), true);

        if (sources.packs.empty())
            throw SourceError { "no pack files in " + folder.getFullPathName() };

        // Preset names become upper-case names and file names: they must differ in more than case.
        std::set<juce::String> names;
        // Templates and presets share one name space, and "Bell" clashes with "BELL".
        for (const auto& block : sources.blocks)
            if (! names.insert (block.name.toUpperCase()).second)
                fail (block.origin, "the name \"" + block.name + "\" is used twice");

        std::set<juce::String> folders;
        for (const auto& pack : sources.packs)
        {
            // Only folder, name, description and art are required; the other pack keys may be
            // absent.
            if (pack.folder.isEmpty() || pack.name.isEmpty() || pack.description.isEmpty() || pack.motif.isEmpty())
                fail (pack.origin, "a pack needs folder, name, description and art");
            if (! folders.insert (pack.folder.toUpperCase()).second)
                fail (pack.origin, "the pack folder \"" + pack.folder + "\" is used twice");
        }

        return sources;
    }

    std::map<juce::String, Setting> resolveSettings (const Sources& sources, const Block& block)
    {
        std::map<juce::String, Setting> result;
        std::vector<const Block*> path;

        // Depth first: each parent is applied in listed order before the block's own settings, and
        // the map keeps the last write. So with "from: A, B", where A sets X=1 and B sets X=2, X
        // is 2 unless the block sets X itself.
        std::function<void (const Block&)> apply = [&] (const Block& b)
        {
            // path holds only the current chain of ancestors, so two parents sharing a grandparent
            // are fine (the grandparent is applied twice), and only a real loop such as A from B
            // from A fails.
            if (std::find (path.begin(), path.end(), &b) != path.end())
                fail (b.origin, "\"" + b.name + "\" inherits from itself");
            path.push_back (&b);

            for (const auto& parentName : b.parents)
            {
                // The match is exact and case-sensitive and takes the first block found; a parent
                // may be a template or a preset.
                const auto parent = std::find_if (sources.blocks.begin(), sources.blocks.end(),
                                                  [&parentName] (const Block& candidate) { return candidate.name == parentName; });
                if (parent == sources.blocks.end())
                    fail (b.origin, "no template or preset \"" + parentName + "\"");
                apply (*parent);
            }

            for (const auto& setting : b.settings)
                result[setting.identifier] = setting;

            path.pop_back();
        };

        apply (block);
        return result;
    }

    double resolveValue (const ParameterList& parameters, const Setting& setting)
    {
        const auto* parameter = parameters.findHostParameter (setting.identifier.toStdString());
        if (parameter == nullptr)
            fail (setting.origin, "no parameter \"" + setting.identifier + "\"");

        // A parameter with any choice names, index text or choice values counts as a choice, and
        // choices only take whole numbers.
        const bool hasChoices = ! parameter->choiceNames.empty() || parameter->indexText != nullptr
                                || ! parameter->choiceValues.empty();
        const bool integral = hasChoices || parameter->kind == ParameterKind::Integer
                              || parameter->kind == ParameterKind::OnOff;

        std::optional<double> value;
        // A leading '#' forces a numeric reading, which skips choice names; this is how Ratio,
        // Fixed and steps-style indices such as "#3" reach choice parameters.
        if (setting.value.startsWithChar ('#'))
        {
            value = parseNumber (setting.value.substring (1));
        }
        else if (hasChoices)
        {
            // Each whole number in range is turned into the parameter's text and compared exactly;
            // the first match wins.
            for (int i = (int) parameter->minimum; i <= (int) parameter->maximum && ! value; ++i)
                if (juce::String (parameter->getText ((float) i)) == setting.value)
                    value = (double) i;
            if (! value)
                fail (setting.origin, setting.identifier + " has no choice \"" + setting.value + "\"");
        }
        else
        {
            value = parseNumber (setting.value);
        }

        if (! value)
            fail (setting.origin, setting.identifier + " needs a number, not \"" + setting.value + "\"");
        // The small tolerance only eases the bounds check; the value is returned as parsed, not
        // clamped.
        if (*value < parameter->minimum - 1e-6 || *value > parameter->maximum + 1e-6)
            fail (setting.origin, setting.identifier + " = " + setting.value + " lies outside "
                                      + juce::String (parameter->minimum) + ".." + juce::String (parameter->maximum));
        // An exact comparison, so "2.0" passes for a whole-number parameter but "#2.5" fails.
        if (integral && *value != std::round (*value))
            fail (setting.origin, setting.identifier + " takes whole numbers");

        return *value;
    }
}
