#include "plugin/PrefType.h"
#include "plugin/TKQPreferenceRetry.h"
#include "plugin/TKQPreferenceStore.h"

#include "base/DamagedFileCopies.h"
#include "base/FaultyFileSystemCalls.h"
#include "base/FileUpdateLock.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/LockEntries.h"
#include "base/MessageLoopPoll.h"
#include "base/NestingLimitedJson.h"
#include "base/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <pwd.h>
#include <string>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using HostileEntries::utf16;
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
    // As the store reads it: a number beyond a double is kept as its text.
    static json keptNumbersOf(const std::string& text)
    {
        return parseNestingLimitedJson(text, NumbersBeyondDouble::keepAsText).value_or(json("not read"));
    }

    fs::path root;
};

const std::string otherProducts = R"({"com.other.Theme": "Dusk", "Zoom": 150})";

TEST_F(PreferenceStoreTest, HostileFilesKeepTheirBytesOrAreCopiedAsideBeforeTheyAreReplaced)
{
    enum class Kept
    {
        untouched,   // the entry stays as it was; the value set lives in memory
        copiedAside, // the bytes are in "<file>.damaged"; the file holds the values of this run
        merged,      // the file's keys stay beside the value set, a number beyond a double as its text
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
        { "a file cut off", bytes(R"({"Zoom": 150, "The)"), Kept::copiedAside },
        { "an array", bytes("[1, 2]"), Kept::copiedAside },
        { "a string that is not UTF-8", bytes("{\"Name\": \"\xC3\x28\"}"), Kept::copiedAside },
        { "an empty file", bytes(""), Kept::copiedAside },
        { "UTF-16 big-endian without a byte-order mark", bytes(utf16(otherProducts, true)), Kept::copiedAside },
        { "UTF-16 little-endian with its byte-order mark", bytes("\xFF\xFE" + utf16(otherProducts, false)), Kept::copiedAside },
        { "a file of NULs", bytes(std::string(4096, '\0')), Kept::copiedAside },
        { "an object after a NUL", bytes(std::string("\0", 1) + otherProducts), Kept::copiedAside },
        { "another product's key named twice", bytes(R"({"Zoom": 150, "Zoom": 200})"), Kept::copiedAside },
        { "a key named twice in another product's object",
          bytes(R"({"com.other.Window": {"x": 1, "y": 2, "x": 3}, "Zoom": 150})"), Kept::copiedAside },
        { "a number beyond a double beside other products' keys", bytes(R"({"Zoom": 150, "Gain": 1e400, "Theme": "Dusk"})"), Kept::merged },
        { "numbers beyond a double deep in another product's value",
          bytes(R"({"com.other.Curve": [0.5, -2E+999, {"peak": 1e400}], "Zoom": 150})"), Kept::merged },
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
        const fs::path damaged = damagedCopyOf(file);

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
            json expected = keptNumbersOf(before.content);
            expected["Tooltips"] = 0;
            EXPECT_EQ(keptNumbersOf(HostileEntries::at(file).content), expected);
            EXPECT_EQ(HostileEntries::at(damaged), Entry {});
            break;
        }
        }
    }
}

namespace
{
// A socket bound at the path, as a program listening there leaves it.
void makeSocket(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::close(descriptor);
}
} // namespace

