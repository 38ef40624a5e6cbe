/*
 * Exercises the preference accessor together with the JSON file behind it, inside a temporary home
 * folder. A test sets values through short-lived PrefType objects, calls synchronizePreferences
 * for the domain, then reads back through new accessors and often parses the file itself.
 * Accessors of one domain see each other's values, so an accessor need not outlive its call. Tests
 * that play another process write the file directly and then synchronise so that the new content
 * is taken up.
 */
#include "plugin/PrefType.h"
#include "plugin/TKQPreferenceStore.h"

#include "base/SandboxedHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Points the home and configuration folders at a fresh temporary folder for each test.
class PrefTypeTest : public ::testing::Test
{
protected:
    // Gives an empty string when the file cannot be opened, which makes the JSON parse in the
    // caller throw and the test fail.
    static std::string readText(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // What another process would leave in the file.
    static void writeText(const std::filesystem::path& file, const std::string& text)
    {
        // The folder may not exist yet, because some tests write the file before the store has
        // saved anything.
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is complete on
        // disk before the next synchronise.
        std::ofstream(file, std::ios::binary) << text;
    }

    // Must stay declared before folder, which binds a reference to a member of this object.
    SandboxedHome home { "qvn-prefs" };
    const std::filesystem::path& folder = home.folder;
};

TEST_F(PrefTypeTest, DomainsAreTheBaseIdOrTheBaseIdWithASuffix)
{
    EXPECT_EQ(makePreferencesDomain(""), "com.quorvane");
    EXPECT_EQ(makePreferencesDomain("0093"), "com.quorvane.0093");
}

TEST_F(PrefTypeTest, AnIntegerSetAndSynchronisedReadsBackThroughANewAccessorAndTheFile)
{
    const auto domain = makePreferencesDomain("0093");
    PrefType writer(domain, "UIScale");
    // Nothing is stored under the key yet, so a fresh accessor starts with ok false.
    EXPECT_FALSE(writer.ok);
    EXPECT_TRUE(writer.setInt(3).ok);
    synchronizePreferences(domain);

    PrefType reader(domain, "UIScale");
    EXPECT_EQ(reader.getInt(), 3);
    EXPECT_TRUE(reader.ok);

    const auto file = folder / "config" / "Quorvane" / "com.quorvane.0093.json";
    EXPECT_EQ(TKQPreferenceStore::fileFor(domain), file);
    // Comparing the whole object also proves that no extra key was written.
    EXPECT_EQ(nlohmann::json::parse(readText(file)), nlohmann::json({ { "UIScale", 3 } }));
    // The write went through a temporary file that was renamed: nothing but the lock file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), std::filesystem::directory_iterator()), 2);
    // The lock name is the full file name plus ".lock", so it ends in ".json.lock". Together with
    // the JSON file it makes up the two entries counted above.
    EXPECT_TRUE(std::filesystem::is_regular_file(file.string() + ".lock"));
}

TEST_F(PrefTypeTest, AValueOfAnotherTypeIsMissingAndStaysUntouched)
{
    const auto domain = makePreferencesDomain("");
    PrefType(domain, "Metering").setInt(3);
    PrefType(domain, "Language").setString("ko");
    synchronizePreferences(domain);

    PrefType number(domain, "Metering");
    // ok describes the latest call only: the failed string read clears it, and the integer read
    // that follows on the same accessor sets it again.
    EXPECT_EQ(number.getString(), "");
    EXPECT_FALSE(number.ok);
    EXPECT_EQ(number.getInt(), 3);
    EXPECT_TRUE(number.ok);

    PrefType text(domain, "Language");
    EXPECT_EQ(text.getInt(), 0);
    EXPECT_FALSE(text.ok);
    // The failed integer read above has not converted or erased the stored text.
    EXPECT_EQ(text.getString(), "ko");
    EXPECT_TRUE(text.ok);

    PrefType missing(domain, "Tooltips");
    EXPECT_EQ(missing.getInt(), 0);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.getString(), "");
    EXPECT_FALSE(missing.ok);
}

TEST_F(PrefTypeTest, NumbersThatAreNoExactIntReturnTheConvertedValueWithOkFalse)
{
    const auto domain = makePreferencesDomain("");
    // Written as raw text because setInt could not store fractions, booleans, lists or numbers
    // beyond an int.
    writeText(TKQPreferenceStore::fileFor(domain),
              R"({"Half": 2.5, "Whole": 4.0, "Big": 3000000000, "Low": -3000000000, "Flag": true, "List": [1]})");
    synchronizePreferences(domain);

    struct Case
    {
        const char* key;
        int value;
        bool ok;
    };
    // Fractions are cut toward zero, so 2.5 gives 2, while 4.0 is exact and counts as an int.
    // Values beyond the range stop at its ends. The lowest int is spelled as a subtraction because
    // 2147483648 does not fit an int literal.
    const Case cases[] = {
        { "Half", 2, false },
        { "Whole", 4, true },
        { "Big", 2147483647, false },
        { "Low", -2147483647 - 1, false },
        { "Flag", 0, false }, // a boolean is not a number
        { "List", 0, false },
    };
    for (const auto& c : cases)
    {
        PrefType pref(domain, c.key);
        EXPECT_EQ(pref.getInt(), c.value) << c.key;
        EXPECT_EQ(pref.ok, c.ok) << c.key;
    }
}

