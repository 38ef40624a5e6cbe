#include "base/JsonNumberText.h"
#include "base/NestingLimitedJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using json = nlohmann::json;

// A document written back after a read must hold everything the text held: a name given twice in
// one object would leave only one of its values.
TEST(NestingLimitedJson, AMemberNamedTwiceInAnyObjectMakesTheDocumentDamaged)
{
    const struct
    {
        const char* what;
        const char* text;
        bool damaged;
    } rows[] = {
        { "two product members at the top", R"({"TS3X": {"favorite": "a"}, "TS3X": {"favorite": "b"}})", true },
        { "the same value twice", R"({"a": 1, "a": 1})", true },
        { "twice in an object inside an array", R"({"list": [{"name": "x"}, {"name": "y", "name": "z"}]})", true },
        { "twice three levels down", R"({"a": {"b": {"c": 1, "d": 2, "c": 3}}})", true },
        { "twice in a root array's element", R"([{"k": 1, "k": 2}])", true },
        { "the same name in sibling objects", R"({"a": {"name": 1}, "b": {"name": 2}, "c": [{"name": 3}]})", false },
        { "an inner object's name again outside it", R"({"x": {"x": {"x": 1}}})", false },
        { "names that differ only in case", R"({"Name": 1, "name": 2})", false },
        { "a name twice inside a string", R"({"text": "{\"a\": 1, \"a\": 2}"})", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(!parseNestingLimitedJson(row.text).has_value(), row.damaged) << row.what;
}

TEST(NestingLimitedJson, NumbersBeyondADoubleAreDamageOrKeptAsTheirText)
{
    const std::string tenToThe400 = "1" + std::string(400, '0');
    const struct
    {
        std::string number;
        std::string kept; // the kept text, or empty where the number is an ordinary one
    } rows[] = {
        { "1e400", "1e400" },
        { "-1.5E+999", "-1.5E+999" },
        { "123456789e99999", "123456789e99999" },
        { tenToThe400, tenToThe400 },
        { "1" + std::string(300, '0'), "" }, // beyond 64 bits, within a double
        { "1e-400", "" },                    // underflows to 0, as a double does
        { "-0.0", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.number);
        const std::string text = R"({"n": )" + row.number + "}";
        const auto kept = parseNestingLimitedJson(text, NumbersBeyondDouble::keepAsText);
        ASSERT_TRUE(kept.has_value());
        if (row.kept.empty())
        {
            EXPECT_TRUE(kept->at("n").is_number());
            EXPECT_EQ(*kept, *parseNestingLimitedJson(text));
            continue;
        }
        EXPECT_FALSE(parseNestingLimitedJson(text).has_value());
        EXPECT_FALSE(kept->at("n").is_number());
        EXPECT_FALSE(kept->at("n").is_string());
        EXPECT_EQ(JsonNumberText::of(kept->at("n")), std::optional<std::string_view>(row.kept));
    }
}

// Each kept number goes back to its own place, among ordinary numbers, strings that look like
// numbers and nested containers, and the document is written back as it was read.
TEST(NestingLimitedJson, KeptNumbersAreWrittenBackWhereTheyWere)
{
    const std::string text = "{\n"
                             "    \"a\": [\n"
                             "        1,\n"
                             "        2e999,\n"
                             "        \"3e999\",\n"
                             "        -4\n"
                             "    ],\n"
                             "    \"b\": {\n"
                             "        \"c\": -5e5000,\n"
                             "        \"d\": 0.5\n"
                             "    },\n"
                             "    \"e\": 6e600\n"
                             "}";
    const auto document = parseNestingLimitedJson(text, NumbersBeyondDouble::keepAsText);
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ(document->at("a")[0], 1);
    EXPECT_EQ(JsonNumberText::of(document->at("a")[1]), "2e999");
    EXPECT_EQ(document->at("a")[2], "3e999");
    EXPECT_EQ(document->at("a")[3], -4);
    EXPECT_EQ(JsonNumberText::of(document->at("b")["c"]), "-5e5000");
    EXPECT_EQ(document->at("b")["d"], 0.5);
    EXPECT_EQ(JsonNumberText::of(document->at("e")), "6e600");
    EXPECT_EQ(JsonNumberText::dump(*document, 4), text);
}

// Without kept numbers the writer gives what the JSON library's own dump gives.
TEST(NestingLimitedJson, TheWriterMatchesTheLibrarysDump)
{
    const json documents[] = {
        json(),
        json::object(),
        json::array(),
        json(2.5),
        json("W\xC3\xA4rme \"quoted\"\n"),
        json::parse(R"({"b": [1, [], {}, [[true, null]]], "a": {"x": {"y": "z"}, "e": {}}, "f": -0.0, "g": 1e-7})"),
        json::parse(R"([{"k": "v"}, 3, "s", [4.5]])"),
    };
    for (const json& document : documents)
        for (const int indent : { 0, 2, 4 })
            EXPECT_EQ(JsonNumberText::dump(document, indent), document.dump(indent)) << document.dump();
}
} // namespace

// Why a text is refused, in the words the stores tell the user; nothing for a text that parses. The
// reason is that of the same parse: a text refused without one would say nothing.
TEST(NestingLimitedJson, TheProblemOfARefusedTextSaysWhy)
{
    const struct
    {
        const char* what;
        std::string text;
        NumbersBeyondDouble numbers;
        std::string problem;
    } cases[] = {
        { "an object", R"({"a": [1, 2]})", NumbersBeyondDouble::damage, "" },
        { "a number beyond a double, kept", R"({"a": 1e400})", NumbersBeyondDouble::keepAsText, "" },
        { "a text cut short", R"({"a": [1, 2)", NumbersBeyondDouble::damage, "it ends before its last value does (cut short?)" },
        { "an empty text", "", NumbersBeyondDouble::damage, "it ends before its last value does (cut short?)" },
        { "bytes after the value", R"({"a": 1} x)", NumbersBeyondDouble::damage, "it is no JSON from byte 10 on" },
        { "a comment", "{\"a\": 1 // one\n}", NumbersBeyondDouble::damage, "it is no JSON from byte 9 on" },
        { "a string cut short", R"({"a": "b)", NumbersBeyondDouble::damage, "it ends before its last value does (cut short?)" },
        { "a member named twice", R"({"a": {"b": 1, "b": 2}})", NumbersBeyondDouble::damage, "it names the member \"b\" twice in one object" },
        { "65 levels of nesting", std::string(65, '[') + std::string(65, ']'), NumbersBeyondDouble::damage, "it nests deeper than 64 levels" },
        { "a number beyond a double, refused", R"({"a": 1e400})", NumbersBeyondDouble::damage, "it is no JSON from byte 11 on" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nestingLimitedJsonProblem(c.text, c.numbers), c.problem);
        EXPECT_EQ(parseNestingLimitedJson(c.text, c.numbers).has_value(), c.problem.empty());
    }
}
