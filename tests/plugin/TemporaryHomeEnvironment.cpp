// Every processor these tests make reads the user's preset file, and writers may rewrite it: the
// whole executable runs with HOME in an empty temporary folder, never the real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
class TemporaryHomeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() / ("qvn_plugin_tests_home_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

private:
    std::filesystem::path home;
};

[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new TemporaryHomeEnvironment);
} // namespace
