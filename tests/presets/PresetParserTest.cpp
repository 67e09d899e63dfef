/*
 * Tests the preset writer and reader. They cover the exact bytes of a written file, six-digit
 * reals, values replaced or clamped before writing, round trips over the test list and the
 * instrument's full table, and reading of many file layouts. They also feed the reader hostile
 * input, a file over the size limit, categories and pack descriptions. The reader always starts
 * from a defaults tree and returns it with only recognised keys changed. Most checks compare each
 * parameter to its default, except where a case expects a change.
 */
#include "tests/presets/PresetTestSupport.h"

#include "engine/parameters/FmParameterList.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <tuple>

namespace
{
    using Values = std::map<juce::String, double>;

    // Each text is parsed over fresh defaults, so nothing carries over between cases.
    juce::ValueTree parseText (const ParameterList& list, const juce::String& text)
    {
        PresetParser parser;
        auto document = PresetParser::createDocument (text);
        return parser.parsePreset (makeDefaultState (list), document.get(), &list);
    }

    // Wraps a dict body in a plist with LF line endings.
    juce::String plist (const juce::String& dictBody)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + dictBody
               + "\n</dict>\n</plist>\n";
    }

    // Every value of the state finite and inside its parameter's range.
    void expectSafe (const ParameterList& list, const juce::ValueTree& state)
    {
        for (const auto* p : list.hostParameters)
        {
            const double value = stateValue (state, juce::String (p->name));
            EXPECT_TRUE (std::isfinite (value)) << p->name;
            EXPECT_GE (value, p->minimum) << p->name;
            EXPECT_LE (value, p->maximum) << p->name;
        }
    }

    std::vector<juce::String> categoriesOf (const juce::String& text)
    {
        auto document = PresetParser::createDocument (text);
        return PresetParser::readCategories (document.get());
    }
}

TEST (PresetWriter, WritesTheExactFileBytes)
{
    PresetTestParameterList list;
    auto state = makeDefaultState (list);
    setStateValue (state, "Volume", -6.0);
    setStateValue (state, "FilterCutoff", 1234.5678);
    setStateValue (state, "Lfo1Destination", 3.0);
    setStateValue (state, "Waveform", 2.0);
    setStateValue (state, "Octave", -1.0);

    PresetParser parser;
    const auto xml = parser.writePreset (state, &list, { "Bass", "Pads & Keys" });

    // Lines end in CR LF, with a blank line after the declaration and two spaces of indent per
    // level. Categories come first, in lower case with the ampersand escaped. Reals keep six
    // significant digits, so 1234.5678 becomes 1234.57. The destination 3 is written as a name,
    // Waveform 2 as Square, and Octave as the text "-1".
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<plist version=\"1.0\">\r\n"
        "  <dict>\r\n"
        "    <key>Categories</key>\r\n"
        "    <array>\r\n"
        "      <string>bass</string>\r\n"
        "      <string>pads &amp; keys</string>\r\n"
        "    </array>\r\n"
        "    <key>FilterCutoff</key>\r\n"
        "    <real>1234.57</real>\r\n"
        "    <key>Lfo1Destination</key>\r\n"
        "    <string>FilterCutoff</string>\r\n"
        "    <key>Octave</key>\r\n"
        "    <string>-1</string>\r\n"
        "    <key>Volume</key>\r\n"
        "    <real>-6</real>\r\n"
        "    <key>Waveform</key>\r\n"
        "    <string>Square</string>\r\n"
        "  </dict>\r\n"
        "</plist>\r\n";

    EXPECT_EQ (bytesToString (PresetParser::toFileBytes (*xml)), expected);
}

TEST (PresetWriter, WithoutCategoriesTheDictStartsWithTheFirstParameter)
{
    PresetTestParameterList list;
    PresetParser parser;
    const auto xml = parser.writePreset (makeDefaultState (list), &list, {});

    auto* dict = xml->getFirstChildElement();
    ASSERT_NE (dict, nullptr);
    // With no categories, the dict opens with the first parameter's key.
    EXPECT_EQ (dict->getChildElement (0)->getAllSubText(), "FilterCutoff");
}

