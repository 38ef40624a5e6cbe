#include "base/WriteDestination.h"

#include "base/AtomicFileWriter.h"
#include "base/FileContents.h"
#include "base/FileUpdateLock.h"
#include "base/ForeignEntry.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/FolderAcls.h"
#include "base/ForeignLinks.h"
#include "base/HostileEntries.h"
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Kind = WriteDestination::Kind;
using Step = FaultyFileSystemCalls::Step;
using ForeignLinks::anotherUser;
using ForeignLinks::sharedGroup;

constexpr size_t noLimit = 1 << 20;

void setMode(const fs::path& path, mode_t mode, gid_t group)
{
    ::chown(path.c_str(), ::geteuid(), group);
    ::chmod(path.c_str(), mode);
}

// A dotfiles manager's layout with a shared primary group and umask 002: ~/.config and the dotfiles are
// 0775 of the shared group, ~/.config/Quorvane the user's own link into the dotfiles. Only the home's mode
// (and, for a row, an ACL on it or the mode of the folder above it) says whether another account of the
// group can reach ~/.config to put or move a link there.
struct DotfilesHome
{
    explicit DotfilesHome(const fs::path& root)
        : above(root / "homes"), home(above / "ada"), config(home / ".config"), file(config / "Quorvane" / "com.quorvane.json"),
          target(home / "dotfiles" / "Quorvane" / "com.quorvane.json")
    {
        HostileEntries::writeFile(target, "{\"Zoom\": 150}");
        fs::create_directories(config);
        fs::create_symlink("../dotfiles/Quorvane", config / "Quorvane");
        for (const fs::path& folder : { config, target.parent_path(), target.parent_path().parent_path() })
            setMode(folder, 0775, sharedGroup);
    }

    fs::path above;
    fs::path home;
    fs::path config;
    fs::path file;
    fs::path target;
};

// Who could have put the user's link into ~/.config is whoever may both reach that folder and write it.
// Below a folder that lets nobody but the user and root search it (a 0700 home, a 0750 home of the
// user's private group) nobody else can, and the link is followed: the file is read and written again,
// the link staying. Wherever another account can reach it, the link is not followed: nothing is read,
// written or locked, every entry stays byte for byte, and the refusal names the link, its folder and
// the shared group. Root's group, named as root with no member, is the private group here (tests run as root).
TEST(WriteDestination, AFolderNobodyElseCanReachIsTheUsersWhateverItsGroupMayWrite)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    const struct Row
    {
        const char* what;
        mode_t homeMode;
        gid_t homeGroup;
        mode_t aboveMode;
        std::vector<FolderAcls::Entry> homeAcl; // named entries, the mask taken from the mode
        bool followed;
    } rows[] = {
        { "a 0700 home", 0700, sharedGroup, 0755, {}, true },
        { "a 0750 home of the user's private group", 0750, 0, 0755, {}, true },
        { "a 0710 home of the user's private group", 0710, 0, 0755, {}, true },
        { "a 0755 home below a 0700 folder", 0755, sharedGroup, 0700, {}, true },
        { "a 0750 home whose ACL names the user's private group only", 0750, 0, 0755, { { FolderAcls::groupTag, 5, 0 } }, true },
        { "a 0750 home of the shared group", 0750, sharedGroup, 0755, {}, false },
        { "a 0755 home", 0755, 0, 0755, {}, false },
        { "a 0701 home: others may search it", 0701, 0, 0755, {}, false },
        { "a 0750 home of the private group whose ACL lets another user search it", 0750, 0, 0755,
          { { FolderAcls::userTag, 5, anotherUser } }, false },
        { "a 0750 home of the private group whose ACL lets the shared group search it", 0750, 0, 0755,
          { { FolderAcls::groupTag, 1, sharedGroup } }, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-reach" };
        const DotfilesHome layout(root.path);
        setMode(layout.home, row.homeMode, row.homeGroup);
        if (!row.homeAcl.empty() && !FolderAcls::setAccessAcl(layout.home, row.homeAcl, (row.homeMode >> 3) & 7u))
            GTEST_SKIP() << "no ACLs on this file system";
        ::chmod(layout.above.c_str(), row.aboveMode);
        const auto before = ForeignLinks::treeOf(root.path);

        const WriteDestination destination = writeDestinationOf(layout.file);
        const FileContents read = readWholeFile(layout.file, noLimit);
        const WriteOutcome written = AtomicFileWriter::replaceContents(layout.file, "{\"Zoom\": 200}", noLimit,
                                                                       AtomicFileWriter::TemporaryNaming::dottedSuffix);
        if (row.followed)
        {
            EXPECT_EQ(destination.kind, Kind::file);
            EXPECT_EQ(read.bytes, "{\"Zoom\": 150}");
            EXPECT_TRUE(written.wasWritten());
            EXPECT_EQ(HostileEntries::at(layout.target).content, "{\"Zoom\": 200}");
            EXPECT_EQ(HostileEntries::at(layout.config / "Quorvane").kind, HostileEntries::Entry::Kind::link);
            continue;
        }
        const ForeignEntry expected { layout.config / "Quorvane", layout.config, ::geteuid(), false,
                                      { { OtherWriter::Kind::group, sharedGroup } }, ::geteuid() };
        EXPECT_EQ(destination.kind, Kind::foreignLink);
        EXPECT_EQ(destination.foreign, expected);
        EXPECT_EQ(read.status, FileContents::Status::foreignLink);
        EXPECT_EQ(read.foreign, expected);
        EXPECT_EQ(written.kind, WriteOutcome::Kind::foreignLink);
        EXPECT_EQ(written.foreign, expected);
        EXPECT_EQ(written.link, expected.entry);
        EXPECT_EQ(FileUpdateLock(layout.file, std::chrono::milliseconds(0)).refusal().foreign, expected);
        EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
    }
}

