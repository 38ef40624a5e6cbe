#include "target/settings/SettingsFileStart.h"

#include "target/settings/AtomicPropertiesFile.h"
#include "target/settings/StandaloneSettingsFile.h"

#include "base/DamagedFileCopies.h"
#include "base/FaultyFileSystemCalls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/RepeatedText.h"
#include "base/ScratchFolder.h"
#include "base/SmallTmpfs.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using State = SettingsFileStart::State;

const std::string applicationName = "Qvn Tessaline 3";
const std::string fileName = applicationName + ".settings";
const std::string usersText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"windowX\" val=\"312\"/>\n</PROPERTIES>\n";
// Nested past the check's depth, small enough to be read and copied.
const std::string damagedText = "<PROPERTIES>" + repeatedText("<a>", 300) + repeatedText("</a>", 400) + "</PROPERTIES>";

Entry fileEntry(const std::string& bytes) { return { Entry::Kind::file, bytes }; }
Entry linkEntry(const std::string& target) { return { Entry::Kind::link, target }; }

// The Standalone's run on what lies at the settings path: its start, then (after whatever the test puts at
// the path in between) the settings read from the start's bytes as the window does, a value changed, and
// the write at exit.
struct StandaloneRun
{
    SettingsFileStart start;
    juce::StringPairArray read;
    bool written = false;
};

StandaloneRun runStandalone(const fs::path& file, const std::function<void()>& afterTheStart = {})
{
    StandaloneRun run { startSettingsFile(file, applicationName), {}, false };
    if (afterTheStart)
        afterTheStart();
    if (run.start.state != State::fromFile)
        return run;
    AtomicPropertiesFile settings(file, run.start.bytes, standaloneSettingsLimits);
    run.read = settings.getAllProperties();
    settings.setValue("windowY", -20);
    run.written = settings.writeIfNeeded().wasWritten();
    return run;
}

// The text the exit writes for the values read from these bytes and the change of a run.
std::string textWrittenAfter(const std::string& bytes, const fs::path& reference)
{
    {
        AtomicPropertiesFile settings(reference, bytes, standaloneSettingsLimits);
        settings.setValue("windowY", -20);
        EXPECT_TRUE(settings.writeIfNeeded());
    }
    return HostileEntries::at(reference).content;
}

juce::StringPairArray valuesOf(std::initializer_list<std::pair<const char*, const char*>> values)
{
    juce::StringPairArray array;
    for (const auto& [key, value] : values)
        array.set(key, value);
    return array;
}

// Every entry under the folder by its path relative to it, links not followed.
std::map<std::string, Entry> treeUnder(const fs::path& folder)
{
    std::map<std::string, Entry> tree;
    for (const auto& [path, entry] : ForeignLinks::treeOf(folder))
        tree[fs::path(path).lexically_relative(folder).string()] = entry;
    return tree;
}

class SettingsFileStartTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread; // this test thread is the message thread
    const ScratchFolder scratch { "qvn-settings-start" };
};

