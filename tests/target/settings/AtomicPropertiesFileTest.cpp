#include "target/settings/AtomicPropertiesFile.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/MessageLoopPoll.h"
#include "base/ScratchFolder.h"
#include "base/SmallTmpfs.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using HostileEntries::namesIn;
using Fault = FaultyFileSystemCalls::Fault;
using Step = FaultyFileSystemCalls::Step;

constexpr size_t noLimit = 64 * 1024 * 1024;
const std::string fileName = "Qvn Tessaline 3.settings";

// What the Standalone keeps: the audio setup as XML, the plug-in's state in base64 (large enough that the
// file is over 4 KB, where a cut write showed), the window's place, a path with characters XML escapes.
void setStandaloneValues(juce::PropertySet& settings, char stateFiller)
{
    juce::XmlElement setup("DEVICESETUP");
    setup.setAttribute("deviceType", "ALSA");
    setup.setAttribute("audioOutputDeviceName", "Built-in Audio \"Analog\" & <HDMI>");
    setup.setAttribute("audioDeviceRate", 48000.0);
    settings.setValue("audioSetup", &setup);
    settings.setValue("shouldMuteInput", true);
    settings.setValue("filterState", juce::String::repeatedString(juce::String::charToString(stateFiller), 6000));
    settings.setValue("windowX", 312);
    settings.setValue("windowY", -20);
    settings.setValue("lastStateFile", juce::String::fromUTF8("/home/ada/Musik/Zustände & <Sätze>.state"));
}

juce::File juceFile(const fs::path& path)
{
    return juce::File(juce::String::fromUTF8(path.c_str()));
}

// The file as JUCE's own PropertiesFile writes it.
void writeWithJuce(const fs::path& path, char stateFiller)
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    juce::PropertiesFile settings(juceFile(path), options);
    setStandaloneValues(settings, stateFiller);
    ASSERT_TRUE(settings.save());
}

class AtomicPropertiesFileTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageThread; // this test thread is the message thread
    const ScratchFolder scratch { "qvn-settings" };
    const fs::path folder = scratch.path / ".config";
    const fs::path file = folder / fileName;
};

// The same values give the same bytes as JUCE's writer, in a folder that does not exist yet, and each
// reads what the other wrote: files written before stay readable, and so do ours for JUCE.
TEST_F(AtomicPropertiesFileTest, WritesTheBytesJuceWritesAndEachReadsTheOther)
{
    const fs::path byJuce = scratch.path / "juce" / ".config" / fileName;
    writeWithJuce(byJuce, 'A');
    {
        AtomicPropertiesFile settings(file, noLimit);
        setStandaloneValues(settings, 'A');
        ASSERT_TRUE(settings.writeIfNeeded());
    }
    EXPECT_EQ(HostileEntries::at(file), HostileEntries::at(byJuce));

    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    const AtomicPropertiesFile oursReadingJuces(byJuce, noLimit);
    juce::PropertiesFile jucesReadingOurs(juceFile(file), options);
    juce::PropertySet expected;
    setStandaloneValues(expected, 'A');
    EXPECT_EQ(const_cast<AtomicPropertiesFile&>(oursReadingJuces).getAllProperties(), expected.getAllProperties());
    EXPECT_EQ(jucesReadingOurs.getAllProperties(), expected.getAllProperties());
}

// A file is written only after a change: one written by hand (other spacing, line ends) stays byte for
// byte when the Standalone only reads it.
TEST_F(AtomicPropertiesFileTest, AFileIsNotRewrittenWithoutAChange)
{
    const std::string byHand = "<PROPERTIES>\r\n  <VALUE name=\"windowX\"   val=\"7\"/>\r\n</PROPERTIES>";
    HostileEntries::writeFile(file, byHand);
    {
        AtomicPropertiesFile settings(file, noLimit);
        EXPECT_EQ(settings.getIntValue("windowX"), 7);
        EXPECT_TRUE(settings.writeIfNeeded());
    }
    EXPECT_EQ(HostileEntries::at(file).content, byHand);
}

// A write that fails at any step, when asked and again at exit (the destructor), leaves the settings
// written before byte for byte and no temporary beside them.
TEST_F(AtomicPropertiesFileTest, AFailedWriteLeavesTheOldFileByteForByte)
{
    const Fault rows[] = {
        { .what = "a disk that fills after one page: a short write, then ENOSPC", .roomLeft = 4096 },
        { .what = "a full disk: ENOSPC on the first write", .roomLeft = 0 },
        { .what = "a device that reports bytes written that it did not write", .writesClaimAll = true },
        { "ENOSPC creating the temporary", Step::temporaryOpen, ENOSPC },
        { "ENOSPC from fsync (delayed allocation)", Step::fileSync, ENOSPC },
        { "EIO from fsync", Step::fileSync, EIO },
        { "EXDEV from rename", Step::rename, EXDEV },
        { "EACCES from rename", Step::rename, EACCES },
    };
    for (const Fault& row : rows)
    {
        SCOPED_TRACE(row.what);
        writeWithJuce(file, 'A');
        const Entry before = HostileEntries::at(file);
        ASSERT_GT(before.content.size(), 4096u);

        auto settings = std::make_unique<AtomicPropertiesFile>(file, noLimit);
        setStandaloneValues(*settings, 'B');
        FaultyFileSystemCalls calls(row);
        const ScopedFileSystemCalls installed(calls);
        EXPECT_FALSE(settings->writeIfNeeded());
        EXPECT_EQ(HostileEntries::at(file), before);
        settings.reset();
        EXPECT_EQ(HostileEntries::at(file), before);
        EXPECT_EQ(namesIn(folder), std::set<std::string> { fileName });
    }
}

