#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

// The one parser for every JSON file and text the plug-in reads (preferences, presets, the
// drawing and its translations, the plug-in state). Copying, comparing and writing a parsed
// document recurse once per level, so a document nested deeper than any real file is refused
// before it is built. Any thread.

// Arrays and objects nested deeper than this make a document damaged; the deepest file the
// product ships nests 11 levels.
inline constexpr int jsonNestingLimit = 64;

// What a number beyond the range of a double does to a document.
enum class NumbersBeyondDouble
{
    damage,     // the document is refused
    keepAsText, // the number is kept as its text (JsonNumberText), for stores that write back what they read
};

// Strict JSON (no comments; a leading UTF-8 byte-order mark is skipped). Nothing for text that is
// no JSON, nests deeper than jsonNestingLimit, holds a string that is not UTF-8, names a member
// twice in one object (a rewrite would keep only one of them) or, unless kept, a number beyond
// the range of a double. Never throws but for a failed allocation.
std::optional<nlohmann::json> parseNestingLimitedJson(std::string_view text,
                                                      NumbersBeyondDouble numbers = NumbersBeyondDouble::damage);

// Why parseNestingLimitedJson refuses the text, in words for the user ("it ends before its last value
// does (cut short?)", "it names the member \"x\" twice in one object"); empty when it parses.
std::string nestingLimitedJsonProblem(std::string_view text, NumbersBeyondDouble numbers = NumbersBeyondDouble::damage);