// A damaged settings file behind the user's own link (a dotfiles manager's): the link stays, the damaged
// bytes are copied beside it as ".damaged", and the exit writes the settings where the link leads, where
// the link was renamed to ".damaged" and a plain file written in its place. A damaged file of its own is
// moved aside as before. Each row: what is on disk before, how the settings start, and every entry under
// the home afterwards, byte for byte.
TEST_F(SettingsFileStartTest, ADamagedFileBehindTheUsersOwnLinkIsCopiedAndTheLinkKept)
{
    const std::string written = textWrittenAfter("", scratch.path / "reference.settings");
    const std::string link = "../dotfiles/tessaline.settings";
    const std::string target = "dotfiles/tessaline.settings";
    const std::string settings = ".config/" + fileName;
    const auto linked = [&](const fs::path& home) {
        HostileEntries::writeFile(home / target, damagedText);
        fs::create_directories(home / ".config");
        fs::create_symlink(link, home / settings);
    };
    const auto everyKeptNameTaken = [&](const fs::path& home) {
        for (int i = 0; i < keptDamagedCopies; ++i)
            HostileEntries::writeFile(damagedCopyOf(home / settings, i), "copy " + std::to_string(i));
    };
    const auto keptCopies = [&] {
        std::map<std::string, Entry> entries;
        for (int i = 0; i < keptDamagedCopies; ++i)
            entries[damagedCopyOf(settings, i).string()] = fileEntry("copy " + std::to_string(i));
        return entries;
    };
    const auto with = [](std::map<std::string, Entry> entries, const std::map<std::string, Entry>& more) {
        entries.insert(more.begin(), more.end());
        return entries;
    };
    const struct Row
    {
        const char* what;
        std::function<void(const fs::path& home)> place;
        State state;
        bool written;
        std::map<std::string, Entry> after; // every entry under the home but folders
    } rows[] = {
        { "the user's link to a damaged file", linked, State::fromFile, true,
          { { target, fileEntry(written) }, { settings, linkEntry(link) }, { settings + ".damaged", fileEntry(damagedText) } } },
        { "the same at a later start, the settings unchanged since: the copy is kept once",
          [&](const fs::path& home) {
              linked(home);
              HostileEntries::writeFile(damagedCopyOf(home / settings), damagedText);
          },
          State::fromFile, true,
          { { target, fileEntry(written) }, { settings, linkEntry(link) }, { settings + ".damaged", fileEntry(damagedText) } } },
        { "the user's link to a damaged file and every kept name taken: left as it is, the settings in memory",
          [&](const fs::path& home) {
              linked(home);
              everyKeptNameTaken(home);
          },
          State::inMemory, false, with(keptCopies(), { { target, fileEntry(damagedText) }, { settings, linkEntry(link) } }) },
        { "the user's link to a FIFO: nothing to copy, the settings in memory",
          [&](const fs::path& home) {
              HostileEntries::makeFifo(home / "dotfiles" / "pipe");
              fs::create_directories(home / ".config");
              fs::create_symlink("../dotfiles/pipe", home / settings);
          },
          State::inMemory, false, { { "dotfiles/pipe", { Entry::Kind::fifo, {} } }, { settings, linkEntry("../dotfiles/pipe") } } },
        { "a damaged file of its own is moved aside",
          [&](const fs::path& home) { HostileEntries::writeFile(home / settings, damagedText); }, State::fromFile, true,
          { { settings, fileEntry(written) }, { settings + ".damaged", fileEntry(damagedText) } } },
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path home = scratch.path / std::to_string(index++);
        row.place(home);
        const StandaloneRun run = runStandalone(home / settings);
        EXPECT_EQ(run.start.state, row.state);
        EXPECT_EQ(run.start.bytes, "");
        EXPECT_EQ(run.written, row.written);
        std::map<std::string, Entry> files;
        for (const auto& [path, entry] : treeUnder(home))
            if (entry.kind != Entry::Kind::folder)
                files[path] = entry;
        EXPECT_EQ(files, row.after);
    }
}

// The bytes of JUCE's PropertiesFile in one of its forms, holding the window's place.
std::string writtenByJuceAs(juce::PropertiesFile::StorageFormat format, const fs::path& path)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = format;
    {
        juce::PropertiesFile settings(juce::File(juce::String::fromUTF8(path.c_str())), options);
        settings.setValue("windowX", 312);
        EXPECT_TRUE(settings.save());
    }
    return HostileEntries::at(path).content;
}

// The notice's text with "@" standing for the settings file's path.
std::vector<std::string> naming(const fs::path& file, std::vector<std::string> pieces)
{
    for (std::string& piece : pieces)
        for (size_t at = piece.find('@'); at != std::string::npos; at = piece.find('@', at + file.string().size()))
            piece.replace(at, 1, file.string());
    return pieces;
}