// The change a failed write could not keep is written by the next try; after that nothing is unsaved and
// no write is made at all (so a fault cannot touch the file).
TEST_F(AtomicPropertiesFileTest, AChangeAFailedWriteLostIsWrittenByTheNextTry)
{
    writeWithJuce(file, 'A');
    AtomicPropertiesFile settings(file, noLimit);
    setStandaloneValues(settings, 'B');
    FaultyFileSystemCalls full({ .what = "a full disk", .roomLeft = 0 });
    {
        const ScopedFileSystemCalls installed(full);
        EXPECT_FALSE(settings.writeIfNeeded());
    }
    EXPECT_TRUE(settings.writeIfNeeded());
    const fs::path expected = scratch.path / "expected" / fileName;
    writeWithJuce(expected, 'B');
    EXPECT_EQ(HostileEntries::at(file), HostileEntries::at(expected));

    FaultyFileSystemCalls failingRename({ "EACCES from rename", Step::rename, EACCES });
    const ScopedFileSystemCalls installed(failingRename);
    EXPECT_TRUE(settings.writeIfNeeded());
}

// A settings file a dotfiles manager linked before it exists: the first write creates it where the link
// leads, the link stays, and the next start reads it through the link.
TEST_F(AtomicPropertiesFileTest, ALinkToASettingsFileNotMadeYetGetsItByTheFirstWrite)
{
    const fs::path target = scratch.path / "dotfiles" / "tessaline.settings";
    fs::create_directories(target.parent_path());
    fs::create_directories(folder);
    fs::create_symlink("../dotfiles/tessaline.settings", file);
    {
        AtomicPropertiesFile settings(file, noLimit);
        setStandaloneValues(settings, 'A');
        ASSERT_TRUE(settings.writeIfNeeded());
    }
    EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, "../dotfiles/tessaline.settings" }));
    const fs::path byJuce = scratch.path / "juce" / fileName;
    writeWithJuce(byJuce, 'A');
    EXPECT_EQ(HostileEntries::at(target), HostileEntries::at(byJuce));
    const AtomicPropertiesFile nextStart(file, noLimit);
    EXPECT_EQ(const_cast<AtomicPropertiesFile&>(nextStart).getIntValue("windowX"), 312);
}

// A link of another user on the way (a shared settings file or folder the user linked into, swapped by
// another user of that folder): neither a write nor the one at exit follows it, and every entry under
// the home and in the shared folder stays byte for byte.
TEST_F(AtomicPropertiesFileTest, ASettingsFileBehindAnotherUsersLinkIsNotWritten)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "a link of another user is made by root";
    int index = 0;
    for (const ForeignLinks::Row& row : ForeignLinks::rows())
    {
        SCOPED_TRACE(row.what);
        const fs::path root = scratch.path / std::to_string(index++);
        const ForeignLinks::Setup setup(root);
        const fs::path settingsFile = setup.home / ".config" / fileName;
        row.place(settingsFile, setup);
        const auto before = ForeignLinks::treeOf(root);
        {
            AtomicPropertiesFile settings(settingsFile, noLimit);
            setStandaloneValues(settings, 'B');
            EXPECT_FALSE(settings.writeIfNeeded());
        }
        EXPECT_EQ(ForeignLinks::treeOf(root), before);
    }
}

// A text the next start would keep aside as damaged (over the check's size) is not written.
TEST_F(AtomicPropertiesFileTest, ATextOverTheLimitIsNotWritten)
{
    writeWithJuce(file, 'A');
    const Entry before = HostileEntries::at(file);
    AtomicPropertiesFile settings(file, before.content.size() + 100);
    settings.setValue("filterState", juce::String::repeatedString("C", 6200));
    EXPECT_FALSE(settings.writeIfNeeded());
    EXPECT_EQ(HostileEntries::at(file), before);
}

// As JUCE's, a change is written a few seconds later without being asked.
TEST_F(AtomicPropertiesFileTest, AChangeIsWrittenSoonAfterWithoutAsking)
{
    AtomicPropertiesFile settings(file, noLimit);
    settings.setValue("windowX", 42);
    EXPECT_TRUE(waitUntil([&] { return HostileEntries::at(file).content.find("name=\"windowX\" val=\"42\"") != std::string::npos; }));
}

// A real full disk at exit: a tmpfs with one page free and a settings file over 4 KB. The exit's write
// fails and the old file stays whole; the next start reads every value.
TEST(AtomicPropertiesFileOnAFullDisk, TheOldFileStaysWholeAtExit)
{
    const juce::ScopedJuceInitialiser_GUI messageThread;
    const SmallTmpfs disk(64);
    if (!disk.isAvailable())
        GTEST_SKIP() << disk.whyUnavailable();
    const fs::path file = disk.folder() / ".config" / fileName;
    writeWithJuce(file, 'A');
    const Entry before = HostileEntries::at(file);
    ASSERT_GT(before.content.size(), 4096u);
    ASSERT_TRUE(disk.fillLeaving(4096));

    {
        AtomicPropertiesFile settings(file, noLimit);
        setStandaloneValues(settings, 'B');
    }
    EXPECT_EQ(HostileEntries::at(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string> { fileName });
    AtomicPropertiesFile nextStart(file, noLimit);
    EXPECT_TRUE(nextStart.getValue("filterState") == juce::String::repeatedString("A", 6000)) << "the next start lost the state";
}
} // namespace