TEST (PresetWriter, FormatsRealsWithSixSignificantDigits)
{
    // Drops trailing zeros and switches to an exponent for large and small magnitudes, so 1000000
    // becomes "1e+06" and 0.00001 becomes "1e-05".
    const std::vector<std::pair<double, const char*>> cases {
        { 1234.5678, "1234.57" }, { 1000000.0, "1e+06" }, { 0.0001, "0.0001" }, { 0.00001, "1e-05" },
        { 0.0, "0" }, { 250.0, "250" }, { 0.58, "0.58" }, { -71.33, "-71.33" }, { 24.333333, "24.3333" },
    };

    for (const auto& [value, text] : cases)
        EXPECT_EQ (PresetParser::formatReal (value), text) << value;
}

TEST (PresetWriter, NeverWritesAnUnsafeValue)
{
    PresetTestParameterList list;
    auto state = makeDefaultState (list);
    // NaN and infinity are written as the parameter's default, 0 for Volume and 1000 for
    // FilterCutoff. The out-of-range choices 17 and -5 come out as the names FilterCutoff and
    // Sine.
    setStateValue (state, "Volume", std::numeric_limits<double>::quiet_NaN());
    setStateValue (state, "FilterCutoff", std::numeric_limits<double>::infinity());
    setStateValue (state, "Lfo1Destination", 17.0);
    setStateValue (state, "Waveform", -5.0);

    PresetParser parser;
    const auto xml = parser.writePreset (state, &list, {});
    const auto text = bytesToString (PresetParser::toFileBytes (*xml));

    EXPECT_FALSE (text.containsIgnoreCase ("nan"));
    EXPECT_FALSE (text.containsIgnoreCase ("inf"));
    EXPECT_TRUE (text.contains ("<key>Volume</key>\r\n    <real>0</real>"));          // its default
    EXPECT_TRUE (text.contains ("<key>FilterCutoff</key>\r\n    <real>1000</real>")); // its default
    EXPECT_TRUE (text.contains ("<key>Lfo1Destination</key>\r\n    <string>FilterCutoff</string>"));
    EXPECT_TRUE (text.contains ("<key>Waveform</key>\r\n    <string>Sine</string>"));
}

namespace
{
    // Writes the state, reads it back over the defaults and expects every value again (to the
    // six digits a file holds), and the same bytes from a second write.
    void expectRoundTrip (const ParameterList& list, const juce::ValueTree& state)
    {
        PresetParser parser;
        const auto bytes = PresetParser::toFileBytes (*parser.writePreset (state, &list, { "pads" }));

        auto document = PresetParser::createDocument (bytesToString (bytes));
        const auto read = parser.parsePreset (makeDefaultState (list), document.get(), &list);
        ASSERT_EQ (read.getNumChildren(), state.getNumChildren());

        for (const auto* p : list.hostParameters)
        {
            const juce::String id (p->name);
            const double written = stateValue (state, id);
            // Destinations and parameters written as text keep only whole indices, so a random 2.7
            // must read back as 2. Reals must match within the relative 1e-5 that six digits hold,
            // plus a tiny absolute margin for zero.
            const double expected = p->destinations != nullptr || p->hasFlag (ParameterFlag::TextInPresets)
                                      ? std::trunc (written)
                                      : written;
            EXPECT_NEAR (stateValue (read, id), expected, std::abs (expected) * 1e-5 + 1e-9) << p->name;
        }

        // The values read back are already at file precision, so a second write must give the same
        // bytes.
        const auto again = PresetParser::toFileBytes (*parser.writePreset (read, &list, { "pads" }));
        EXPECT_EQ (again, bytes);
        EXPECT_EQ (PresetParser::readCategories (document.get()), std::vector<juce::String> { "pads" });
    }

    void expectRoundTripsAtEveryValue (const ParameterList& list)
    {
        std::mt19937 random (1234);
        const std::vector<std::pair<const char*, std::function<double (const Parameter&)>>> values {
            { "minimum", [] (const Parameter& p) { return (double) p.minimum; } },
            { "maximum", [] (const Parameter& p) { return (double) p.maximum; } },
            { "default", [] (const Parameter& p) { return (double) p.clampToRange (p.defaultValue); } },
            { "random", [&random] (const Parameter& p)
              { return (double) std::uniform_real_distribution<float> (p.minimum, p.maximum) (random); } },
        };

        for (const auto& [name, valueOf] : values)
        {
            SCOPED_TRACE (name);
            auto state = makeDefaultState (list);
            for (const auto* p : list.hostParameters)
                setStateValue (state, juce::String (p->name), valueOf (*p));
            expectRoundTrip (list, state);
        }
    }
}