// What a start said, checked against a row: its title, and each piece its notice must or must not hold.
void expectTold(const SettingsFileStart& start, const fs::path& file, const std::string& title, const std::vector<std::string>& says,
                const std::vector<std::string>& saysNot)
{
    EXPECT_EQ(start.title, title);
    EXPECT_EQ(start.notice.empty(), title.empty()) << start.notice;
    for (const std::string& piece : naming(file, says))
        EXPECT_NE(start.notice.find(piece), std::string::npos) << "no \"" << piece << "\" in: " << start.notice;
    for (const std::string& piece : naming(file, saysNot))
        EXPECT_EQ(start.notice.find(piece), std::string::npos) << "\"" << piece << "\" in: " << start.notice;
}

// Whatever lies at the settings path, the Standalone starts, and what it meets is told in its window and on
// stderr: the file, what is wrong with it or why it cannot be read (the errno's text where a call failed),
// what became of it and, where it is left as it is, what to do. A damaged file that cannot be put aside (every
// kept name taken) is left as it is and the settings are kept in memory: nothing is written over it. JUCE's
// binary forms, which its Standalone never writes, are damaged to the check and kept aside. Each row: what
// lies there, how the settings start, the notice, and every entry under the home after the run (a value
// changed, the write at exit where the settings are read from the file), byte for byte.
TEST_F(SettingsFileStartTest, WhateverLiesAtThePathTheStandaloneStartsAndSaysWhat)
{
    const std::string written = textWrittenAfter("", scratch.path / "reference.settings");
    const std::string writtenOverUsers = textWrittenAfter(usersText, scratch.path / "reference-users.settings");
    const std::string binary = writtenByJuceAs(juce::PropertiesFile::storeAsBinary, scratch.path / "binary.settings");
    const std::string compressed = writtenByJuceAs(juce::PropertiesFile::storeAsCompressedBinary, scratch.path / "compressed.settings");
    const std::string bigText = "<PROPERTIES><VALUE name=\"w\" val=\"" + std::string(standaloneSettingsLimits.maximumBytes, 'x') + "\"/></PROPERTIES>";
    const std::string settings = ".config/" + fileName;
    const auto file = [&](const std::string& bytes) {
        return [&settings, bytes](const fs::path& home) { HostileEntries::writeFile(home / settings, bytes); };
    };
    const auto linkedTo = [&](std::function<void(const fs::path&)> makeTarget) {
        return [&settings, makeTarget](const fs::path& home) {
            makeTarget(home / "dotfiles" / "tessaline.settings");
            fs::create_directories(home / ".config");
            fs::create_symlink("../dotfiles/tessaline.settings", home / settings);
        };
    };
    const auto everyKeptNameTaken = [&](std::function<void(const fs::path&)> place) {
        return [&settings, place](const fs::path& home) {
            place(home);
            for (int i = 0; i < keptDamagedCopies; ++i)
                HostileEntries::writeFile(damagedCopyOf(home / settings, i), "copy " + std::to_string(i));
        };
    };
    const auto kept = [&](const std::string& bytes) {
        return std::map<std::string, Entry> { { settings, fileEntry(written) }, { settings + ".damaged", fileEntry(bytes) } };
    };
    const std::vector<std::string> keptAside { "The settings file \"@\" is damaged (", "It is kept as \"@.damaged\"", "start from their defaults" };
    const std::vector<std::string> leftAsItIs { "The settings file \"@\" is damaged (", "could not be put aside, so it is left as it is",
                                                "starts from its default settings and keeps them in memory for this run",
                                                "nothing is written over the file" };
    const std::vector<std::string> cannotBeRead { "The settings file \"@\" cannot be read: ", "It is left as it is",
                                                  "the settings are kept in memory for this run" };
    const auto with = [](std::vector<std::string> pieces, const std::string& more) {
        pieces.push_back(more);
        return pieces;
    };
    const std::string moveACopy = "move one of the kept copies \"@.damaged\" to \"@.damaged.4\" away, or the settings file itself";
    const struct Row
    {
        const char* what;
        std::function<void(const fs::path& home)> place;
        State state;
        std::string title;
        std::vector<std::string> says;
        std::optional<std::map<std::string, Entry>> after; // every entry under the home but folders; none: as before the run
    } rows[] = {
        { "nothing yet", [](const fs::path&) {}, State::fromFile, "", {}, std::map<std::string, Entry> { { settings, fileEntry(written) } } },
        { "the settings as JUCE writes them", file(usersText), State::fromFile, "", {},
          std::map<std::string, Entry> { { settings, fileEntry(writtenOverUsers) } } },
        { "a damaged file of its own", file(damagedText), State::fromFile, "The settings file was damaged",
          with(keptAside, "(elements nested more than 64 levels deep)"), kept(damagedText) },
        { "JUCE's binary form", file(binary), State::fromFile, "The settings file was damaged", keptAside, kept(binary) },
        { "JUCE's compressed binary form", file(compressed), State::fromFile, "The settings file was damaged", keptAside, kept(compressed) },
        { "a damaged file of its own, every kept name taken", everyKeptNameTaken(file(damagedText)), State::inMemory,
          "The settings file is damaged", with(with(leftAsItIs, "5 damaged copies are kept already"), moveACopy), std::nullopt },
        { "the user's link to a damaged file, every kept name taken",
          everyKeptNameTaken(linkedTo([&](const fs::path& target) { HostileEntries::writeFile(target, damagedText); })), State::inMemory,
          "The settings file is damaged", with(with(leftAsItIs, "5 damaged copies are kept already"), moveACopy), std::nullopt },
        { "a folder", [&](const fs::path& home) { HostileEntries::makeFolder(home / settings); }, State::inMemory,
          "The settings file cannot be read", with(cannotBeRead, ": Is a directory."), std::nullopt },
        { "a link to nothing", [&](const fs::path& home) { HostileEntries::makeDanglingLink(home / settings); }, State::inMemory,
          "The settings file cannot be read", with(cannotBeRead, ": No such file or directory."), std::nullopt },
        { "a link loop", [&](const fs::path& home) { HostileEntries::makeLinkLoop(home / settings); }, State::inMemory,
          "The settings file cannot be read", with(cannotBeRead, ": Too many levels of symbolic links."), std::nullopt },
        { "the user's link to a FIFO", linkedTo(HostileEntries::makeFifo), State::inMemory, "The settings file cannot be read",
          with(cannotBeRead, ": it leads to no regular file."), std::nullopt },
        { "the user's link to a file over the limit",
          linkedTo([&](const fs::path& target) { HostileEntries::writeFile(target, bigText); }), State::inMemory,
          "The settings file cannot be read", with(cannotBeRead, ": File too large."), std::nullopt },
    };
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path home = scratch.path / ("told" + std::to_string(index++));
        fs::create_directories(home);
        row.place(home);
        const auto before = treeUnder(home);
        const StandaloneRun run = runStandalone(home / settings);
        EXPECT_EQ(run.start.state, row.state);
        expectTold(run.start, home / settings, row.title, row.says, {});
        EXPECT_EQ(run.written, row.state == State::fromFile);
        if (!row.after)
        {
            EXPECT_EQ(treeUnder(home), before);
            continue;
        }
        std::map<std::string, Entry> files;
        for (const auto& [path, entry] : treeUnder(home))
            if (entry.kind != Entry::Kind::folder)
                files[path] = entry;
        EXPECT_EQ(files, *row.after);
    }
}

