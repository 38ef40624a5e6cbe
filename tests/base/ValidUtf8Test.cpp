/*
 * Feeds well-formed and broken byte strings through the conversion and compares the exact bytes
 * that come back; well-formed text must pass through unchanged.
 */
#include "base/ValidUtf8.h"

#include <gtest/gtest.h>

#include <string>

TEST(ValidUtf8, IllFormedSequencesBecomeOneReplacementCharacterPerMaximalPart)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // The number of replacements depends on how far a sequence could still be valid. E2 98 is a
    // proper start of a character, so the pair gives one. After E0 the next byte must be at least
    // A0, so in E0 80 AF no two bytes belong together and three result.
    const struct
    {
        const char* what;
        std::string bytes;
        std::string text;
    } rows[] = {
        { "ASCII", "Lo-Fi 12", "Lo-Fi 12" },
        { "two-, three- and four-byte characters", "W\xC3\xA4rme \xE2\x98\x95 \xF0\x9F\x8E\xB8", "W\xC3\xA4rme \xE2\x98\x95 \xF0\x9F\x8E\xB8" },
        { "a Latin-1 byte", "Caf\xE9 Bus", "Caf" + fffd + " Bus" },
        { "a lone continuation byte", "a\x80z", "a" + fffd + "z" },
        { "a lead byte before ASCII", "\xC3(", fffd + "(" },
        { "a three-byte character cut short", "\xE2\x98 end", fffd + " end" },
        { "a four-byte character cut short at the end", "x\xF0\x9F\x8E", "x" + fffd },
        { "an overlong slash", "\xC0\xAF", fffd + fffd },
        { "an overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd },
        { "a surrogate", "\xED\xA0\x80", fffd + fffd + fffd },
        { "past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "bytes that never occur", "\xFE\xFF", fffd + fffd },
        { "the highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(withReplacementCharacters(row.bytes), row.text) << row.what;
}
