#include "target/settings/AtomicPropertiesFile.h"
#include "target/settings/StandaloneSettingsFile.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/FileContents.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/MessageLoopPoll.h"
#include "base/RepeatedText.h"
#include "base/ScratchFolder.h"
#include "base/SmallTmpfs.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::Entry;
using HostileEntries::namesIn;
using Fault = FaultyFileSystemCalls::Fault;
using Step = FaultyFileSystemCalls::Step;

constexpr const XmlShapeLimits& limits = standaloneSettingsLimits;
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

// The file's bytes as the Standalone's settings check reads them, for the settings to start from.
std::string bytesOf(const fs::path& path)
{
    return readWholeFile(path, limits.maximumBytes).bytes;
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
        AtomicPropertiesFile settings(file, bytesOf(file), limits);
        setStandaloneValues(settings, 'A');
        ASSERT_TRUE(settings.writeIfNeeded());
    }
    EXPECT_EQ(HostileEntries::at(file), HostileEntries::at(byJuce));

    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    const AtomicPropertiesFile oursReadingJuces(byJuce, bytesOf(byJuce), limits);
    juce::PropertiesFile jucesReadingOurs(juceFile(file), options);
    juce::PropertySet expected;
    setStandaloneValues(expected, 'A');
    EXPECT_EQ(const_cast<AtomicPropertiesFile&>(oursReadingJuces).getAllProperties(), expected.getAllProperties());
    EXPECT_EQ(jucesReadingOurs.getAllProperties(), expected.getAllProperties());
}

// The XML JUCE's Standalone writes, and XML as an editor may save it (after a byte-order mark, in UTF-16):
// read from the file's bytes, the values are those JUCE's PropertiesFile reads from the file itself. So are
// the values of a file JUCE reads none of (another root, nothing). Bytes the check refuses give none, where
// JUCE's parse would overflow the stack. (JUCE's binary forms, which its Standalone never writes, are kept
// aside by the start's check: SettingsFileStartTest.)
TEST_F(AtomicPropertiesFileTest, ReadsEachFormFromTheBytesAsJuceReadsTheFile)
{
    const auto byJuceIn = [&](juce::PropertiesFile::StorageFormat format) {
        return [this, format](const fs::path& path) {
            juce::PropertiesFile::Options options;
            options.millisecondsBeforeSaving = -1;
            options.storageFormat = format;
            juce::PropertiesFile settings(juceFile(path), options);
            setStandaloneValues(settings, 'A');
            ASSERT_TRUE(settings.save());
        };
    };
    const std::string xml = "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"windowX\" val=\"312\"/>"
                            "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\"ALSA\"/></VALUE></PROPERTIES>\n";
    const auto bytes = [](const std::string& text) { return [text](const fs::path& path) { HostileEntries::writeFile(path, text); }; };
    const struct Row
    {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool juceReadsIt; // false: JUCE's parse of it is not run (it overflows the stack); no values are expected
    } rows[] = {
        { "XML as JUCE writes it", byJuceIn(juce::PropertiesFile::storeAsXML), true },
        { "XML after a UTF-8 byte-order mark", bytes("\xEF\xBB\xBF" + xml), true },
        { "XML in UTF-16 after its byte-order mark", bytes("\xFF\xFE" + HostileEntries::utf16(xml, false)), true },
        { "XML under another root", bytes("<SETTINGS><VALUE name=\"windowX\" val=\"1\"/></SETTINGS>"), true },
        { "empty", bytes(""), true },
        { "XML nested 100,000 levels", bytes("<PROPERTIES>" + repeatedText("<a>", 300000) + repeatedText("</a>", 400000) + "</PROPERTIES>"),
          false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        fs::remove(file);
        row.make(file);
        juce::StringPairArray expected;
        if (row.juceReadsIt)
        {
            juce::PropertiesFile::Options options;
            options.doNotSave = true;
            expected = juce::PropertiesFile(juceFile(file), options).getAllProperties();
        }
        AtomicPropertiesFile settings(file, bytesOf(file), limits);
        EXPECT_EQ(settings.getAllProperties(), expected);
    }
}

// A file is written only after a change: one written by hand (other spacing, line ends) stays byte for
// byte when the Standalone only reads it.
TEST_F(AtomicPropertiesFileTest, AFileIsNotRewrittenWithoutAChange)
{
    const std::string byHand = "<PROPERTIES>\r\n  <VALUE name=\"windowX\"   val=\"7\"/>\r\n</PROPERTIES>";
    HostileEntries::writeFile(file, byHand);
    {
        AtomicPropertiesFile settings(file, bytesOf(file), limits);
        EXPECT_EQ(settings.getIntValue("windowX"), 7);
        EXPECT_TRUE(settings.writeIfNeeded());
    }
    EXPECT_EQ(HostileEntries::at(file).content, byHand);
}

// A write that fails at any step, when asked and again at exit (the destructor), leaves the settings
// written before byte for byte and no temporary beside them, and says why: the errno the Standalone's
// window names (a device that lied about a write as EIO).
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

        auto settings = std::make_unique<AtomicPropertiesFile>(file, bytesOf(file), limits);
        setStandaloneValues(*settings, 'B');
        FaultyFileSystemCalls calls(row);
        const ScopedFileSystemCalls installed(calls);
        const WriteOutcome outcome = settings->writeIfNeeded();
        EXPECT_EQ(outcome.kind, WriteOutcome::Kind::failed);
        EXPECT_EQ(outcome.error, row.writesClaimAll ? EIO : row.error) << std::strerror(outcome.error);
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
    AtomicPropertiesFile settings(file, bytesOf(file), limits);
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
        AtomicPropertiesFile settings(file, bytesOf(file), limits);
        setStandaloneValues(settings, 'A');
        ASSERT_TRUE(settings.writeIfNeeded());
    }
    EXPECT_EQ(HostileEntries::at(file), (Entry { Entry::Kind::link, "../dotfiles/tessaline.settings" }));
    const fs::path byJuce = scratch.path / "juce" / fileName;
    writeWithJuce(byJuce, 'A');
    EXPECT_EQ(HostileEntries::at(target), HostileEntries::at(byJuce));
    const AtomicPropertiesFile nextStart(file, bytesOf(file), limits);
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
            AtomicPropertiesFile settings(settingsFile, bytesOf(settingsFile), limits);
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
    // The least size the check passes the file under, as JUCE would write it back.
    XmlShapeLimits smaller = limits;
    smaller.maximumBytes = before.content.size();
    while (!xmlShapeProblem(before.content, smaller).empty())
        ++smaller.maximumBytes;
    AtomicPropertiesFile settings(file, bytesOf(file), smaller);
    ASSERT_EQ(settings.getValue("filterState"), juce::String::repeatedString("A", 6000));
    settings.setValue("filterState", juce::String::repeatedString("C", 6200));
    EXPECT_FALSE(settings.writeIfNeeded());
    EXPECT_EQ(HostileEntries::at(file), before);
}