// A damaged file behind the user's link whose copy beside the link fails (a full disk, a failing device):
// left as it is, the settings in memory, and the notice gives the copy's reason and what mends it, never
// the kept copies, which do not exist. Every entry stays byte for byte, with no temporary beside the link.
TEST_F(SettingsFileStartTest, ADamagedFileWhoseCopyFailsIsLeftAsItIs)
{
    const struct Row
    {
        FaultyFileSystemCalls::Fault fault;
        std::string reason;
        std::string mend;
    } rows[] = {
        { { .what = "a full disk", .roomLeft = 0 }, "No space left on device", "free some room on its disk, or move the settings file away" },
        { { .what = "a disk that fills after one page", .roomLeft = 4096 }, "No space left on device", "free some room on its disk" },
        { { "ENOSPC creating the copy", FaultyFileSystemCalls::Step::temporaryOpen, ENOSPC }, "No space left on device", "free some room" },
        { { "EDQUOT from fsync", FaultyFileSystemCalls::Step::fileSync, EDQUOT }, "Disk quota exceeded", "free some room on its disk" },
        { { "EIO from fsync", FaultyFileSystemCalls::Step::fileSync, EIO }, "Input/output error", "To keep settings again, move the settings file away" },
        { { "EACCES from rename", FaultyFileSystemCalls::Step::rename, EACCES }, "Permission denied", "move the settings file away" },
    };
    const std::string settings = ".config/" + fileName;
    const std::string bigDamage = "<PROPERTIES>" + repeatedText("<a>", 3000) + repeatedText("</a>", 3000) + "</PROPERTIES>";
    int index = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.fault.what);
        const fs::path home = scratch.path / ("copy" + std::to_string(index++));
        HostileEntries::writeFile(home / "dotfiles" / "tessaline.settings", bigDamage);
        fs::create_directories(home / ".config");
        fs::create_symlink("../dotfiles/tessaline.settings", home / settings);
        const auto before = treeUnder(home);
        FaultyFileSystemCalls calls(row.fault);
        SettingsFileStart start;
        {
            const ScopedFileSystemCalls installed(calls);
            start = startSettingsFile(home / settings, applicationName);
        }
        EXPECT_EQ(start.state, State::inMemory);
        expectTold(start, home / settings, "The settings file is damaged",
                   { "could not be put aside, so it is left as it is", "it cannot be copied to \"@.damaged\": " + row.reason, row.mend },
                   { "kept copies" });
        EXPECT_EQ(treeUnder(home), before);
    }
}

