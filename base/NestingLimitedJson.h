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

// The parts of a document a reader needs, for a parse that builds only those: every other part is checked
// as the parser checks everything (its syntax, a member named twice, its numbers) but never built, so that a
// file padded with values its reader never looks at costs little more than its text. Each built value has a
// role; the root's is 0.
class JsonParts
{
public:
    static constexpr int skipped = -1;

    virtual ~JsonParts() = default;
    // The role of a member of an object of the role given, or skipped.
    virtual int memberRole(int objectRole, const std::string& name) const = 0;
    // The role of an element of an array of the role given, or skipped.
    virtual int elementRole(int arrayRole) const = 0;
    // Whether an array or object in the role is built; else the placeholder stands in for it.
    virtual bool buildsContainer(int role) const = 0;
    virtual nlohmann::json placeholder(int role) const = 0;
    // Whether a value (an array or object once finished, as built) stays in its parent.
    virtual bool keeps(int role, const nlohmann::json& built) const = 0;
};

// The same check of the whole text, building only the parts given.
std::optional<nlohmann::json> parseNestingLimitedJson(std::string_view text, NumbersBeyondDouble numbers, const JsonParts& parts);