TEST_F(PrefTypeTest, LongStringsReadBackWholeAndTextStopsAtAZeroByte)
{
    const auto domain = makePreferencesDomain("");
    const std::string longest(8191, 'x');
    PrefType(domain, "Long").setString(longest);
    // The explicit length 5 keeps the zero byte and "cd" in the argument; without it the string
    // would already end at "ab" before reaching setString.
    PrefType(domain, "Zero").setString(std::string("ab\0cd", 5));
    synchronizePreferences(domain);

    EXPECT_EQ(PrefType(domain, "Long").getString(), longest);
    EXPECT_EQ(PrefType(domain, "Zero").getString(), "ab");
}

TEST_F(PrefTypeTest, TheTwoDomainsHoldIndependentValues)
{
    const auto base = makePreferencesDomain("");
    const auto product = makePreferencesDomain("0093");
    PrefType(base, "AlwaysOpenAdvPane").setInt(1);
    PrefType(product, "AlwaysOpenAdvPane").setInt(0);
    // Each domain has its own file and is synchronised by its own call.
    synchronizePreferences(base);
    synchronizePreferences(product);

    EXPECT_EQ(PrefType(base, "AlwaysOpenAdvPane").getInt(), 1);
    EXPECT_EQ(PrefType(product, "AlwaysOpenAdvPane").getInt(), 0);
    // Each file holds a single entry, so neither domain's value has leaked into the other's file.
    EXPECT_EQ(nlohmann::json::parse(readText(TKQPreferenceStore::fileFor(base))), nlohmann::json({ { "AlwaysOpenAdvPane", 1 } }));
    EXPECT_EQ(nlohmann::json::parse(readText(TKQPreferenceStore::fileFor(product))), nlohmann::json({ { "AlwaysOpenAdvPane", 0 } }));
}

TEST_F(PrefTypeTest, ASynchroniseMergesWhatAnotherProcessWroteWithWhatWasSetHere)
{
    const auto domain = makePreferencesDomain("");
    const auto file = TKQPreferenceStore::fileFor(domain);
    // Once synchronised, this 1 is no longer a pending change, which is why the file's later 2 may
    // replace it.
    PrefType(domain, "DarkMode").setInt(1);
    synchronizePreferences(domain);

    // Another host changes one key and adds one while this process sets a third.
    writeText(file, R"({"DarkMode": 2, "Scrolling": 5})");
    // This key is still pending when the file is read again, so the merge must keep it although
    // the file lacks it.
    PrefType(domain, "Granularity").setInt(7);
    synchronizePreferences(domain);

    EXPECT_EQ(PrefType(domain, "DarkMode").getInt(), 2);
    EXPECT_EQ(PrefType(domain, "Scrolling").getInt(), 5);
    EXPECT_EQ(PrefType(domain, "Granularity").getInt(), 7);
    // The file ends up with the union: 2 and 5 from the other writer, 7 from this process.
    EXPECT_EQ(nlohmann::json::parse(readText(file)), nlohmann::json({ { "DarkMode", 2 }, { "Scrolling", 5 }, { "Granularity", 7 } }));
}

TEST_F(PrefTypeTest, ADamagedFileReadsAsEmptyAndIsReplacedByTheNextWrite)
{
    const auto domain = makePreferencesDomain("0093");
    const auto file = TKQPreferenceStore::fileFor(domain);
    // The object is cut off after the comma, so it is not valid JSON although the key and its
    // value can be seen.
    writeText(file, "{\"UIScale\": 2,");
    synchronizePreferences(domain);
    PrefType pref(domain, "UIScale");
    // Nothing is salvaged from the damaged text: the read gives 0, not 2.
    EXPECT_EQ(pref.getInt(), 0);
    EXPECT_FALSE(pref.ok);

    pref.setInt(2);
    synchronizePreferences(domain);
    // Parsing succeeds only if the damaged text was replaced as a whole, not appended to or left
    // in place.
    EXPECT_EQ(nlohmann::json::parse(readText(file)), nlohmann::json({ { "UIScale", 2 } }));
}

TEST_F(PrefTypeTest, WithoutAConfigurationFolderTheFileLivesUnderHome)
{
    // From here on the path has to be built from the home folder, with ".config" added.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(TKQPreferenceStore::fileFor("com.quorvane"), folder / "home" / ".config" / "Quorvane" / "com.quorvane.json");
    setenv("XDG_CONFIG_HOME", "relative/path", 1); // not absolute: ignored
    EXPECT_EQ(TKQPreferenceStore::fileFor("com.quorvane"), folder / "home" / ".config" / "Quorvane" / "com.quorvane.json");

    // The relative value is still set here, so a real write is shown to go under home too, not
    // just the computed path.
    PrefType(makePreferencesDomain(""), "HoverMarkers").setInt(1);
    synchronizePreferences(makePreferencesDomain(""));
    EXPECT_TRUE(std::filesystem::exists(folder / "home" / ".config" / "Quorvane" / "com.quorvane.json"));
}
} // namespace