// The same on a real full disk: a tmpfs with no room left, holding the user's link and the damaged file.
TEST(SettingsFileStartOnAFullDisk, ADamagedFileIsLeftAsItIsAndTheStandaloneStarts)
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const SmallTmpfs disk(64);
    if (!disk.isAvailable())
        GTEST_SKIP() << disk.whyUnavailable();
    const fs::path home = disk.folder();
    const fs::path file = home / ".config" / fileName;
    HostileEntries::writeFile(home / "dotfiles" / "tessaline.settings", "<PROPERTIES>" + repeatedText("<a>", 3000) + repeatedText("</a>", 3000) + "</PROPERTIES>");
    fs::create_directories(file.parent_path());
    fs::create_symlink("../dotfiles/tessaline.settings", file);
    ASSERT_TRUE(disk.fillLeaving(0));
    const auto before = treeUnder(home);
    const StandaloneRun run = runStandalone(file);
    EXPECT_EQ(run.start.state, State::inMemory);
    expectTold(run.start, file, "The settings file is damaged",
               { "it cannot be copied to \"@.damaged\": No space left on device", "free some room on its disk" }, { "kept copies" });
    EXPECT_FALSE(run.written);
    EXPECT_EQ(treeUnder(home), before);
}

// What another user puts at the settings path between the start's read and the settings being read (renaming
// an entry over the shared file the user linked into a group folder), and whether the exit then writes.
struct Replacement
{
    std::string what;
    std::function<void(const fs::path& file, const ForeignLinks::Setup&)> place;
    bool written;
};

// Each replacement after the start read the user's settings: the settings are the ones read, and every
// entry is as the replacement left it, but for the settings written over a file.
void expectNothingChangesAfterTheRead(const std::vector<Replacement>& rows, const fs::path& scratch)
{
    const std::string written = textWrittenAfter(usersText, scratch / "reference.settings");
    int index = 0;
    for (const Replacement& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path root = scratch / std::to_string(index++);
        const ForeignLinks::Setup setup(root);
        const fs::path file = setup.home / ".config" / fileName;
        HostileEntries::writeFile(file, usersText);
        std::map<std::string, Entry> expected;
        const StandaloneRun run = runStandalone(file, [&] {
            fs::remove(file);
            row.place(file, setup);
            expected = treeUnder(root);
        });
        EXPECT_EQ(run.start.state, State::fromFile);
        EXPECT_TRUE(run.read == valuesOf({ { "windowX", "312" } })) << run.read.getDescription();
        EXPECT_EQ(run.written, row.written);
        if (row.written)
            expected[file.lexically_relative(root).string()] = fileEntry(written);
        EXPECT_EQ(treeUnder(root), expected);
    }
}