// A folder nobody else reaches keeps out only what lies below it: a link out of it, by an absolute path
// or by climbing out, is judged again in the folders it leads to.
TEST(WriteDestination, ALinkOutOfAFolderNobodyElseReachesIsJudgedWhereItLeads)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    const struct Row
    {
        const char* what;
        std::function<std::string(const fs::path& studio)> linkText; // ~/.config/Quorvane's
        bool studioLinkToo; // the studio's Quorvane is the user's own link to a folder of theirs there
        bool followed;
    } rows[] = {
        { "an absolute link into the studio's own folder", [](const fs::path& studio) { return (studio / "Quorvane").string(); }, false, true },
        { "an absolute link to the user's link in the studio", [](const fs::path& studio) { return (studio / "Quorvane").string(); }, true, false },
        { "a relative link climbing out to the user's link in the studio", [](const fs::path&) { return "../../../studio/Quorvane"; }, true, false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-reach-out" };
        const DotfilesHome layout(root.path);
        setMode(layout.home, 0700, sharedGroup);
        const fs::path studio = root.path / "studio";
        HostileEntries::writeFile(studio / "ada" / "com.quorvane.json", "{}");
        fs::create_directories(studio / "Quorvane");
        if (row.studioLinkToo)
        {
            fs::remove(studio / "Quorvane");
            fs::create_symlink("ada", studio / "Quorvane");
        }
        else
            HostileEntries::writeFile(studio / "Quorvane" / "com.quorvane.json", "{}");
        setMode(studio, 02775, sharedGroup);
        fs::remove(layout.config / "Quorvane");
        fs::create_symlink(row.linkText(studio), layout.config / "Quorvane");

        const WriteDestination destination = writeDestinationOf(layout.file);
        EXPECT_EQ(destination.kind, row.followed ? Kind::file : Kind::foreignLink);
        if (!row.followed)
        {
            EXPECT_EQ(destination.foreign.entry, studio / "Quorvane");
        }
    }
}