// Every file that cannot keep the values set says why, on stderr once per file and to the editor
// (problemOf), and the setups that kept them before say nothing. Each row: the reason told, and the
// entry at the path byte for byte where nothing could be written.
TEST_F(PreferenceStoreTest, AFileThatCannotKeepTheValuesSaysWhy)
{
    const auto bytes = [](std::string text) { return [text](const fs::path& file) { HostileEntries::writeFile(file, text); }; };
    const auto noFault = FaultyFileSystemCalls::Fault { "none" };
    struct Row
    {
        std::string what;
        std::function<void(const fs::path&)> place;
        FaultyFileSystemCalls::Fault fault;
        std::string reason; // empty: nothing told, the file holds the values
    };
    std::vector<Row> rows = {
        { "no file yet", [](const fs::path&) {}, noFault, "" },
        { "other products' keys", bytes(otherProducts), noFault, "" },
        { "a damaged file with a free name for its copy", bytes("{\"Zoom\": "), noFault, "" },
        { "a folder", HostileEntries::makeFolder, noFault, "a folder is there, not a file" },
        { "a FIFO", HostileEntries::makeFifo, noFault, "a FIFO is there, not a file" },
        { "a socket", makeSocket, noFault, "a socket is there, not a file" },
        { "a link loop: every open fails, as for a file of mode 000", HostileEntries::makeLinkLoop, noFault, std::strerror(ELOOP) },
        { "a folder root made, where the temporary is refused", bytes(otherProducts),
          { "EACCES creating the temporary", FaultyFileSystemCalls::Step::temporaryOpen, EACCES }, std::strerror(EACCES) },
        { "a damaged file whose copy meets a full disk", bytes("{\"Zoom\": "), { "no room", FaultyFileSystemCalls::Step::none, 0, 0 },
          "it is damaged, and its copy <copy> could not be written: " + std::string(std::strerror(ENOSPC)) },
        { "a damaged file with every name for its copy taken",
          [](const fs::path& file) {
              HostileEntries::writeFile(file, "{\"Zoom\": ");
              for (int number = 0; number < keptDamagedCopies; ++number)
                  HostileEntries::makeFolder(damagedCopyOf(file, number));
          },
          noFault, "it is damaged, and every name beside it for a copy (com.quorvane.json.damaged to com.quorvane.json.damaged.4) is taken" },
    };
    for (const auto& fault : FaultyFileSystemCalls::storeFaults())
        rows.push_back({ fault.what, bytes(otherProducts), fault,
                         std::strerror(fault.step == FaultyFileSystemCalls::Step::none ? ENOSPC : fault.error) });

    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = freshFile("told" + std::to_string(index++));
        row.place(file);
        const Entry before = HostileEntries::at(file);
        std::string reason = row.reason;
        if (const size_t copy = reason.find("<copy>"); copy != std::string::npos)
            reason.replace(copy, 6, damagedCopyOf(file).string());

        ::testing::internal::CaptureStderr();
        {
            FaultyFileSystemCalls calls(row.fault);
            const ScopedFileSystemCalls installed(calls);
            PrefType(makerWide, "Zoom").setInt(125);
            synchronizePreferences(makerWide);
            PrefType(makerWide, "Zoom").setInt(150);
            synchronizePreferences(makerWide);
        }
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(PrefType(makerWide, "Zoom").getInt(), 150);
        if (reason.empty())
        {
            EXPECT_EQ(told, "");
            EXPECT_EQ(TKQPreferenceStore::shared().problemOf(makerWide), std::nullopt);
            EXPECT_EQ(parsedFile(file)["Zoom"], 150);
            continue;
        }
        EXPECT_EQ(TKQPreferenceStore::shared().problemOf(makerWide), reason);
        EXPECT_EQ(told, "Qvn Tessaline 3: the preferences \"" + file.string() + "\" cannot be kept: " + reason
                            + ". What is set in this run lasts only until it ends.\n");
        if (row.fault.step != FaultyFileSystemCalls::Step::none || row.fault.roomLeft != SIZE_MAX)
        {
            EXPECT_EQ(HostileEntries::at(file), before);
            // Once the disk has room again the values reach the file, and nothing is left to tell.
            synchronizePreferences(makerWide);
            EXPECT_EQ(parsedFile(file)["Zoom"], 150);
            EXPECT_EQ(TKQPreferenceStore::shared().problemOf(makerWide), std::nullopt);
        }
        else
            EXPECT_EQ(HostileEntries::at(file), before);
    }
}

// An editor is told one problem of the run, once, however many files and synchronizes meet one; a
// problem whose file was written after all before any editor took it is not told.
TEST_F(PreferenceStoreTest, AnEditorIsToldTheFirstProblemOfTheRunOnce)
{
    TKQPreferenceStore& store = TKQPreferenceStore::shared();
    // Another case's problem may still wait: the first one taken from here on is this case's or that.
    const fs::path written = freshFile("passing");
    HostileEntries::writeFile(written, otherProducts);
    {
        FaultyFileSystemCalls calls(FaultyFileSystemCalls::Fault { "no room", FaultyFileSystemCalls::Step::none, 0, 0 });
        const ScopedFileSystemCalls installed(calls);
        PrefType(makerWide, "Zoom").setInt(150);
        synchronizePreferences(makerWide);
    }
    synchronizePreferences(makerWide);
    ASSERT_EQ(store.problemOf(makerWide), std::nullopt);

    const fs::path folder = freshFile("first");
    HostileEntries::makeFolder(folder);
    ::testing::internal::CaptureStderr();
    PrefType(makerWide, "Zoom").setInt(200);
    synchronizePreferences(makerWide);
    const auto first = store.takeProblemToTell();
    ASSERT_TRUE(first.has_value());
    if (first->file == folder)
    {
        EXPECT_EQ(first->reason, "a folder is there, not a file");
    }
    EXPECT_NE(first->file, written);

    const fs::path fifo = freshFile("second");
    HostileEntries::makeFifo(fifo);
    PrefType(makerWide, "Zoom").setInt(100);
    synchronizePreferences(makerWide);
    EXPECT_EQ(store.takeProblemToTell(), std::nullopt);
    EXPECT_EQ(store.problemOf(makerWide), "a FIFO is there, not a file");
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(fifo.string()), std::string::npos) << "stderr still names each file";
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

