#include "plugin/PrefType.h"
#include "plugin/TKQPreferenceStore.h"

#include "base/HostileEntries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using json = nlohmann::json;

const std::string makerWide = "com.quorvane";

// Each case gets a configuration folder of its own, so that the process-wide store reads it afresh.
class PreferenceStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qvn-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    // A fresh configuration folder; the maker-wide file in it.
    fs::path freshFile(const std::string& name)
    {
        const fs::path config = root / name;
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        return TKQPreferenceStore::fileFor(makerWide);
    }

    static json parsedFile(const fs::path& file) { return json::parse(HostileEntries::at(file).content); }

    fs::path root;
};

const std::string otherProducts = R"({"com.other.Theme": "Dusk", "Zoom": 150})";

TEST_F(PreferenceStoreTest, HostileFilesKeepTheirBytesOrAreCopiedAsideBeforeTheyAreReplaced)
{
    enum class Kept
    {
        untouched,   // the entry stays as it was; the value set lives in memory
        copiedAside, // the bytes are in "<file>.damaged"; the file holds the values of this run
        merged,      // the file's keys stay beside the value set
    };
    struct Row
    {
        const char* what;
        std::function<void(const fs::path&)> place;
        Kept kept;
        bool readableByRoot = true;
    };
    const auto bytes = [](std::string text) { return [text](const fs::path& file) { HostileEntries::writeFile(file, text); }; };
    const Row rows[] = {
        { "a folder", HostileEntries::makeFolder, Kept::untouched },
        { "a link loop: every open fails, as for a file of mode 000", HostileEntries::makeLinkLoop, Kept::untouched },
        { "a dangling link", HostileEntries::makeDanglingLink, Kept::untouched },
        { "a FIFO", HostileEntries::makeFifo, Kept::untouched },
        { "a file over the size limit", bytes("{" + std::string(TKQPreferenceStore::maximumFileBytes, ' ') + "}"), Kept::untouched },
        { "a file of mode 000",
          [](const fs::path& file) {
              HostileEntries::writeFile(file, otherProducts);
              fs::permissions(file, fs::perms::none);
          },
          Kept::untouched, false },
        { "1,000,000 nested arrays under another product's key",
          bytes(R"({"com.other.Deep": )" + HostileEntries::nestedArrays(1'000'000) + "}"), Kept::copiedAside },
        { "a number beyond a double beside other products' keys", bytes(R"({"Zoom": 150, "Gain": 1e400, "Theme": "Dusk"})"), Kept::copiedAside },
        { "a file cut off", bytes(R"({"Zoom": 150, "The)"), Kept::copiedAside },
        { "an array", bytes("[1, 2]"), Kept::copiedAside },
        { "a string that is not UTF-8", bytes("{\"Name\": \"\xC3\x28\"}"), Kept::copiedAside },
        { "an empty file", bytes(""), Kept::copiedAside },
        { "64 levels of nesting, the most a file may have", bytes(R"({"Deep": )" + HostileEntries::nestedArrays(63) + "}"), Kept::merged },
        { "other products' keys", bytes(otherProducts), Kept::merged },
    };

    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = freshFile("row" + std::to_string(index++));
        row.place(file);
        if (!row.readableByRoot && ::access(file.c_str(), R_OK) == 0)
            continue; // root reads it anyway: the link loop stands for this row
        const Entry before = HostileEntries::at(file);
        const fs::path damaged = TKQPreferenceStore::damagedCopyOf(file);

        PrefType pref(makerWide, "Tooltips");
        EXPECT_NO_THROW(pref.getInt());
        EXPECT_FALSE(pref.ok);
        EXPECT_NO_THROW({
            pref.setInt(0);
            synchronizePreferences(makerWide);
            synchronizePreferences(makerWide);
        });

        // The value set is there for the rest of the run, whatever the file.
        PrefType again(makerWide, "Tooltips");
        EXPECT_EQ(again.getInt(), 0);
        EXPECT_TRUE(again.ok);

        switch (row.kept)
        {
        case Kept::untouched:
            EXPECT_EQ(HostileEntries::at(file), before);
            EXPECT_EQ(HostileEntries::at(damaged), Entry {});
            break;
        case Kept::copiedAside:
            EXPECT_EQ(HostileEntries::at(damaged), before);
            EXPECT_EQ(parsedFile(file), json({ { "Tooltips", 0 } }));
            break;
        case Kept::merged:
        {
            json expected = json::parse(before.content);
            expected["Tooltips"] = 0;
            EXPECT_EQ(parsedFile(file), expected);
            EXPECT_EQ(HostileEntries::at(damaged), Entry {});
            break;
        }
        }
    }
}

TEST_F(PreferenceStoreTest, ValuesKeptInMemoryReachTheFileOnceItCanBeRead)
{
    const fs::path file = freshFile("folder");
    HostileEntries::makeFolder(file);
    PrefType(makerWide, "DarkMode").setInt(1);
    synchronizePreferences(makerWide);
    EXPECT_EQ(HostileEntries::at(file).kind, Entry::Kind::folder);

    fs::remove_all(file);
    synchronizePreferences(makerWide);
    EXPECT_EQ(parsedFile(file), json({ { "DarkMode", 1 } }));
}

TEST_F(PreferenceStoreTest, TheDamagedCopyIsOverwrittenTheNextTime)
{
    const fs::path file = freshFile("twice");
    const fs::path damaged = TKQPreferenceStore::damagedCopyOf(file);
    HostileEntries::writeFile(file, "first damage");
    PrefType(makerWide, "Metering").setInt(1);
    synchronizePreferences(makerWide);
    EXPECT_EQ(HostileEntries::at(damaged).content, "first damage");

    HostileEntries::writeFile(file, "second damage");
    PrefType(makerWide, "Metering").setInt(0);
    synchronizePreferences(makerWide);
    EXPECT_EQ(HostileEntries::at(damaged).content, "second damage");
    // What this run knew stands in for the damaged file.
    EXPECT_EQ(parsedFile(file), json({ { "Metering", 0 } }));
}

TEST_F(PreferenceStoreTest, ADamagedFileWhoseCopyCannotBeKeptStays)
{
    const fs::path file = freshFile("nocopy");
    HostileEntries::writeFile(file, R"({"Zoom": 1e400})");
    HostileEntries::makeFolder(TKQPreferenceStore::damagedCopyOf(file));
    PrefType(makerWide, "Metering").setInt(1);
    synchronizePreferences(makerWide);
    EXPECT_EQ(HostileEntries::at(file).content, R"({"Zoom": 1e400})");
    EXPECT_EQ(PrefType(makerWide, "Metering").getInt(), 1);
}
} // namespace