// A file of more than one name in a folder others may write may be another member's hard link to any
// file of the user's (where the system does not keep them from making one): neither read nor written,
// and the file it names stays byte for byte. Where nobody else may write the folder, or nobody else reach
// it, a file of several names is the user's.
TEST(WriteDestination, AFileOfSeveralNamesWhereOthersMayWriteIsNotTheUsers)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    const struct Row
    {
        const char* what;
        mode_t folderMode;
        gid_t folderGroup;
        mode_t homeMode;
        bool taken;
    } rows[] = {
        { "a 2775 folder of the shared group", 02775, sharedGroup, 0755, false },
        { "a sticky 1777 folder: anyone may make a new name there", 01777, 0, 0755, false },
        { "a 0755 folder of the user's", 0755, sharedGroup, 0755, true },
        { "a 2775 folder of the user's private group", 02775, 0, 0755, true },
        { "a 2775 folder of the shared group below a 0700 home", 02775, sharedGroup, 0700, true },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-hard-link" };
        const fs::path home = root.path / "ada";
        const fs::path secret = home / ".docker" / "config.json";
        HostileEntries::writeFile(secret, "{\"auths\": \"token\"}");
        ::chmod(secret.c_str(), 0600);
        const fs::path file = home / "shared" / "com.quorvane.json";
        fs::create_directories(file.parent_path());
        fs::create_hard_link(secret, file);
        setMode(file.parent_path(), row.folderMode, row.folderGroup);
        setMode(home, row.homeMode, 0);
        const auto before = ForeignLinks::treeOf(root.path);

        const FileContents read = readWholeFile(file, noLimit);
        const WriteOutcome written = AtomicFileWriter::replaceContents(file, "{}", noLimit, AtomicFileWriter::TemporaryNaming::dottedSuffix);
        EXPECT_EQ(read.status, row.taken ? FileContents::Status::read : FileContents::Status::foreignLink);
        EXPECT_EQ(written.wasWritten(), row.taken);
        if (!row.taken)
        {
            EXPECT_TRUE(read.bytes.empty());
            EXPECT_TRUE(read.foreign.severalNames);
            EXPECT_EQ(read.foreign.entry, file);
            EXPECT_EQ(written.kind, WriteOutcome::Kind::foreignLink);
            EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
        }
        // The secret is never replaced through the name: a write renames a new file over the name.
        EXPECT_EQ(HostileEntries::at(secret).content, "{\"auths\": \"token\"}");
    }
}

// A hard link put at the file's name after the walk found a file of one name there: the read, which
// goes through the walk's folder, finds the second name when it opens the file and reads nothing.
TEST(WriteDestination, AFileGivenASecondNameAfterTheWalkIsNotRead)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    const ScratchFolder root { "qvn-hard-link-late" };
    const fs::path secret = root.path / "ada" / ".ssh" / "id_ed25519";
    HostileEntries::writeFile(secret, "PRIVATE KEY");
    const fs::path file = root.path / "studio" / "com.quorvane.json";
    HostileEntries::writeFile(file, "{}");
    setMode(file.parent_path(), 02775, sharedGroup);

    for (const bool existing : { true, false })
    {
        SCOPED_TRACE(existing ? "a file there at the walk" : "nothing there at the walk");
        fs::remove(file);
        if (existing)
            HostileEntries::writeFile(file, "{}");
        const WriteDestination destination = writeDestinationOf(file);
        ASSERT_EQ(destination.kind, existing ? Kind::file : Kind::newFile);
        EXPECT_EQ(destination.folderWriters, (std::vector<OtherWriter> { { OtherWriter::Kind::group, sharedGroup } }));
        fs::remove(file);
        fs::create_hard_link(secret, file);

        const FileContents read = readWholeFile(destination, noLimit);
        EXPECT_EQ(read.status, FileContents::Status::foreignLink);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_EQ(read.foreign, (ForeignEntry { file, file.parent_path(), ::geteuid(), true, destination.folderWriters, ::geteuid() }));
    }
}