// Another product that keeps writing what we cannot read: each damaged version is kept once, in
// the order found, and no kept copy is ever overwritten, the user's own file (the first) least of all.
TEST_F(PreferenceStoreTest, EachDamagedVersionIsKeptOnceAndNoKeptCopyIsOverwritten)
{
    const fs::path file = freshFile("versions");
    const auto copies = [&file] {
        std::vector<std::string> kept;
        for (int number = 0; number < keptDamagedCopies + 1; ++number)
        {
            const Entry copy = HostileEntries::at(damagedCopyOf(file, number));
            kept.push_back(copy.kind == Entry::Kind::missing ? "-" : copy.content);
        }
        return kept;
    };
    const auto startWith = [&](const std::string& bytes, int tooltips) {
        HostileEntries::writeFile(file, bytes);
        PrefType(makerWide, "Tooltips").setInt(tooltips);
        synchronizePreferences(makerWide);
    };

    EXPECT_EQ(damagedCopyOf(file, 0), file.string() + ".damaged");
    EXPECT_EQ(damagedCopyOf(file, 2), file.string() + ".damaged.2");

    startWith("{\"Zoom\": 150, \"Theme\": ", 1);
    startWith("{\"Zoom\": 150, \"Theme\": ", 0); // the same damage again
    EXPECT_EQ(copies(), (std::vector<std::string> { "{\"Zoom\": 150, \"Theme\": ", "-", "-", "-", "-", "-" }));
    EXPECT_EQ(parsedFile(file), json({ { "Tooltips", 0 } }));

    for (int version = 1; version < keptDamagedCopies; ++version)
        startWith("damaged " + std::to_string(version), version % 2);
    startWith("damaged 2", 1); // a version kept before, not the last one
    EXPECT_EQ(copies(), (std::vector<std::string> { "{\"Zoom\": 150, \"Theme\": ", "damaged 1", "damaged 2", "damaged 3", "damaged 4", "-" }));
    EXPECT_EQ(parsedFile(file), json({ { "Tooltips", 1 } }));

    // Every copy taken: the next damaged version stays where it is, and the value lives on in memory.
    startWith("damaged 5", 0);
    EXPECT_EQ(HostileEntries::at(file).content, "damaged 5");
    EXPECT_EQ(copies(), (std::vector<std::string> { "{\"Zoom\": 150, \"Theme\": ", "damaged 1", "damaged 2", "damaged 3", "damaged 4", "-" }));
    EXPECT_EQ(PrefType(makerWide, "Tooltips").getInt(), 0);
}

// The user's own keys in a file another product wrote a number beyond a double into are read and
// kept; a key of ours that holds such a number reads as no value and is then set anew.
TEST_F(PreferenceStoreTest, ANumberBeyondADoubleSpoilsOnlyItsOwnKey)
{
    const fs::path file = freshFile("beyond");
    const std::string text = R"({"DarkMode": 1, "Language": "fr", "Metering": 1e400, "com.other.Gain": -3e999})";
    HostileEntries::writeFile(file, text);

    PrefType darkMode(makerWide, "DarkMode");
    EXPECT_EQ(darkMode.getInt(), 1);
    EXPECT_TRUE(darkMode.ok);
    PrefType language(makerWide, "Language");
    EXPECT_EQ(language.getString(), "fr");
    EXPECT_TRUE(language.ok);
    PrefType metering(makerWide, "Metering");
    metering.getInt();
    EXPECT_FALSE(metering.ok);

    metering.setInt(0);
    synchronizePreferences(makerWide);
    const std::string after = HostileEntries::at(file).content;
    EXPECT_EQ(keptNumbersOf(after), keptNumbersOf(R"({"DarkMode": 1, "Language": "fr", "Metering": 0, "com.other.Gain": -3e999})"));
    EXPECT_NE(after.find("\"com.other.Gain\": -3e999"), std::string::npos) << after;
    EXPECT_EQ(HostileEntries::at(damagedCopyOf(file)), Entry {});
}