TEST (PresetParser, RoundTripsEveryParameterAtMinimumMaximumDefaultAndRandomValues)
{
    expectRoundTripsAtEveryValue (PresetTestParameterList());
}

TEST (PresetParser, RoundTripsTheInstrumentsWholeTable)
{
    const FmParameterList list;
    // Guards against an empty table, which would let the round trip pass without checking
    // anything.
    ASSERT_FALSE (list.hostParameters.empty());
    expectRoundTripsAtEveryValue (list);
}

TEST (PresetParser, ReadsEveryHandOfPresetFile)
{
    struct Case
    {
        const char* name;
        juce::String text;
        Values expected; // values that differ from the defaults
    };

    // Each case lists only the values that differ from the defaults. Missing values, empty
    // elements, unknown keys, strings for numeric parameters and numbers with trailing text all
    // leave the default. Later keys and later value elements of the same key win. Integer elements
    // count as reals, and named texts are looked up in the parameter's choices.
    const std::vector<Case> cases {
        { "only Volume", plist ("<key>Volume</key><real>-6</real>"), { { "Volume", -6.0 } } },
        { "DOCTYPE, tabs and LF",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n<dict>\n\t<key>Volume</key>\n\t<real>-6</real>\n\t<key>FilterCutoff</key>\n"
          "\t<real>440</real>\n</dict>\n</plist>\n",
          { { "Volume", -6.0 }, { "FilterCutoff", 440.0 } } },
        { "CR LF and spaces",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<plist version=\"1.0\">\r\n  <dict>\r\n"
          "    <key>Volume</key>\r\n    <real>-6</real>\r\n  </dict>\r\n</plist>\r\n",
          { { "Volume", -6.0 } } },
        { "no declaration, other root and dict names",
          "<root a=\"b\"><table><key>Volume</key><real>-3.5</real></table></root>", { { "Volume", -3.5 } } },
        { "integer reads like real", plist ("<key>FilterCutoff</key><integer>5000</integer>"),
          { { "FilterCutoff", 5000.0 } } },
        { "padded and signed numbers", plist ("<key>Volume</key><real> +2.5 </real>"), { { "Volume", 2.5 } } },
        { "empty elements change nothing",
          plist ("<key/><real>3</real><key>Volume</key><real/><string></string><key>Octave</key><string/>"), {} },
        { "later keys win", plist ("<key>Volume</key><real>-1</real><key>Volume</key><real>-2</real>"),
          { { "Volume", -2.0 } } },
        { "a later value element of one key wins", plist ("<key>Volume</key><real>-1</real><real>-4</real>"),
          { { "Volume", -4.0 } } },
        { "value before any key", plist ("<real>-9</real><key>Volume</key>"), {} },
        { "unknown key and other elements",
          plist ("<key>Nothing</key><real>1</real><key>Volume</key><true/><false/><dict/><data>AA==</data>"), {} },
        { "categories are skipped",
          plist ("<key>Categories</key><array><string>bass</string></array><key>Volume</key><real>-12</real>"),
          { { "Volume", -12.0 } } },
        { "destination as a real", plist ("<key>Lfo1Destination</key><real>2</real>"), { { "Lfo1Destination", 2.0 } } },
        { "destination by name", plist ("<key>Lfo1Destination</key><string>Pitch</string>"),
          { { "Lfo1Destination", 1.0 } } },
        { "unknown destination keeps the default", plist ("<key>Lfo1Destination</key><string>Nowhere</string>"), {} },
        { "text of a named choice", plist ("<key>Waveform</key><string>Square</string>"), { { "Waveform", 2.0 } } },
        { "text of a number", plist ("<key>Octave</key><string>-2</string>"), { { "Octave", -2.0 } } },
        { "unknown text takes 0", plist ("<key>Octave</key><string>Eleven</string>"), { { "Octave", 0.0 } } },
        { "a string for a numeric parameter is ignored", plist ("<key>Volume</key><string>-6</string>"), {} },
        { "text that is no number keeps the default", plist ("<key>Volume</key><real>loud</real>"), {} },
        { "trailing rubbish keeps the default", plist ("<key>Volume</key><real>-6dB</real>"), {} },
        { "entities of the XML itself", plist ("<key>Vol&#117;me</key><real>&#45;7</real>"), { { "Volume", -7.0 } } },
    };

    PresetTestParameterList list;
    const auto defaults = makeDefaultState (list);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto state = parseText (list, c.text);
        for (const auto* p : list.hostParameters)
        {
            const juce::String id (p->name);
            const auto found = c.expected.find (id);
            // Any parameter the case doesn't list must still hold its default.
            const double expected = found != c.expected.end() ? found->second : stateValue (defaults, id);
            EXPECT_DOUBLE_EQ (stateValue (state, id), expected) << p->name;
        }
    }
}