// Each step of the judgement failing: an ACL or an account that cannot be looked up counts as letting
// others in, so the link is not followed and every entry stays byte for byte; a file system without
// ACLs has none; and a folder whose mode alone shows that nobody else may write it (or reach past it)
// needs no look-up, so the setups that worked before keep working whatever fails.
TEST(WriteDestination, EachFailingStepOfTheJudgementLeavesTheLinkUnfollowed)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    enum class Layout
    {
        privateGroupFolder, // the link in a 2775 folder of the user's private group
        privateGroupHome,   // the link in a 0775 folder of the shared group, below a 0750 home of the private group
        userFolder,         // the link in a 0755 folder of the user's
        closedHome,         // the link in a 0775 folder of the shared group, below a 0700 home
    };
    const struct Row
    {
        const char* what;
        Layout layout;
        Step step;
        int error;
        std::vector<OtherWriter> writers; // empty: followed
    } rows[] = {
        { "the folder's ACL cannot be read (EIO)", Layout::privateGroupFolder, Step::aclRead, EIO, { { OtherWriter::Kind::unknownAcl, EIO } } },
        { "the folder's ACL cannot be read (EACCES)", Layout::privateGroupFolder, Step::aclRead, EACCES,
          { { OtherWriter::Kind::unknownAcl, EACCES } } },
        { "no memory for the ACL", Layout::privateGroupFolder, Step::aclRead, ENOMEM, { { OtherWriter::Kind::unknownAcl, ENOMEM } } },
        { "a file system without ACLs", Layout::privateGroupFolder, Step::aclRead, ENOTSUP, {} },
        { "a folder without an ACL", Layout::privateGroupFolder, Step::aclRead, ENODATA, {} },
        { "the group database fails", Layout::privateGroupFolder, Step::groupLookup, EIO, { { OtherWriter::Kind::group, 0 } } },
        { "the password database fails", Layout::privateGroupFolder, Step::userLookup, EIO, { { OtherWriter::Kind::group, 0 } } },
        { "the home's ACL cannot be read", Layout::privateGroupHome, Step::aclRead, EIO,
          { { OtherWriter::Kind::group, sharedGroup }, { OtherWriter::Kind::unknownAcl, EIO } } },
        { "the group database fails for the home", Layout::privateGroupHome, Step::groupLookup, EIO, { { OtherWriter::Kind::group, sharedGroup } } },
        { "nothing fails in a folder of the private group", Layout::privateGroupFolder, Step::none, 0, {} },
        { "nothing fails below a home of the private group", Layout::privateGroupHome, Step::none, 0, {} },
        { "the ACL of a 0755 folder is never needed", Layout::userFolder, Step::aclRead, EIO, {} },
        { "no group of a 0755 folder is ever looked up", Layout::userFolder, Step::groupLookup, EIO, {} },
        { "the ACL of a 0700 home is never needed", Layout::closedHome, Step::aclRead, EIO, {} },
        { "no group of a 0700 home is ever looked up", Layout::closedHome, Step::userLookup, EIO, {} },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-judgement" };
        const fs::path home = root.path / "ada";
        const fs::path folder = home / "links";
        const fs::path target = home / "own" / "com.quorvane.json";
        HostileEntries::writeFile(target, "old");
        const fs::path file = folder / "com.quorvane.json";
        fs::create_directories(folder);
        fs::create_symlink(target, file);
        const bool privateFolder = row.layout == Layout::privateGroupFolder;
        setMode(folder, privateFolder ? 02775 : row.layout == Layout::userFolder ? 0755 : 0775, privateFolder ? 0 : sharedGroup);
        setMode(home, row.layout == Layout::privateGroupHome ? 0750 : row.layout == Layout::closedHome ? 0700 : 0755, 0);
        const auto before = ForeignLinks::treeOf(root.path);

        FaultyFileSystemCalls calls(FaultyFileSystemCalls::Fault { row.what, row.step, row.error });
        const ScopedFileSystemCalls installed(calls);
        const WriteDestination destination = writeDestinationOf(file);
        const WriteOutcome written = AtomicFileWriter::replaceContents(file, "new", noLimit, AtomicFileWriter::TemporaryNaming::dottedSuffix);
        if (row.writers.empty())
        {
            EXPECT_EQ(destination.kind, Kind::file);
            EXPECT_TRUE(written.wasWritten());
            EXPECT_EQ(HostileEntries::at(target).content, "new");
            continue;
        }
        EXPECT_EQ(destination.kind, Kind::foreignLink);
        EXPECT_EQ(destination.foreign, (ForeignEntry { file, folder, ::geteuid(), false, row.writers, ::geteuid() }));
        EXPECT_EQ(readWholeFile(file, noLimit).status, FileContents::Status::foreignLink);
        EXPECT_EQ(written.kind, WriteOutcome::Kind::foreignLink);
        EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
    }
}