// As JUCE's, a change is written a few seconds later without being asked.
TEST_F(AtomicPropertiesFileTest, AChangeIsWrittenSoonAfterWithoutAsking)
{
    AtomicPropertiesFile settings(file, bytesOf(file), limits);
    settings.setValue("windowX", 42);
    EXPECT_TRUE(waitUntil([&] { return HostileEntries::at(file).content.find("name=\"windowX\" val=\"42\"") != std::string::npos; }));
}

juce::String characters(std::initializer_list<juce::juce_wchar> codePoints)
{
    juce::String text;
    for (const auto c : codePoints)
        text += juce::String::charToString(c);
    return text;
}

// How a value was written into the settings file.
enum class Kept
{
    notWritten,
    asText,    // in the entry's "val" attribute
    asElement, // as an element inside the entry, as JUCE keeps XML
};

// Writes the value under a key of its own into the settings JUCE wrote, and says how. Whatever is written,
// the next start's check passes and both its reader and JUCE's give the whole value back. What is not
// written leaves JUCE's file byte for byte.
Kept writtenAndReadBack(const fs::path& file, const juce::String& value)
{
    // JUCE's own writer parses every value it holds, and may never return from one written before.
    fs::remove(file);
    writeWithJuce(file, 'A');
    const Entry before = HostileEntries::at(file);
    bool written = false;
    {
        AtomicPropertiesFile settings(file, bytesOf(file), limits);
        settings.setValue("value", value);
        written = settings.writeIfNeeded().wasWritten();
    }
    if (!written)
    {
        EXPECT_EQ(HostileEntries::at(file), before);
        return Kept::notWritten;
    }
    const std::string text = HostileEntries::at(file).content;
    EXPECT_EQ(xmlShapeProblem(text, limits), "") << text.substr(0, 300);
    AtomicPropertiesFile nextStart(file, bytesOf(file), limits);
    EXPECT_TRUE(nextStart.getValue("value") == value)
        << "wrote " << value.substring(0, 200) << "\nread " << nextStart.getValue("value").substring(0, 200);
    juce::PropertiesFile::Options options;
    options.doNotSave = true;
    const juce::PropertiesFile byJuce(juceFile(file), options);
    EXPECT_TRUE(byJuce.getValue("value") == value) << "JUCE read " << byJuce.getValue("value").substring(0, 200);
    return text.find("<VALUE name=\"value\" val=") != std::string::npos ? Kept::asText : Kept::asElement;
}

