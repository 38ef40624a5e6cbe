/*
 * Checks how one asset path becomes an ordered list of places to look, and how the first file that
 * exists among them is picked. The fixture builds a fresh folder under the temporary directory and
 * points the environment into it, so the lookup depends on state the test sets. Tests change the
 * variables, create files below that folder and compare whole paths. The last tests need no
 * fixture and derive a bundle folder from a binary's path.
 */
#include "base/TKQAssetPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Everything after "/Library/Application Support/" reappears as relative below a data folder.
// Inside a bundle the "Quorvane" part goes too, leaving "v3.15.0/0093_i18n.gz" below
// Contents/Resources.
const std::string translations = "/Library/Application Support/Quorvane/v3.15.0/0093_i18n.gz";
const fs::path relative = "Quorvane/v3.15.0/0093_i18n.gz";

// A sandbox folder with HOME and the XDG data variables pointed into it, restored afterwards.
class AssetPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("qvn-asset-paths-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS" })
        {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, distinct from an empty one, so that TearDown
            // unsets it again instead of leaving it empty.
            saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
        set("HOME", (root / "home").string());
        set("XDG_DATA_HOME", std::nullopt);
        set("XDG_DATA_DIRS", std::nullopt);
    }

    void TearDown() override
    {
        for (const auto& [name, value] : saved)
            set(name.c_str(), value);
        fs::remove_all(root);
    }

    static void set(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    // Takes a file path relative to root, makes its parent folders and writes one byte, so the
    // file exists when the lookup asks for it.
    fs::path place(const fs::path& folder) const
    {
        const fs::path file = root / folder;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
        return file;
    }

    fs::path bundle() const { return root / "Qvn Tessaline 3.vst3"; }

    fs::path root;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(AssetPathsTest, CandidatesFollowTheXdgOrderThenTheBundle)
{
    set("XDG_DATA_HOME", (root / "data").string());
    set("XDG_DATA_DIRS", (root / "a").string() + ":relative/ignored:" + (root / "b").string());
    const std::vector<fs::path> expected { root / "data" / relative, root / "a" / relative, root / "b" / relative,
                                           bundle() / "Contents/Resources/v3.15.0/0093_i18n.gz" };
    EXPECT_EQ(TKQAssetPaths::platformAssetCandidates(translations, bundle()), expected);
}

TEST_F(AssetPathsTest, DefaultsWhenTheVariablesAreUnsetOrRelative)
{
    // An empty bundle folder adds no candidate, which leaves three entries instead of four.
    const std::vector<fs::path> expected { root / "home/.local/share" / relative, "/usr/local/share" / relative,
                                           "/usr/share" / relative };
    EXPECT_EQ(TKQAssetPaths::platformAssetCandidates(translations, {}), expected);
    set("XDG_DATA_HOME", "relative/data");
    set("XDG_DATA_DIRS", "");
    // A relative XDG_DATA_HOME and an empty XDG_DATA_DIRS both give the same defaults as unset
    // variables.
    EXPECT_EQ(TKQAssetPaths::platformAssetCandidates(translations, {}), expected);
}

TEST_F(AssetPathsTest, TheFirstExistingCandidateWins)
{
    set("XDG_DATA_HOME", (root / "data").string());
    set("XDG_DATA_DIRS", (root / "a").string() + ":" + (root / "b").string());

    // Files are placed from the lowest priority to the highest, so each new one must displace the
    // result before it. Nothing is ever placed below "a", so that candidate is passed over
    // throughout.
    EXPECT_EQ(TKQAssetPaths::platformAssetFile(translations, bundle()), fs::path()) << "nowhere: empty";
    const fs::path inBundle = place(bundle().lexically_relative(root) / "Contents/Resources/v3.15.0/0093_i18n.gz");
    EXPECT_EQ(TKQAssetPaths::platformAssetFile(translations, bundle()), inBundle);
    const fs::path inSecondDataDir = place(fs::path("b") / relative);
    EXPECT_EQ(TKQAssetPaths::platformAssetFile(translations, bundle()), inSecondDataDir);
    const fs::path inDataHome = place(fs::path("data") / relative);
    EXPECT_EQ(TKQAssetPaths::platformAssetFile(translations, bundle()), inDataHome);

    fs::remove(inDataHome);
    fs::create_directories(inDataHome); // a folder of that name is not the file
    EXPECT_EQ(TKQAssetPaths::platformAssetFile(translations, bundle()), inSecondDataDir);
}

TEST_F(AssetPathsTest, APathOutsideTheProductFolderStandsForItself)
{
    const fs::path file = place("elsewhere/font.ttf");
    EXPECT_EQ(TKQAssetPaths::platformAssetCandidates(file.string(), bundle()), std::vector<fs::path> { file });
    EXPECT_EQ(TKQAssetPaths::platformAssetFile(file.string(), bundle()), file);
}

TEST(AssetPaths, BundleFolderOfABinary)
{
    EXPECT_EQ(TKQAssetPaths::bundleFolderOf("/p/X.vst3/Contents/x86_64-linux/X.so"), fs::path("/p/X.vst3"));
    EXPECT_EQ(TKQAssetPaths::bundleFolderOf("/p/X.lv2/X.so"), fs::path("/p/X.lv2"));
    EXPECT_EQ(TKQAssetPaths::bundleFolderOf("/p/Standalone/X"), fs::path("/p/Standalone"));
}

TEST(AssetPaths, TheLoadedBinaryIsThisTestProgram)
{
    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the byte held back supply it.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    // The expected value is the program's own folder with links resolved, as for the standalone
    // layout above.
    EXPECT_EQ(TKQAssetPaths::loadedBinaryBundleFolder(), fs::canonical(self).parent_path());
}
} // namespace