// An access ACL that lets any other user or group write a folder makes it a folder others may write,
// whatever its mode shows of its own group; the mask bounds every named entry, and entries naming the
// user or the user's private group change nothing.
TEST(WriteDestination, AFolderWhoseAclLetsOthersWriteIsShared)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    using Tag = FolderAcls::Tag;
    const struct Row
    {
        const char* what;
        std::vector<FolderAcls::Entry> named;
        unsigned mask;
        std::vector<OtherWriter> writers; // empty: followed
    } rows[] = {
        { "the studio's group may write", { { Tag::groupTag, 7, sharedGroup } }, 7, { { OtherWriter::Kind::aclGroup, sharedGroup } } },
        { "another user may write", { { Tag::userTag, 7, anotherUser } }, 7, { { OtherWriter::Kind::aclUser, anotherUser } } },
        { "both, in the order a message names them", { { Tag::groupTag, 3, sharedGroup }, { Tag::userTag, 7, anotherUser } }, 7,
          { { OtherWriter::Kind::aclUser, anotherUser }, { OtherWriter::Kind::aclGroup, sharedGroup } } },
        { "the studio's group may write, but the mask keeps it to reading", { { Tag::groupTag, 7, sharedGroup } }, 5, {} },
        { "the studio's group may write but not search", { { Tag::groupTag, 6, sharedGroup } }, 7, {} },
        { "the studio's group may read only", { { Tag::groupTag, 5, sharedGroup } }, 7, {} },
        { "an entry for the user", { { Tag::userTag, 7, ::geteuid() } }, 7, {} },
        { "an entry for the user's private group", { { Tag::groupTag, 7, ::getegid() } }, 7, {} },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const ScratchFolder root { "qvn-acl" };
        const fs::path folder = root.path / "shared";
        const fs::path notes = root.path / "Documents" / "notes.txt";
        HostileEntries::writeFile(notes, "the user's notes");
        const fs::path file = folder / "com.quorvane.json";
        fs::create_directories(folder);
        fs::create_symlink(notes, file);
        setMode(folder, 02775, ::getegid());
        if (!FolderAcls::setAccessAcl(folder, row.named, row.mask))
            GTEST_SKIP() << "no ACLs on this file system";
        const auto before = ForeignLinks::treeOf(root.path);

        const WriteDestination destination = writeDestinationOf(file);
        EXPECT_EQ(destination.kind, row.writers.empty() ? Kind::file : Kind::foreignLink);
        if (!row.writers.empty())
        {
            EXPECT_EQ(destination.foreign, (ForeignEntry { file, folder, ::geteuid(), false, row.writers, ::geteuid() }));
            EXPECT_FALSE(AtomicFileWriter::replaceContents(file, "{}", noLimit, AtomicFileWriter::TemporaryNaming::dottedSuffix));
            EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
        }
    }
}