TEST_F(PreferenceStoreTest, ADamagedFileWhoseCopyCannotBeKeptStays)
{
    const fs::path file = freshFile("nocopy");
    HostileEntries::writeFile(file, R"({"Zoom": 1, "Zoom": 2})");
    for (int number = 0; number < keptDamagedCopies; ++number)
        HostileEntries::makeFolder(damagedCopyOf(file, number));
    PrefType(makerWide, "Metering").setInt(1);
    synchronizePreferences(makerWide);
    EXPECT_EQ(HostileEntries::at(file).content, R"({"Zoom": 1, "Zoom": 2})");
    EXPECT_EQ(PrefType(makerWide, "Metering").getInt(), 1);
}
// A write that fails at any step leaves the file byte for byte and no temporary beside it; the value
// stays set and reaches the file at the next synchronize that can write.
TEST_F(PreferenceStoreTest, AFailedWriteKeepsTheFileAndTheValueForTheNextSynchronize)
{
    int index = 0;
    for (const auto& fault : FaultyFileSystemCalls::storeFaults())
    {
        SCOPED_TRACE(fault.what);
        const fs::path file = freshFile("fault" + std::to_string(index++));
        HostileEntries::writeFile(file, otherProducts);
        FaultyFileSystemCalls calls(fault);
        {
            const ScopedFileSystemCalls installed(calls);
            PrefType(makerWide, "Tooltips").setInt(1);
            synchronizePreferences(makerWide);
        }
        EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::file, otherProducts }));
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            EXPECT_TRUE(entry.path() == file || entry.path() == FileUpdateLock::lockFileOf(file)) << entry.path();

        synchronizePreferences(makerWide);
        json expected = json::parse(otherProducts);
        expected["Tooltips"] = 1;
        EXPECT_EQ(parsedFile(file), expected);
    }
}

// Where no lock can be had (flock refused, a lock entry that cannot be opened at all) the values are
// written unlocked, as before the lock existed; a lock entry that cannot be opened for writing is
// locked read-only. Each row: the file holds the merged values, the lock entry (and what a link
// there leads to) stays byte for byte.
TEST_F(PreferenceStoreTest, WhereNoLockCanBeHadTheValuesAreWrittenUnlocked)
{
    int index = 0;
    for (const auto& row : LockEntries::writingRows())
    {
        SCOPED_TRACE(row.what);
        const fs::path file = freshFile("unlocked" + std::to_string(index++));
        HostileEntries::writeFile(file, otherProducts);
        const fs::path lockFile = FileUpdateLock::lockFileOf(file);
        row.place(lockFile);
        const Entry lockBefore = HostileEntries::at(lockFile);
        const Entry linkedBefore = HostileEntries::at(LockEntries::linkedFileBeside(lockFile));

        FaultyFileSystemCalls calls(row.fault);
        {
            const ScopedFileSystemCalls installed(calls);
            PrefType(makerWide, "Tooltips").setInt(1);
            synchronizePreferences(makerWide);
        }
        json expected = json::parse(otherProducts);
        expected["Tooltips"] = 1;
        EXPECT_EQ(parsedFile(file), expected);
        if (lockBefore.kind != Entry::Kind::missing)
        {
            EXPECT_EQ(HostileEntries::at(lockFile), lockBefore);
        }
        EXPECT_EQ(HostileEntries::at(LockEntries::linkedFileBeside(lockFile)), linkedBefore);
    }
}

// Another instance that holds the file's lock and never lets go (hung, stopped) does not hold up the
// message thread: the synchronize tries once and returns at once, the file stays byte for byte and the
// value stays set; the next synchronize after the holder let go writes it.
TEST_F(PreferenceStoreTest, AHolderThatNeverLetsGoLeavesTheValueForTheNextSynchronizeWithoutWaiting)
{
    const fs::path file = freshFile("held");
    HostileEntries::writeFile(file, otherProducts);
    LockEntries::OtherHolder holder(FileUpdateLock::lockFileOf(file));
    ASSERT_TRUE(holder.locked);

    const auto start = std::chrono::steady_clock::now();
    PrefType(makerWide, "Zoom").setInt(200);
    synchronizePreferences(makerWide);
    synchronizePreferences(makerWide);
    // Generous: the lock is not waited for at all (it was for 5 s a synchronize).
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
    EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::file, otherProducts }));
    EXPECT_EQ(PrefType(makerWide, "Zoom").getInt(), 200);

    holder.letGo();
    synchronizePreferences(makerWide);
    json expected = json::parse(otherProducts);
    expected["Zoom"] = 200;
    EXPECT_EQ(parsedFile(file), expected);
}

