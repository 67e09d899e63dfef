/*
 * Reads three-number version texts and compares them; isNewerVersion parses both texts through
 * parseVersion and answers false as soon as either fails, so a malformed text never counts as
 * newer.
 */
#include "gui/editor/header/Version.h"

#include <sstream>

bool parseVersion (int values[3], const std::string& text)
{
    values[0] = values[1] = values[2] = 0;

    std::istringstream stream (text);
    for (int i = 0; i < 3; ++i)
    {
        // Any single character is taken as the separator; a text that ends right after a field
        // fails here.
        if (i > 0 && stream.get() == std::istringstream::traits_type::eof())
            return false;

        int field = 0;
        if (! (stream >> field) || field < 0)
            return false;
        values[i] = field;
    }

    // Nothing may follow the third number.
    return stream.peek() == std::istringstream::traits_type::eof();
}

bool isNewerVersion (const std::string& current, const std::string& latest)
{
    int ours[3], theirs[3];
    if (! parseVersion (ours, current) || ! parseVersion (theirs, latest))
        return false;

    // The first differing field decides: 1.9.0 against 1.10.0 stops at 9 < 10.
    for (int i = 0; i < 3; ++i)
        if (ours[i] != theirs[i])
            return ours[i] < theirs[i];
    return false;
}