// The home and the configuration folder are walked as what lies below them: a root-owned link on the
// way to them (/home -> /var/home) is followed, and so is the user's own link under a folder nobody
// else may write; the user's link in a folder of the shared group, where another member could have
// swapped it for a link to ~/.ssh, is not, and nothing is made there.
TEST(WriteDestination, TheHomeAndTheConfigurationFolderAreWalkedAsAllElse)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "folders of other groups are made by root";
    const ScratchFolder root { "qvn-walk-home" };
    const fs::path realHome = root.path / "var" / "home" / "ada";
    fs::create_directories(realHome / ".ssh");
    fs::create_directories(realHome / "dotfiles" / "config");
    fs::create_directories(root.path / "etc");
    fs::create_symlink("var/home", root.path / "home");
    const fs::path studio = root.path / "studio";
    fs::create_directories(studio);
    setMode(studio, 02775, sharedGroup);
    fs::create_symlink(realHome / ".ssh", studio / "config");
    fs::create_symlink(realHome / "dotfiles" / "config", root.path / "etc" / "config");

    const struct Row
    {
        const char* what;
        fs::path configFolder;
        bool made;
    } rows[] = {
        { "a home through root's link", root.path / "home" / "ada" / ".config", true },
        { "a configuration folder through the user's link in a folder of theirs", root.path / "etc" / "config", true },
        { "a configuration folder through the user's link in the studio", studio / "config", false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const fs::path file = row.configFolder / "Quorvane" / "com.quorvane.json";
        const auto before = ForeignLinks::treeOf(root.path);
        const WriteDestination destination = writeDestinationOf(file, MissingFolders::make);
        EXPECT_EQ(destination.kind, row.made ? Kind::newFile : Kind::foreignLink);
        if (row.made)
        {
            EXPECT_TRUE(AtomicFileWriter::replaceContents(destination, "{}", noLimit, AtomicFileWriter::TemporaryNaming::dottedSuffix));
            EXPECT_EQ(HostileEntries::at(file).content, "{}");
            fs::remove_all(fs::canonical(row.configFolder) / "Quorvane");
        }
        else
        {
            EXPECT_EQ(destination.foreign.entry, studio / "config");
            EXPECT_EQ(ForeignLinks::treeOf(root.path), before);
        }
    }
}

// Seen from an account that is not root, with real ids: its links in a 0775 folder of a shared group are
// followed below its 0700 home and not below a 0755 one. Run in a child process that has become that user.
TEST(WriteDestination, AnotherAccountsLinksAreFollowedBelowItsClosedHomeOnly)
{
    if (!ForeignLinks::canMake())
        GTEST_SKIP() << "becoming another user needs root";
    constexpr uid_t user = 65533;
    const ScratchFolder root { "qvn-reach-account" };
    const struct Home
    {
        const char* name;
        mode_t mode;
    } homes[] = { { "closed", 0700 }, { "open", 0755 } };
    for (const Home& entry : homes)
    {
        const fs::path home = root.path / entry.name;
        const mode_t mode = entry.mode;
        HostileEntries::writeFile(home / "dotfiles" / "prefs.json", "old");
        fs::create_directories(home / ".config");
        fs::create_symlink("../dotfiles/prefs.json", home / ".config" / "prefs.json");
        for (const fs::path& path : { home, home / ".config", home / "dotfiles", home / "dotfiles" / "prefs.json", home / ".config" / "prefs.json" })
            ::lchown(path.c_str(), user, sharedGroup);
        ::chmod((home / ".config").c_str(), 0775);
        ::chmod(home.c_str(), mode);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const gid_t groups[] = { sharedGroup };
        if (::setgroups(1, groups) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
            ::_exit(100);
        int wrong = 0;
        for (size_t i = 0; i < std::size(homes); ++i)
        {
            const fs::path file = root.path / homes[i].name / ".config" / "prefs.json";
            const bool followed = homes[i].mode == 0700;
            if (AtomicFileWriter::replaceContents(file, "new", noLimit, AtomicFileWriter::TemporaryNaming::dottedSuffix).wasWritten() != followed)
                wrong |= 1 << i;
        }
        ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "homes judged against the rule, as bits in row order (100: not become the user)";
    EXPECT_EQ(HostileEntries::at(root.path / "closed" / "dotfiles" / "prefs.json").content, "new");
    EXPECT_EQ(HostileEntries::at(root.path / "open" / "dotfiles" / "prefs.json").content, "old");
}
} // namespace
