#pragma once

#include <string>

// Reads a version text of three numbers with one separator character between them ("1.4.0",
// "2.10.3") into values. A field the text does not hold is 0. Returns true only when the text
// is exactly three numbers, none negative, with one character between each two.
bool parseVersion (int values[3], const std::string& text);

// True when `latest` is a well-formed version above `current`, field by field as numbers
// (1.10.0 is above 1.9.0). A malformed text is never newer.
bool isNewerVersion (const std::string& current, const std::string& latest);