// The settings file replaced between the start's read and the settings being read: they are read from the
// bytes the start read and checked, never from the path again. A file nested 300,000 levels deep no longer
// overflows the stack in JUCE's parser, and a FIFO no longer leaves the Standalone blocked in open().
TEST_F(SettingsFileStartTest, AnEntryPutAtThePathAfterTheReadChangesNothing)
{
    const auto renamedOver = [](std::function<void(const fs::path&)> make) {
        return [make](const fs::path& file, const ForeignLinks::Setup&) {
            const fs::path beside = file.parent_path() / "new entry";
            make(beside);
            fs::rename(beside, file);
        };
    };
    expectNothingChangesAfterTheRead(
        {
            { "a file nested 300,000 levels deep",
              renamedOver([](const fs::path& path) {
                  HostileEntries::writeFile(path, "<PROPERTIES>" + repeatedText("<a>", 900000) + repeatedText("</a>", 1200000) + "</PROPERTIES>");
              }),
              true },
            { "a FIFO, which the writer does not replace", renamedOver(HostileEntries::makeFifo), false },
        },
        scratch.path);
}

// The same with another user's link put at the path after the read: to another settings file of the
// user's, whose licence key came into the settings and was written into the shared file at exit, and each
// link of the shared table. Nothing is read through it and nothing written.
TEST_F(SettingsFileStartTest, AnotherUsersLinkPutAtThePathAfterTheReadChangesNothing)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    std::vector<Replacement> rows { { "another user's link to another settings file of the user's, with a licence key",
                                      [](const fs::path& file, const ForeignLinks::Setup& setup) {
                                          const fs::path other = setup.home / ".config" / "Other Product.settings";
                                          HostileEntries::writeFile(other, "<PROPERTIES><VALUE name=\"licenceKey\" val=\"QX-7731-ALPHA\"/></PROPERTIES>");
                                          ForeignLinks::makeLink(other, file);
                                      },
                                      false } };
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
        rows.push_back({ row.what, row.place, false });
    expectNothingChangesAfterTheRead(rows, scratch.path);
}

// The rows the shared table goes on with after a first run: the shared settings file the user linked is
// another user's link to a JSON file of the user's holding a secret (a container tool's credentials), then
// another user's damaged 0666 file in its place. The first run reads nothing through the link and writes
// nothing; the next keeps the damaged bytes beside the user's link and writes its own settings where the
// link leads. Every entry under the home and the group folder stays byte for byte but those two, and nothing
// of the secret is in any file but the credentials.
TEST_F(SettingsFileStartTest, NothingReadThroughAnotherUsersLinkReachesAWrite)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    const std::string written = textWrittenAfter("", scratch.path / "reference.settings");
    int index = 0;
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        if (!row.then)
            continue;
        SCOPED_TRACE(row.what);
        const fs::path root = scratch.path / std::to_string(index++);
        const ForeignLinks::Setup setup(root);
        const fs::path file = setup.home / ".config" / fileName;
        row.place(file, setup);
        const auto before = treeUnder(root);

        const StandaloneRun first = runStandalone(file);
        EXPECT_EQ(first.start.state, State::inMemory);
        EXPECT_EQ(first.start.bytes, "");
        EXPECT_FALSE(first.written);
        EXPECT_EQ(treeUnder(root), before);

        row.then(setup);
        std::map<std::string, Entry> expected = treeUnder(root);
        const fs::path shared = setup.studio / "shared.settings";
        const std::string damaged = HostileEntries::at(shared).content;
        const StandaloneRun next = runStandalone(file);
        EXPECT_EQ(next.start.state, State::fromFile);
        EXPECT_TRUE(next.written);
        expected[shared.lexically_relative(root).string()] = fileEntry(written);
        expected[damagedCopyOf(file).lexically_relative(root).string()] = fileEntry(damaged);
        EXPECT_EQ(treeUnder(root), expected);
        EXPECT_EQ(ForeignLinks::filesHolding(root, ForeignLinks::secret), std::vector<fs::path> { setup.credentials });
    }
}