TEST (PresetParser, LoadingStartsFromTheDefaultsNotFromAnEarlierState)
{
    PresetTestParameterList list;
    auto defaults = makeDefaultState (list);

    PresetParser parser;
    auto document = PresetParser::createDocument (plist ("<key>Volume</key><real>-6</real>"));
    const auto state = parser.parsePreset (defaults, document.get(), &list);
    // Changed after parsing, to show that the parsed state shares nothing with the defaults it
    // started from.
    setStateValue (defaults, "FilterCutoff", 50.0);

    EXPECT_EQ (stateValue (state, "FilterCutoff"), 1000.0); // an independent copy
    EXPECT_EQ (stateValue (defaults, "Volume"), 0.0);       // the defaults untouched
}

TEST (PresetParser, HostileInputNeverCrashesNorLetsAnUnsafeValueThrough)
{
    // 100000 nested opening tags with no closing ones.
    const auto deep = juce::String::repeatedString ("<a>", 100000);

    juce::String huge = plist ("<key>Volume</key><real>-6</real>");
    // 70000 copies of a 16-character comment make over a million characters of padding, which the
    // reader refuses as too large.
    huge << juce::String::repeatedString ("<!-- padding -->", 70000);

    // Each entity repeats the previous one 8 times, so d stands for 8 × 8 × 8 = 512 copies of a.
    const juce::String bomb =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a \"-6\">\n<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">\n<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n"
        "<plist><dict><key>Volume</key><real>&d;</real></dict></plist>";

    const std::vector<std::pair<const char*, juce::String>> cases {
        { "nan", plist ("<key>Volume</key><real>nan</real><key>FilterCutoff</key><real>-nan</real>") },
        { "inf", plist ("<key>Volume</key><real>inf</real><key>FilterCutoff</key><real>-infinity</real>") },
        { "beyond float", plist ("<key>Volume</key><real>1e39</real><key>FilterCutoff</key><real>-1e39</real>") },
        { "beyond double", plist ("<key>Volume</key><real>1e400</real>") },
        { "out of range", plist ("<key>Lfo1Destination</key><real>99</real><key>Waveform</key><real>-4</real>") },
        { "hexadecimal", plist ("<key>Volume</key><real>0x10</real>") },
        { "entity bomb", bomb },
        { "external entity",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
          "<plist><dict><key>Volume</key><real>&x;</real></dict></plist>" },
        { "external DTD", "<!DOCTYPE plist SYSTEM \"file:///etc/passwd\"><plist><dict><key>Volume</key>"
                          "<real>&x;</real></dict></plist>" },
        { "huge", huge },
        { "deep nesting", deep },
        { "truncated", plist ("<key>Volume</key><real>-6</real>").substring (0, 70) },
        { "broken", "<plist><dict><key>Volume</key><real>-6</dict>" },
        { "not XML", "\x01\x02 plain text <<<>>>" },
        { "empty", "" },
        { "big character code", plist ("<key>Volume</key><real>&#99999999999;</real>") },
    };

    PresetTestParameterList list;
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        expectSafe (list, parseText (list, text));
        categoriesOf (text);
    }

    // 1e39 is beyond float and lands on Volume's maximum of 6. A destination of 99 lands on its
    // last index, 3.
    EXPECT_EQ (stateValue (parseText (list, plist ("<key>Volume</key><real>1e39</real>")), "Volume"), 6.0);
    EXPECT_EQ (stateValue (parseText (list, plist ("<key>Lfo1Destination</key><real>99</real>")), "Lfo1Destination"), 3.0);
    // These three are refused before any parsing, rather than read.
    EXPECT_EQ (PresetParser::createDocument (bomb), nullptr);
    EXPECT_EQ (PresetParser::createDocument (deep), nullptr);
    EXPECT_EQ (PresetParser::createDocument (huge), nullptr);
}