// A value another instance's lock kept out is tried again on the message thread while the plug-in
// runs, without waiting, and once more, waiting about a second, when its last instance ends (the
// plug-in unloading, the Standalone quitting). Each row: when the holder lets go; the file stays byte
// for byte while it holds and then holds the value.
TEST_F(PreferenceStoreTest, AValueAHeldLockKeptOutIsStoredOnceTheHolderLetsGo)
{
    enum class LetsGo
    {
        whileRunning,
        whileRunningOnAFullDisk,
        whileTheEndWaits,
        never,
    };
    const struct Row
    {
        const char* what;
        LetsGo when;
    } rows[] = {
        { "the holder lets go while the plug-in runs: the retry stores it", LetsGo::whileRunning },
        { "the holder lets go on a full disk: the retry's write fails and ends, the end stores it once there is room",
          LetsGo::whileRunningOnAFullDisk },
        { "the holder lets go while the last instance's end waits: stored then", LetsGo::whileTheEndWaits },
        { "the holder never lets go: the end returns within its bound and the value waits in memory", LetsGo::never },
    };
    const juce::ScopedJuceInitialiser_GUI messageThread;
    json expected = json::parse(otherProducts);
    expected["Zoom"] = 200;
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = freshFile("retry" + std::to_string(index++));
        HostileEntries::writeFile(file, otherProducts);
        const Entry before = HostileEntries::at(file);
        std::shared_ptr<TKQPreferenceRetry> instance = TKQPreferenceRetry::shared();
        LockEntries::OtherHolder holder(FileUpdateLock::lockFileOf(file));
        ASSERT_TRUE(holder.locked);
        LockEntries::WatchedLockCalls calls;
        const ScopedFileSystemCalls installed(calls);

        PrefType(makerWide, "Zoom").setInt(200);
        synchronizePreferences(makerWide);
        // The change's own try and two of the retry's.
        ASSERT_TRUE(waitUntil([&calls] { return calls.tries >= 3; }));
        EXPECT_EQ(HostileEntries::at(file), before);

        if (row.when == LetsGo::whileRunning)
        {
            holder.letGo();
            EXPECT_TRUE(waitUntil([&] { return parsedFile(file) == expected; }));
        }
        if (row.when == LetsGo::whileRunningOnAFullDisk)
        {
            calls.roomLeft = 0;
            const int triesWhileHeld = calls.tries;
            holder.letGo();
            ASSERT_TRUE(waitUntil([&] { return calls.tries > triesWhileHeld && !TKQPreferenceStore::shared().hasHeldFiles(); }));
            EXPECT_EQ(HostileEntries::at(file), before);
            EXPECT_EQ(PrefType(makerWide, "Zoom").getInt(), 200);
            calls.roomLeft = SIZE_MAX;
        }
        if (row.when == LetsGo::whileTheEndWaits)
            calls.holderToLetGo = &holder;
        const auto start = std::chrono::steady_clock::now();
        instance.reset();
        // Generous: the end waits for the holder about a second.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 10.0);

        if (row.when == LetsGo::never)
        {
            EXPECT_EQ(HostileEntries::at(file), before);
            EXPECT_EQ(PrefType(makerWide, "Zoom").getInt(), 200);
            holder.letGo();
            synchronizePreferences(makerWide); // as the next instance's editor does when it opens
        }
        EXPECT_EQ(parsedFile(file), expected);
    }
}

// The temporaries of writes that were killed go after the next successful write; the user's own
// copies, whose names only look alike, stay.
TEST_F(PreferenceStoreTest, TemporariesOfKilledWritesAreRemovedByTheNextWrite)
{
    const fs::path file = freshFile("leftovers");
    HostileEntries::writeFile(file, otherProducts);
    const fs::path folder = file.parent_path();
    for (const char* name : { "com.quorvane.json.4242-x1y2z3", "com.quorvane.json.31337-Q1w2E3" })
        HostileEntries::writeFile(folder / name, "{\"Zo");
    const std::set<std::string> kept { "com.quorvane.json.old123", "com.quorvane.json.2026v2", "com.quorvane.json.aB3dEf",
                                       "com.quorvane.json.backup", "com.quorvane.0093.json.4242-x1y2z3" };
    for (const std::string& name : kept)
        HostileEntries::writeFile(folder / name, "kept");

    PrefType(makerWide, "DarkMode").setInt(1);
    synchronizePreferences(makerWide);
    std::set<std::string> expected = kept;
    expected.insert({ "com.quorvane.json", "com.quorvane.json.lock" });
    EXPECT_EQ(HostileEntries::namesIn(folder), expected);
    for (const std::string& name : kept)
        EXPECT_EQ(HostileEntries::at(folder / name).content, "kept") << name;
}