// A folder on the way exchanged for another user's link to .ssh between the exit's walk and its write
// (through the seam): the write lands in the folder the walk opened, now under another name, and the
// user's files stay byte for byte, .ssh without a file of the settings' name.
TEST_F(SettingsFileStartTest, AFolderExchangedAfterTheWalkChangesNothingWritten)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    const std::string written = textWrittenAfter(usersText, scratch.path / "reference.settings");
    int index = 0;
    for (const ForeignLinks::Swap& swap : ForeignLinks::swaps())
    {
        SCOPED_TRACE(swap.what);
        const fs::path root = scratch.path / std::to_string(index++);
        const ForeignLinks::Setup setup(root);
        const fs::path file = setup.home / ".config" / fileName;
        fs::create_directories(file.parent_path());
        swap.place(file, setup);
        HostileEntries::writeFile(file, usersText);
        const auto privateBefore = ForeignLinks::privateFilesOf(setup);

        const SettingsFileStart start = startSettingsFile(file, applicationName);
        ASSERT_EQ(start.state, State::fromFile);
        AtomicPropertiesFile settings(file, start.bytes, standaloneSettingsLimits);
        settings.setValue("windowY", -20);
        std::map<std::string, Entry> expected;
        FaultyFileSystemCalls calls;
        calls.afterWalk = [&] {
            swap.afterWalk(setup);
            expected = treeUnder(root);
        };
        {
            const ScopedFileSystemCalls installed(calls);
            EXPECT_TRUE(settings.writeIfNeeded());
        }
        EXPECT_EQ(ForeignLinks::privateFilesOf(setup), privateBefore);
        expected[(swap.landsIn(setup) / fileName).lexically_relative(root).string()] = fileEntry(written);
        EXPECT_EQ(treeUnder(root), expected);
    }
}

// The damaged-file check and the walk agree: a damaged settings file behind the user's own link into the
// group folder, which the walk follows, is copied beside the link and the exit writes where the link leads;
// behind each link of the shared table, which the walk refuses (the user's files it leads to are no
// settings, so damaged to the check), nothing is copied, moved or written and every entry stays byte for byte.
TEST_F(SettingsFileStartTest, ADamagedFileIsCopiedOnlyBehindALinkTheWalkFollows)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    const std::string written = textWrittenAfter("", scratch.path / "reference.settings");
    {
        const fs::path root = scratch.path / "followed";
        const ForeignLinks::Setup setup(root);
        const fs::path file = setup.home / ".config" / fileName;
        const fs::path shared = setup.studio / "shared.settings";
        HostileEntries::writeFile(shared, damagedText);
        ForeignLinks::makeLink(shared, file, ::geteuid());
        std::map<std::string, Entry> expected = treeUnder(root);
        const StandaloneRun run = runStandalone(file);
        EXPECT_EQ(run.start.state, State::fromFile);
        EXPECT_TRUE(run.written);
        expected[shared.lexically_relative(root).string()] = fileEntry(written);
        expected[damagedCopyOf(file).lexically_relative(root).string()] = fileEntry(damagedText);
        EXPECT_EQ(treeUnder(root), expected);
    }
    int index = 0;
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const fs::path root = scratch.path / ("refused" + std::to_string(index++));
        const ForeignLinks::Setup setup(root);
        const fs::path file = setup.home / ".config" / fileName;
        fs::create_directories(file.parent_path());
        row.place(file, setup);
        const auto before = treeUnder(root);
        const StandaloneRun run = runStandalone(file);
        EXPECT_EQ(run.start.state, State::inMemory);
        EXPECT_FALSE(run.written);
        EXPECT_EQ(treeUnder(root), before);
    }
}
} // namespace
