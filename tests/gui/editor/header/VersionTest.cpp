/*
 * Tests the version helpers. parseVersion fills three ints from a text and returns whether the
 * text was exactly three numeric fields. isNewerVersion reports whether a latest text is above
 * 1.4.0.
 */
#include "gui/editor/header/Version.h"

#include <gtest/gtest.h>

#include <array>

TEST (Version, ParsesThreeFieldsAndZeroesWhatIsMissing)
{
    struct Case
    {
        const char* text;
        std::array<int, 3> values;
        bool wellFormed;
    };
    // Dash separators are accepted. From the first field that fails, that field and every later
    // one are zero, as "1..4.0" and the overflowing "1.99999999999.0" show.
    const Case cases[] = {
        { "1.4.0", { 1, 4, 0 }, true },
        { "2.10.3", { 2, 10, 3 }, true },
        { "1-4-7", { 1, 4, 7 }, true },
        { "1.5", { 1, 5, 0 }, false },
        { "3", { 3, 0, 0 }, false },
        { "", { 0, 0, 0 }, false },
        { "1.4.", { 1, 4, 0 }, false },
        { "1..4.0", { 1, 0, 0 }, false },
        { "x.y.z", { 0, 0, 0 }, false },
        { "1.4.0beta", { 1, 4, 0 }, false },
        { "1.-4.0", { 1, 0, 0 }, false },
        { "1.99999999999.0", { 1, 0, 0 }, false },
    };

    for (const auto& c : cases)
    {
        // Prefilled with 7 so that a field the parser leaves untouched shows up instead of passing
        // as zero.
        int values[3] = { 7, 7, 7 };
        EXPECT_EQ (parseVersion (values, c.text), c.wellFormed) << c.text;
        EXPECT_EQ ((std::array<int, 3> { values[0], values[1], values[2] }), c.values) << c.text;
    }
}

TEST (Version, ANewerVersionComparesFieldsAsNumbers)
{
    struct Case
    {
        const char* latest;
        bool newer;
    };
    const Case cases[] = {
        { "1.4.1", true }, { "1.5.0", true }, { "2.0.0", true }, { "1.10.0", true },
        { "1.4.0", false }, { "1.3.9", false }, { "0.9.9", false },
        // Malformed texts are never newer, however large what can be read of them.
        { "", false }, { "2", false }, { "2.0", false }, { "9.9.9-rc", false }, { "v2.0.0", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion ("1.4.0", c.latest), c.newer) << c.latest;
}