// The bytes of a damaged private file go aside as private as they were, whatever the umask.
TEST_F(PreferenceStoreTest, ADamagedFilesCopyKeepsItsMode)
{
    const mode_t previous = ::umask(022);
    int index = 0;
    for (const mode_t mode : { 0600u, 0640u, 0644u, 0660u })
    {
        SCOPED_TRACE(mode);
        const fs::path file = freshFile("mode" + std::to_string(index++));
        HostileEntries::writeFile(file, R"({"Zoom": 1, "Zoom": 2})");
        ::chmod(file.c_str(), mode);
        PrefType(makerWide, "Metering").setInt(1);
        synchronizePreferences(makerWide);

        struct stat copy {};
        ASSERT_EQ(::stat(damagedCopyOf(file).c_str(), &copy), 0);
        EXPECT_EQ(copy.st_mode & 07777, mode);
        EXPECT_EQ(HostileEntries::at(damagedCopyOf(file)).content, R"({"Zoom": 1, "Zoom": 2})");
        struct stat replaced {};
        ASSERT_EQ(::stat(file.c_str(), &replaced), 0);
        EXPECT_EQ(replaced.st_mode & 07777, mode);
    }
    ::umask(previous);
}

// Without a home (no absolute HOME, none in the password database, no absolute XDG_CONFIG_HOME) the
// values live in memory for the run. The shared temporary folder is not used: a file another user
// planted there, a link to a private file of this user, is neither read nor written through.
TEST_F(PreferenceStoreTest, WithoutAHomeTheValuesLiveInMemoryAndNothingIsPlantedOnThem)
{
    // A user the password database does not know: a child process takes such a user id.
    if (::getuid() != 0)
        GTEST_SKIP() << "taking a user id the password database does not know needs root";
    uid_t stranger = 0;
    for (uid_t uid = 61000; uid < 62000 && stranger == 0; ++uid)
        if (::getpwuid(uid) == nullptr)
            stranger = uid;
    ASSERT_NE(stranger, 0u);

    // Open to all, so that a store that did use them could read and write them.
    const fs::path shared = root / "tmp";
    const fs::path privateFile = root / "private" / "com.quorvane.json";
    HostileEntries::writeFile(privateFile, R"({"DarkMode": 7})");
    fs::create_directories(shared / "Quorvane");
    fs::create_symlink(privateFile, shared / "Quorvane" / "com.quorvane.json");
    for (const fs::path& path : { root, privateFile.parent_path(), shared, shared / "Quorvane", privateFile })
        fs::permissions(path, fs::perms::all);
    const Entry planted = HostileEntries::at(shared / "Quorvane" / "com.quorvane.json");
    const Entry privateBefore = HostileEntries::at(privateFile);

    const ScopedEnvironment environment({ { "XDG_CONFIG_HOME", std::nullopt }, { "TMPDIR", shared.string() } });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int failures = ::setuid(stranger) == 0 ? 0 : 100;
        const auto check = [&failures](bool holds, const char* what) {
            if (!holds)
            {
                std::fprintf(stderr, "without a home: %s\n", what);
                ++failures;
            }
        };
        ::setenv("HOME", "", 1);
        PrefType planted(makerWide, "DarkMode");
        check(planted.getInt() == 0 && !planted.ok, "the planted file is not read");
        int value = 0;
        for (const char* home : std::initializer_list<const char*> { "", "relative/home", nullptr })
        {
            if (home != nullptr)
                ::setenv("HOME", home, 1);
            else
                ::unsetenv("HOME");
            check(TKQPreferenceStore::fileFor(makerWide).empty(), "there is no file");
            PrefType(makerWide, "DarkMode").setInt(++value);
            synchronizePreferences(makerWide);
            PrefType set(makerWide, "DarkMode");
            check(set.getInt() == value && set.ok, "the value set is there for the run");
            PrefType product(makePreferencesDomain("0093"), "DarkMode");
            check(product.getInt() == 0 && !product.ok, "each application id holds its own values");
        }
        std::fflush(stderr);
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks that failed in the child; 100: no user id of its own";

    EXPECT_EQ(HostileEntries::at(shared / "Quorvane" / "com.quorvane.json"), planted);
    EXPECT_EQ(HostileEntries::at(privateFile), privateBefore);
    EXPECT_EQ(HostileEntries::namesIn(shared), std::set<std::string> { "Quorvane" });
    EXPECT_EQ(HostileEntries::namesIn(shared / "Quorvane"), std::set<std::string> { "com.quorvane.json" });
    EXPECT_EQ(HostileEntries::namesIn(privateFile.parent_path()), std::set<std::string> { "com.quorvane.json" });
}