TEST (PresetParser, RefusesFilesLargerThanTheLimit)
{
    TemporaryFolder temporary;
    const auto small = temporary.folder.getChildFile ("small.ilvps");
    const auto large = temporary.folder.getChildFile ("large.ilvps");
    const auto body = plist ("<key>Volume</key><real>-6</real>");

    ASSERT_TRUE (small.replaceWithText (body));
    // Adding maxDocumentSize spaces to the body puts the file past the limit whatever the body's
    // length.
    ASSERT_TRUE (large.replaceWithText (body + juce::String::repeatedString (" ", (int) PresetParser::maxDocumentSize)));

    EXPECT_NE (PresetParser::readDocument (small), nullptr);
    EXPECT_EQ (PresetParser::readDocument (large), nullptr);
    // A missing file and a folder both give no document.
    EXPECT_EQ (PresetParser::readDocument (temporary.folder.getChildFile ("missing.ilvps")), nullptr);
    EXPECT_EQ (PresetParser::readDocument (temporary.folder), nullptr);
}

TEST (PresetParser, ReadsCategories)
{
    using Names = std::vector<juce::String>;
    // The case covers the first array after a key spelt exactly "Categories". Children of any
    // element name count, empty ones are skipped and texts are lower-cased. A second Categories
    // key and arrays under other keys are ignored.
    const std::vector<std::tuple<const char*, juce::String, Names>> cases {
        { "lower-cased, in order",
          plist ("<key>Categories</key><array><string>Bass</string><string>PADS</string></array>"), { "bass", "pads" } },
        { "empty child skipped",
          plist ("<key>Categories</key><array><string>a</string><string></string><string>b</string></array>"),
          { "a", "b" } },
        { "any element name counts", plist ("<key>Categories</key><array><real>keys</real></array>"), { "keys" } },
        { "only the first array after the key",
          plist ("<key>Categories</key><array><string>a</string></array><key>Categories</key>"
                 "<array><string>b</string></array>"),
          { "a" } },
        { "key compared case-sensitively", plist ("<key>categories</key><array><string>a</string></array>"), {} },
        { "an array under another key", plist ("<key>Tags</key><array><string>a</string></array>"), {} },
        { "no categories", plist ("<key>Volume</key><real>-6</real>"), {} },
        { "unreadable", "<plist><dict>", {} },
    };

    for (const auto& [name, text, expected] : cases)
        EXPECT_EQ (categoriesOf (text), expected) << name;

    // A null document gives no categories rather than failing.
    EXPECT_TRUE (PresetParser::readCategories (nullptr).empty());
}

TEST (PresetParser, ReadsPackDescriptions)
{
    struct Case
    {
        const char* name;
        juce::String text;
        juce::String packName, description, url;
        bool maker;
    };

    // The desktop description wins in either order. The maker flag follows the key's presence,
    // whatever its value. The type is Pack for every document, even one that can't be read, whose
    // fields stay empty.
    const std::vector<Case> cases {
        { "all keys",
          plist ("<key>PackName</key><string>Keys</string><key>PackDescription</key><string>Pianos</string>"
                 "<key>WebURL</key><string>https://example.com/keys</string><key>Other</key><string>x</string>"),
          "Keys", "Pianos", "https://example.com/keys", false },
        { "desktop text first",
          plist ("<key>PackDescription_desktop</key><string>Desk</string><key>PackDescription</key><string>Mob</string>"),
          "", "Desk", "", false },
        { "desktop text last",
          plist ("<key>PackDescription</key><string>Mob</string><key>PackDescription_desktop</key><string>Desk</string>"),
          "", "Desk", "", false },
        { "maker key whatever its value", plist ("<key>KeltroPack</key><false/>"), "", "", "", true },
        { "unreadable", "<plist>", "", "", "", false },
    };

    PresetParser parser;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto document = PresetParser::createDocument (c.text);
        const auto info = parser.parsePackInfo (document.get());
        EXPECT_EQ (info.type, PresetDirectoryType::Pack);
        EXPECT_EQ (info.packName, c.packName);
        EXPECT_EQ (info.packDescription, c.description);
        EXPECT_EQ (info.webUrl.toString (false), c.url);
        EXPECT_EQ (info.isMakerPack, c.maker);
    }
}
