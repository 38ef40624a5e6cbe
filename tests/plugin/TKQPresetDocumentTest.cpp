/*
 * Checks how parts of a preset document are found in its JSON: the lists of presets, the "TS3X"
 * member, and a single entry picked by uuid and occurrence. Documents are written as literal text
 * and parsed, and where a call must leave one alone, a copy taken beforehand is compared with it.
 * The functions hand back pointers and references into the caller's document, so some tests write
 * through them and then look at the document itself.
 */
#include "plugin/TKQPresetDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using json = nlohmann::json;

// The lists presetLists gives, each written out, and whether the walk left the document as it was.
struct Walk
{
    std::vector<std::string> lists;
    bool documentUnchanged = false;
};

Walk walk(const std::string& text)
{
    json document = json::parse(text);
    // As the document is not const, a lookup with operator[] would add a missing member as null;
    // comparing with this copy brings such a change to light.
    const json before = document;
    Walk result;
    // The pointers lead into the local document, so each list is turned into text before that
    // document goes out of scope. dump() without arguments writes no spaces: "[2, 3]" becomes
    // "[2,3]".
    for (const json* list : TKQPresetDocument::presetLists(document))
        result.lists.push_back(list->dump());
    result.documentUnchanged = document == before;
    return result;
}
} // namespace

TEST(TKQPresetDocument, PresetListsFollowTheSectionsAsTheReaderDoes)
{
    struct Case
    {
        const char* what;
        const char* document;
        std::vector<std::string> lists;
    };
    // In the file order case A gives [1], S has no presets and gives nothing, 7 is passed over,
    // and B gives [2,3]. An object's members come in key order, so "a" precedes "b" although the
    // text names "b" first.
    const Case cases[] = {
        { "null root", "null", {} },
        { "array root", R"([{"TS3X": {"sections": [{"presets": [1]}]}}])", {} },
        { "string root", R"("TS3X")", {} },
        { "no product member", R"({"0093": {"sections": [{"presets": [1]}]}})", {} },
        { "product not an object", R"({"TS3X": [{"presets": [1]}]})", {} },
        { "product without sections", R"({"TS3X": {"favorite": "u-1"}})", {} },
        { "null sections", R"({"TS3X": {"sections": null}})", {} },
        { "single non-object section", R"({"TS3X": {"sections": "User"}})", {} },
        { "sections in file order", R"({"TS3X": {"sections": [{"section": "A", "presets": [1]}, {"section": "S"}, 7, {"section": "B", "presets": [2, 3]}]}})", { "[1]", "[2,3]" } },
        { "sections the reader passes over", R"({"TS3X": {"sections": [{"presets": [1]}, {"section": 5, "presets": [2]}, {"section": "C", "presets": [3]}]}})", { "[3]" } },
        { "presets given as they stand", R"({"TS3X": {"sections": [{"section": "A", "presets": null}, {"section": "B", "presets": {"a": 1}}, {"section": "C", "presets": "x"}]}})", { "null", R"({"a":1})", R"("x")" } },
        { "an object of sections gives its values", R"({"TS3X": {"sections": {"b": {"section": "B", "presets": [2]}, "a": {"section": "A", "presets": [1]}}}})", { "[1]", "[2]" } },
    };
    for (const Case& c : cases)
    {
        const Walk result = walk(c.document);
        EXPECT_EQ(result.lists, c.lists) << c.what;
        EXPECT_TRUE(result.documentUnchanged) << c.what;
    }
}

TEST(TKQPresetDocument, PresetListsAreTheDocumentsOwnMembers)
{
    json document = json::parse(R"({"TS3X": {"sections": [{"section": "A", "presets": [{"uuid": "a"}]}, {"section": "B", "presets": []}]}})");
    for (json* list : TKQPresetDocument::presetLists(document))
        list->push_back(0);
    EXPECT_EQ(document["TS3X"]["sections"][0]["presets"].size(), 2u);
    EXPECT_EQ(document["TS3X"]["sections"][1]["presets"].size(), 1u);
}

TEST(TKQPresetDocument, ProductMemberIsMadeInANullRootOrAnObject)
{
    json empty;
    TKQPresetDocument::productMember(empty)["favorite"] = "u-1";
    EXPECT_EQ(empty, json::parse(R"({"TS3X": {"favorite": "u-1"}})"));

    json other = json::parse(R"({"other": {"kept": true}})");
    // A missing member is added as null, not as an object; the first assignment to a key in it, as
    // with "favorite" above, makes it one.
    EXPECT_TRUE(TKQPresetDocument::productMember(other).is_null());
    EXPECT_EQ(other, json::parse(R"({"other": {"kept": true}, "TS3X": null})"));

    json existing = json::parse(R"({"TS3X": {"sections": []}})");
    EXPECT_EQ(&TKQPresetDocument::productMember(existing), &existing["TS3X"]);
    EXPECT_EQ(existing, json::parse(R"({"TS3X": {"sections": []}})"));
}

TEST(TKQPresetDocument, ProductMemberRefusesAMalformedRoot)
{
    // The first four texts have a root of the wrong type, the last three a wrong type under
    // "TS3X". The refusal must come before the document is touched.
    for (const char* text : { "[]", "3", R"("text")", "true", R"({"TS3X": []})", R"({"TS3X": "x"})", R"({"TS3X": 0})" })
    {
        json document = json::parse(text);
        const json before = document;
        EXPECT_THROW(TKQPresetDocument::productMember(document), json::type_error) << text;
        EXPECT_EQ(document, before) << text;
    }
}

TEST(TKQPresetDocument, FindEntryCountsOnlyListedEntriesWithTheUuid)
{
    json document = json::parse(R"({"TS3X": {"sections": [
        {"presets": [{"name": "untitled section", "uuid": "d"}]},
        {"section": "A", "presets": [{"name": "a", "uuid": "d"}, {"name": 1, "uuid": "d"}, {"name": "x", "uuid": "e"}]},
        {"section": "B", "presets": {"k": {"name": "b", "uuid": "d"}}}]}})");
    const json before = document;
    // Counting runs across sections. The "d" in the untitled section and the one whose name is 1
    // are skipped, so occurrence 0 is "a", 1 is "b" from the object of presets, and 2 finds
    // nothing, which a null name stands for.
    const struct
    {
        uint32_t occurrence;
        const char* name;
    } cases[] = { { 0, "a" }, { 1, "b" }, { 2, nullptr } };
    for (const auto& c : cases)
    {
        const auto place = TKQPresetDocument::findEntry(document, "d", c.occurrence);
        ASSERT_EQ(place.has_value(), c.name != nullptr) << c.occurrence;
        if (place)
        {
            EXPECT_EQ((*place->entry)["name"], c.name);
        }
    }
    EXPECT_FALSE(TKQPresetDocument::findEntry(document, "none", 0).has_value());
    EXPECT_EQ(document, before);
}