// What the Standalone writes its next start reads whole: odd code points (a sound card's name JUCE decodes
// past U+10FFFF, surrogates, non-characters, line breaks), escaped markup that would take the file past the
// limits as elements, values too deep to be elements, long ones, and markup JUCE's lenient parse reads as
// less than the value (one element of two, an element and text after it). Each row says how the value is
// kept: as an element, as JUCE keeps XML (the audio setup), only where the next read gives the whole value
// back; one that is not written leaves the file as it was.
TEST_F(AtomicPropertiesFileTest, WhatItWritesTheNextStartReadsBackWhole)
{
    juce::XmlElement deviceSetup("DEVICESETUP");
    deviceSetup.setAttribute("audioOutputDeviceName", juce::String::fromUTF8("\xF6\xB0\xB1\xB2 USB Audio"));
    const auto nested = [](int depth, const juce::String& inside) {
        return juce::String::repeatedString("<a>", depth) + inside + juce::String::repeatedString("</a>", depth);
    };
    struct ValueCase
    {
        const char* name;
        juce::String value;
        Kept kept;
    };
    const ValueCase cases[] = {
        { "a device name JUCE decodes past U+10FFFF, in the audio setup",
          deviceSetup.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()), Kept::asElement },
        { "code points JUCE holds, odd ones among them",
          characters({ 0x1, 0x9, 0xA, 0xD, 0x7F, 0xD800, 0xDFFF, 0xFFFE, 0xFFFF, 0x10FFFF, 0x110000, 0x1B0C72, 0x3FFFFF }), Kept::asText },
        // JUCE writes the element back with references for these characters: a value of its own.
        { "the same in an element", "<a v=\"" + characters({ 0x1, 0xD, 0xD800, 0x110000 }) + "\">" + characters({ 0xD, 0x3FFFFF }) + "</a>",
          Kept::asText },
        { "escaped markup: 4,100 elements, over the limit as elements", "<a>" + juce::String::repeatedString("<i/>", 4100) + "</a>",
          Kept::asText },
        { "1,000 of them, an element", "<a>" + juce::String::repeatedString("<i/>", 1000) + "</a>", Kept::asElement },
        { "two elements: the parse keeps the first", "<i/><i/>", Kept::asText },
        { "an element and text after it", "<b>USB</b> Audio", Kept::asText },
        { "two elements and one of unquoted attributes", "<i/><i/><a b=c/>", Kept::asText },
        { "white space between elements, which the parse drops", "<a> <b/></a>", Kept::asText },
        { "a CDATA section, which the parse turns into text", "<a><![CDATA[x]]></a>", Kept::asText },
        { "an XML declaration before the element", "<?xml version=\"1.0\"?><a/>", Kept::asText },
        { "an element and a line break after it", "<a/>\n", Kept::asText },
        { "attributes in single quotes", "<a b='1'/>", Kept::asText },
        { "an element as JUCE writes it", "<a b=\"1\">x<c/></a>", Kept::asElement },
        // JUCE's own writer parses it and never returns.
        { "markup JUCE's parse loops on", "<a><?x?>y</a>", Kept::asText },
        { "62 levels, an element in its entry", nested(62, "x"), Kept::asElement },
        { "100 levels, text", nested(100, "x"), Kept::asText },
        { "100,000 levels, text as long as the check allows", nested(100000, ""), Kept::notWritten },
        { "900 KB without references", juce::String::repeatedString("Qx+.", 225000), Kept::asText },
        { "a value holding a reference, 64 KiB as JUCE writes it", "&" + juce::String::repeatedString("x", 65531), Kept::asText },
        { "one byte more", "&" + juce::String::repeatedString("x", 65532), Kept::notWritten },
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(writtenAndReadBack(file, row.value), row.kept);
    }
}

// The same with generated values: random runs of odd code points, markup, references and text, some
// nested, some long. Every text written passes the next start's check and gives its whole value back.
TEST_F(AtomicPropertiesFileTest, GeneratedValuesAreWrittenOnlyAsTextTheNextStartReadsBack)
{
    const std::vector<juce::String> pieces { "x", " ", "<a>", "</a>", "<i/>", "<b v=\"1\">", "</b>", "&", "&amp;", "&lt;", "&#1772658;",
                                             "\"", "'", ">", "]]>", "<![CDATA[", "<!--", "-->", "<?", "?>", "\n", "\r\n", "\t",
                                             characters({ 0xE9 }), characters({ 0x1F600 }), characters({ 0x110000 }),
                                             characters({ 0xD800 }), characters({ 0x1 }) };
    std::mt19937 random(20261218);
    int written = 0;
    for (int round = 0; round < 300; ++round)
    {
        juce::String value;
        const int length = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? 20000 : 40;
        for (int i = 0; i < length; ++i)
            value += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
        const int depth = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? std::uniform_int_distribution<int>(1, 200)(random) : 1;
        value = juce::String::repeatedString("<a>", depth) + value + juce::String::repeatedString("</a>", depth);
        SCOPED_TRACE(round);
        written += writtenAndReadBack(file, value) != Kept::notWritten ? 1 : 0;
    }
    EXPECT_GT(written, 200);
}