// A preference file kept by a dotfile manager is a link: it stays one and its target gets the
// values; a private file stays private. A link the manager made before the file exists gets its
// target created, with the mode the umask gives. The lock lies beside the target, so that every name
// of the file takes turns.
TEST_F(PreferenceStoreTest, ALinkedOrPrivateFileKeepsItsKindAndMode)
{
    const struct Row
    {
        const char* what;
        bool linked;
        fs::perms mode;
        bool exists = true;
    } rows[] = {
        { "a link into a dotfiles folder", true, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read },
        { "a file of mode 0600", false, fs::perms::owner_read | fs::perms::owner_write },
        { "a linked file of mode 0600", true, fs::perms::owner_read | fs::perms::owner_write },
        { "a link into a dotfiles folder before the file exists", true,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false },
    };
    const mode_t previous = ::umask(027);
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = freshFile("linked" + std::to_string(index));
        const fs::path stored = row.linked ? root / ("dotfiles" + std::to_string(index)) / "quorvane.json" : file;
        ++index;
        HostileEntries::writeFile(stored, otherProducts);
        fs::permissions(stored, row.mode);
        if (!row.exists)
            fs::remove(stored);
        if (row.linked)
        {
            fs::create_directories(file.parent_path());
            fs::create_symlink(stored, file);
        }

        PrefType(makerWide, "Zoom").setInt(200);
        synchronizePreferences(makerWide);
        if (row.linked)
        {
            EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, stored.string() }));
        }
        EXPECT_EQ(fs::status(stored).permissions(), row.mode);
        EXPECT_EQ(parsedFile(stored)["Zoom"], 200);
        EXPECT_EQ(parsedFile(stored).contains("com.other.Theme"), row.exists);
        EXPECT_EQ(HostileEntries::at(stored.string() + ".lock").kind, Entry::Kind::file);
        if (row.linked)
        {
            EXPECT_EQ(HostileEntries::namesIn(file.parent_path()), std::set<std::string> { file.filename().string() });
        }
    }
    ::umask(previous);
}

// A home reached through a link, a configuration folder that is itself a link into a dotfiles
// repository, and a preference file linked to a target that climbs out of it by "..": the target is
// found from the folder the link really lies in, as the system finds it, and gets the values and the
// lock; the file of that name the path climbs to lexically stays byte for byte.
TEST_F(PreferenceStoreTest, ALinksTargetIsFoundFromTheFolderTheLinkReallyLiesIn)
{
    const fs::path disk = root / "climbing" / "disk" / "ada";
    HostileEntries::writeFile(disk / "repository" / "config" / "Quorvane" / "placeholder", "");
    HostileEntries::writeFile(disk / "repository" / "shared" / "quorvane.json", otherProducts);
    HostileEntries::writeFile(disk / "shared" / "quorvane.json", "another file of that name");
    fs::create_symlink("repository/config", disk / ".config");
    fs::create_symlink("disk/ada", root / "climbing" / "home");
    ::setenv("XDG_CONFIG_HOME", (root / "climbing" / "home" / ".config").c_str(), 1);
    const fs::path file = TKQPreferenceStore::fileFor(makerWide);
    fs::create_symlink("../../shared/quorvane.json", file);

    PrefType(makerWide, "Zoom").setInt(200);
    synchronizePreferences(makerWide);
    EXPECT_EQ(parsedFile(disk / "repository" / "shared" / "quorvane.json")["Zoom"], 200);
    EXPECT_EQ(parsedFile(disk / "repository" / "shared" / "quorvane.json")["com.other.Theme"], "Dusk");
    EXPECT_EQ(HostileEntries::at(disk / "repository" / "shared" / "quorvane.json.lock").kind, Entry::Kind::file);
    EXPECT_EQ(HostileEntries::at(disk / "shared" / "quorvane.json").content, "another file of that name");
    EXPECT_EQ(HostileEntries::namesIn(disk / "shared"), std::set<std::string> { "quorvane.json" });
    EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, "../../shared/quorvane.json" }));
}

