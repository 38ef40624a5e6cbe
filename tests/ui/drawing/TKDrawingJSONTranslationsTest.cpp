#include "base/TextTestSandbox.h"

#include "base/FileContents.h"
#include "base/HostileEntries.h"

#include "ui/drawing/TKDrawingJSON.h"
#include "ui/drawing/TKDrawingLayer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <filesystem>
#include <functional>
#include <string>

// The translations file as users have it: one in their data folder that may be damaged, huge,
// unreadable or of the wrong shape, and the intact copy in the plug-in's bundle. Nothing here
// ever writes either file.
namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using json = nlohmann::json;

const std::string relative = "v3.15.0/0093_i18n.gz";
const std::string frenchLabels = R"({"clump-labels": {"fr": [{"default": {"fill": ["f", 4278190080]}, "bounds": [0, 0, 1, 1]}]}})";

std::string gzip(const std::string& text)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zipped(out, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        zipped.write(text.data(), text.size());
    }
    return { static_cast<const char*>(out.getData()), out.getDataSize() };
}

class TranslationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bundle = processSandbox.dataHome().parent_path() / ("bundle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        HostileEntries::writeFile(bundleFile(), gzip(frenchLabels));
    }

    void TearDown() override
    {
        fs::remove_all(bundle);
        fs::remove_all(userFile());
    }

    static fs::path userFile() { return processSandbox.dataHome() / "Quorvane" / relative; }
    fs::path bundleFile() const { return bundle / "Contents" / "Resources" / relative; }

    fs::path bundle;
};

bool hasFrench(const json& drawing)
{
    return drawing.at("clump-labels").contains("fr");
}
} // namespace

TEST_F(TranslationsTest, AnUnusableFileInTheDataFolderGivesWayToTheBundlesCopy)
{
    const auto bytes = [](std::string data) { return [data](const fs::path& file) { HostileEntries::writeFile(file, data); }; };
    const struct Row
    {
        const char* what;
        std::function<void(const fs::path&)> place;
    } rows[] = {
        { "a folder", HostileEntries::makeFolder },
        { "a link loop: every open fails, as for a file of mode 000", HostileEntries::makeLinkLoop },
        { "a FIFO", HostileEntries::makeFifo },
        { "no gzip stream", bytes("plain text") },
        { "gzip cut off", bytes(gzip(frenchLabels).substr(0, 20)) },
        { "gzip of text that is no JSON", bytes(gzip("{\"clump-labels\": ")) },
        { "gzip of an array", bytes(gzip("[1, 2]")) },
        { "gzip of an empty text", bytes(gzip("")) },
        { "gzip that unpacks beyond the limit", bytes(gzip("{" + std::string(maximumDrawingJsonBytes, ' ') + "}")) },
        { "1,000,000 nested arrays", bytes(gzip(R"({"bg": )" + HostileEntries::nestedArrays(1'000'000) + "}")) },
        { "a number beyond a double", bytes(gzip(R"({"md5": 1e400})")) },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        fs::remove_all(userFile());
        row.place(userFile());
        const Entry userBefore = HostileEntries::at(userFile());
        const Entry bundleBefore = HostileEntries::at(bundleFile());

        TKDrawingJSON drawing;
        const auto english = drawing.document();
        ASSERT_NO_THROW(mergeTranslations(drawing, bundle));
        EXPECT_TRUE(hasFrench(*drawing.document()));
        EXPECT_TRUE(drawing.document()->at("bg") == english->at("bg"));

        EXPECT_EQ(HostileEntries::at(userFile()), userBefore);
        EXPECT_EQ(HostileEntries::at(bundleFile()), bundleBefore);
    }
}

// A file that parses is used, but an item of another kind than the one it would replace is left
// out: the drawing keeps its shape and its English items.
TEST_F(TranslationsTest, ItemsOfTheWrongKindArePassedOver)
{
    const struct Row
    {
        const char* file;
        const char* unchanged; // a JSON pointer into the drawing
    } rows[] = {
        { R"({"bg": {"x": 1}, "clump-labels": {"fr": []}})", "/bg" },
        { R"({"clump-labels": {"en": {}, "fr": []}})", "/clump-labels/en" },
        { R"({"param-labels": {"0": {"en": 5}, "1": "text"}, "clump-labels": {"fr": []}})", "/param-labels" },
        { R"({"md5": [1], "flags": {"arm": null}, "clump-labels": {"fr": []}})", "/flags" },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        HostileEntries::writeFile(userFile(), gzip(row.file));
        const Entry userBefore = HostileEntries::at(userFile());

        TKDrawingJSON drawing;
        const auto english = drawing.document();
        ASSERT_NO_THROW(mergeTranslations(drawing, bundle));
        const json& merged = *drawing.document();
        EXPECT_TRUE(hasFrench(merged)); // from this file, not the bundle's
        // Compared without printing: a difference would print the whole drawing.
        const json::json_pointer unchanged(row.unchanged);
        EXPECT_TRUE(merged.at(unchanged) == english->at(unchanged));
        EXPECT_TRUE(merged.at("md5") == english->at("md5"));
        EXPECT_EQ(HostileEntries::at(userFile()), userBefore);
    }
}

TEST_F(TranslationsTest, WithNoUsableFileTheLabelsAreEnglish)
{
    HostileEntries::writeFile(userFile(), "damaged");
    HostileEntries::writeFile(bundleFile(), "damaged too");

    TKDrawingJSON drawing;
    const auto english = drawing.document();
    mergeTranslations(drawing, bundle);
    EXPECT_EQ(drawing.document(), english);

    const json& clumps = english->at("clump-labels");
    ASSERT_TRUE(clumps.contains("en"));
    EXPECT_EQ(itemsInLanguage(clumps, "fr"), &clumps.at("en"));
    EXPECT_EQ(itemsInLanguage(english->at("param-labels").at("1"), "fr"), &english->at("param-labels").at("1").at("en"));
    EXPECT_EQ(itemsInLanguage(json::object({ { "fr", 1 } }), "fr")->get<int>(), 1);
    EXPECT_EQ(itemsInLanguage(json::object(), "fr"), nullptr);
    EXPECT_EQ(itemsInLanguage(clumps, ""), nullptr);
    EXPECT_EQ(itemsInLanguage(clumps, "none"), nullptr); // no language draws no text
    EXPECT_EQ(itemsInLanguage(json::array(), "fr"), nullptr);
}

// The translations are read as the system reads them: a file reached through a link in a folder others
// may write (a studio's shared data folder) is used, where a per-user file there would not be read.
TEST_F(TranslationsTest, AFileBehindALinkInAFolderOthersMayWriteIsRead)
{
    const std::string german = R"({"clump-labels": {"de": [{"default": {"fill": ["f", 4278190080]}, "bounds": [0, 0, 1, 1]}]}})";
    const fs::path shared = bundle / "shared" / "0093_i18n.gz";
    HostileEntries::writeFile(shared, gzip(german));
    fs::create_directories(userFile().parent_path());
    fs::permissions(userFile().parent_path(), fs::perms::all);
    fs::create_symlink(shared, userFile());
    EXPECT_EQ(readWholeFile(userFile(), maximumDrawingJsonBytes).status, FileContents::Status::foreignLink);

    TKDrawingJSON drawing;
    mergeTranslations(drawing, bundle);
    EXPECT_TRUE(drawing.document()->at("clump-labels").contains("de"));
    EXPECT_FALSE(hasFrench(*drawing.document())); // not the bundle's copy
    fs::permissions(userFile().parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                                                  | fs::perms::others_read | fs::perms::others_exec);
}