// The largest file of each shape the check passes, as a user or another program may have made it, is read
// and written back, and the written text passes the check again: nothing JUCE writes grows past a limit.
TEST_F(AtomicPropertiesFileTest, TheLargestFileOfEachShapeTheCheckPassesIsWrittenBack)
{
    const std::string eAcute = "\xC3\xA9";
    const auto entries = [](const std::string& inside) {
        return "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"w\" val=\"1\"/>" + inside + "</PROPERTIES>";
    };
    const auto repeated = [](const std::string& unit, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += unit;
        return text;
    };
    // Entries of keys "v0", "v1", ... holding the value's text as JUCE reads it: in quotes, or inside.
    const auto numbered = [](size_t count, const std::string& quotedValue, const std::string& keyPrefix = "v") {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += "<VALUE name='" + keyPrefix + std::to_string(i) + "' val=" + quotedValue + "/>";
        return text;
    };
    struct Shape
    {
        const char* name;
        std::function<std::string(size_t)> text;
    };
    const Shape shapes[] = {
        { "raw letters JUCE writes as references", [&](size_t n) { return entries("<VALUE name='v' val='" + repeated(eAcute, n) + "'/>"); } },
        { "raw quotes in values quoted the other way",
          [&](size_t n) { return entries(numbered(n, "'" + repeated("\"", 100) + "'")); } },
        { "markup escaped in an entry's text", [&](size_t n) { return entries("<VALUE name='v'>" + repeated("&lt;", n) + "</VALUE>"); } },
        { "markup in a CDATA section of an element",
          [&](size_t n) { return entries("<VALUE name='v'><a><![CDATA[" + repeated("<", n) + "]]></a></VALUE>"); } },
        { "text in a CDATA section of an element",
          [&](size_t n) { return entries("<VALUE name='v'><a><![CDATA[" + std::string(n, 'x') + "]]></a></VALUE>"); } },
        { "compact elements deep in an entry",
          [&](size_t n) { return entries("<VALUE name='v'>" + repeated("<a>", 60) + repeated("<b/>", n) + repeated("</a>", 60) + "</VALUE>"); } },
        { "a long tag with many attributes",
          [&](size_t n) { return entries("<VALUE name='v'><" + std::string(2000, 't') + repeated(" a=''", n) + "/></VALUE>"); } },
        { "end tags shorter than their start tags",
          [&](size_t n) { return entries("<VALUE name='v'><a>" + repeated("<" + std::string(200, 't') + "></b>", n) + "</a></VALUE>"); } },
        { "entries with long keys", [&](size_t n) { return entries(numbered(3990, "'1'", std::string(n, 'k'))); } },
        { "values holding references", [&](size_t n) { return entries(numbered(16, "'&amp;" + std::string(n, 'x') + "'")); } },
        { "distinct attribute names", [&](size_t n) {
              std::string names;
              for (size_t i = 0; i < n; ++i)
                  names += " n" + std::to_string(i) + "=''";
              return entries("<VALUE name='v'><a" + names + "/></VALUE>");
          } },
    };
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        size_t passes = 0, fails = 1;
        while (xmlShapeProblem(shape.text(fails), limits).empty())
            fails *= 2;
        while (fails - passes > 1)
        {
            const size_t middle = (passes + fails) / 2;
            (xmlShapeProblem(shape.text(middle), limits).empty() ? passes : fails) = middle;
        }
        ASSERT_GT(passes, 0u);
        HostileEntries::writeFile(file, shape.text(passes));
        juce::StringPairArray read;
        {
            AtomicPropertiesFile settings(file, bytesOf(file), limits);
            read = settings.getAllProperties();
            settings.setValue("w", 2);
            ASSERT_TRUE(settings.writeIfNeeded());
        }
        const std::string written = HostileEntries::at(file).content;
        EXPECT_EQ(xmlShapeProblem(written, limits), "");
        AtomicPropertiesFile nextStart(file, bytesOf(file), limits);
        read.set("w", "2");
        EXPECT_TRUE(nextStart.getAllProperties() == read);
    }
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
        AtomicPropertiesFile settings(file, bytesOf(file), limits);
        setStandaloneValues(settings, 'B');
    }
    EXPECT_EQ(HostileEntries::at(file), before);
    EXPECT_EQ(namesIn(file.parent_path()), std::set<std::string> { fileName });
    AtomicPropertiesFile nextStart(file, bytesOf(file), limits);
    EXPECT_TRUE(nextStart.getValue("filterState") == juce::String::repeatedString("A", 6000)) << "the next start lost the state";
}
} // namespace