// A link of another user on the way to the preference file (a shared file or folder the user linked
// into, swapped by another user of that folder): the values set live in memory, nothing is written
// or locked, and every entry stays byte for byte, synchronize after synchronize.
TEST_F(PreferenceStoreTest, AFileBehindAnotherUsersLinkIsNeitherWrittenNorLocked)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    int index = 0;
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const std::string name = "foreign" + std::to_string(index++);
        const fs::path file = freshFile(name);
        const ForeignLinks::Setup setup(root / name);
        row.place(file, setup);
        const auto before = ForeignLinks::treeOf(root / name);

        PrefType(makerWide, "Zoom").setInt(200);
        synchronizePreferences(makerWide);
        synchronizePreferences(makerWide);
        EXPECT_EQ(PrefType(makerWide, "Zoom").getInt(), 200);
        EXPECT_EQ(ForeignLinks::treeOf(root / name), before);
        // The editor is told too, as a host shows no stderr.
        EXPECT_EQ(TKQPreferenceStore::shared().problemOf(makerWide).value_or("").rfind("it leads through the link ", 0), 0u);
    }
}

// The shared file another user's link to a JSON file of the user's (a container tool's credentials): the
// start reads nothing through it, the values set stay in memory and stderr says so once. When the other
// user then puts a damaged file there, the next synchronize replaces it with the values the user set, and
// nothing of the credentials reaches any file.
TEST_F(PreferenceStoreTest, NothingReadThroughAnotherUsersLinkReachesAWrite)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    int index = 0;
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        if (!row.then)
            continue;
        SCOPED_TRACE(row.what);
        const std::string name = "read" + std::to_string(index++);
        const fs::path file = freshFile(name);
        const ForeignLinks::Setup setup(root / name);
        const fs::path refused = row.place(file, setup);

        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(TKQPreferenceStore::shared().copyValue(makerWide, "auths").is_null());
        EXPECT_TRUE(TKQPreferenceStore::shared().copyValue(makerWide, "Zoom").is_null());
        PrefType(makerWide, "Theme").setString("Night");
        synchronizePreferences(makerWide);
        synchronizePreferences(makerWide);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find(refused.string()), std::string::npos) << told;
        EXPECT_NE(told.find("kept in memory"), std::string::npos) << told;
        EXPECT_EQ(told.find("kept in memory"), told.rfind("kept in memory")) << "said once: " << told;

        row.then(setup);
        synchronizePreferences(makerWide);
        EXPECT_EQ(parsedFile(setup.studio / "shared.settings"), json({ { "Theme", "Night" } }));
        EXPECT_EQ(ForeignLinks::filesHolding(root / name, ForeignLinks::secret), std::vector<fs::path> { setup.credentials });
    }
}

// A folder on the way exchanged for another user's link to .ssh between the lock's walk and the write
// (through the seam): the read, the lock and the write stay in the folder the walk opened.
TEST_F(PreferenceStoreTest, AFolderExchangedAfterTheWalkChangesNothingWritten)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    int index = 0;
    for (const ForeignLinks::Swap& swap : ForeignLinks::swaps())
    {
        SCOPED_TRACE(swap.what);
        const std::string name = "swap" + std::to_string(index++);
        const fs::path file = freshFile(name);
        const ForeignLinks::Setup setup(root / name);
        swap.place(file, setup);
        HostileEntries::writeFile(file, otherProducts);
        const auto privateBefore = ForeignLinks::privateFilesOf(setup);

        PrefType(makerWide, "Theme").setString("Night");
        FaultyFileSystemCalls calls;
        calls.afterWalk = [&] { swap.afterWalk(setup); };
        {
            const ScopedFileSystemCalls installed(calls);
            synchronizePreferences(makerWide);
        }
        EXPECT_EQ(ForeignLinks::privateFilesOf(setup), privateBefore);
        const fs::path written = swap.landsIn(setup) / file.filename();
        EXPECT_EQ(parsedFile(written), json({ { "com.other.Theme", "Dusk" }, { "Zoom", 150 }, { "Theme", "Night" } }));
        EXPECT_EQ(HostileEntries::at(written.string() + ".lock").kind, Entry::Kind::file);
    }
}

// A value that would make the file too large to read back is not written: the file, shared with
// other products, would be lost to all of them.
TEST_F(PreferenceStoreTest, AFileTooLargeToReadBackIsNotWritten)
{
    const fs::path file = freshFile("huge");
    HostileEntries::writeFile(file, otherProducts);
    PrefType(makerWide, "Notes").setString(std::string(TKQPreferenceStore::maximumFileBytes, 'x'));
    synchronizePreferences(makerWide);
    EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::file, otherProducts }));
}
} // namespace
