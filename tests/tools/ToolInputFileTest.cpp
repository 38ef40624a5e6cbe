// An input file the user may not read, as both tools meet it: the system's reason, the same from
// both, and nothing written.
#include "ToolCase.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct Tool
{
    const char* name;
    const char* program;
    std::vector<std::string> beforeInput; // the arguments before the input path
};

void PrintTo(const Tool& tool, std::ostream* stream)
{
    *stream << tool.name;
}

const Tool tools[] {
    { "RenderWav", QVN_RENDER_WAV, {} },
    { "PluginHost", QVN_PLUGIN_HOST, { QVN_VST3_BUNDLE, "process" } },
};

constexpr const char* setpriv = "/usr/bin/setpriv";

class ToolInputFile : public testing::TestWithParam<Tool>
{
};

// Another user's file of mode 0600 in a folder anyone may enter: stat sees it, open is refused. Root
// opens any file, so as root the tool runs as nobody.
TEST_P(ToolInputFile, AnInputTheUserMayNotReadGetsTheSystemsReason)
{
    const bool root = ::geteuid() == 0;
    if (root && ::access(setpriv, X_OK) != 0)
        GTEST_SKIP() << "running as root without " << setpriv << " to run the tool as another user";
    ToolTestFiles files;
    fs::permissions(files.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                                        | fs::perms::others_exec);
    fs::copy_file(files / "stereo.wav", files / "unreadable.wav");
    fs::permissions(files / "unreadable.wav", root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);

    std::vector<std::string> arguments = GetParam().beforeInput;
    arguments.insert(arguments.end(), { "unreadable.wav", "out.wav" });
    std::string program = GetParam().program;
    if (root)
    {
        arguments.insert(arguments.begin(), { "--reuid=65534", "--regid=65534", "--clear-groups", program });
        program = setpriv;
    }
    const ToolResult result = runTool(program, arguments, files.folder());
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find("unreadable.wav: Permission denied\n"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(files / "out.wav"));
    expectNoHiddenEntries(files.folder());
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolInputFile, testing::ValuesIn(tools), [](const auto& info) { return std::string(info.param.name); });
} // namespace
