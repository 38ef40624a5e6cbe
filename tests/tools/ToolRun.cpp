/*
 * Starts a program as a child process with its output sent to two hidden files in the working
 * folder, then polls until it ends and turns those files and the wait status into a result. The
 * file names are the only link between starting and collecting, so tools running at the same time
 * need separate folders. Each started tool is collected once, since collecting reaps the child and
 * deletes the files.
 */
#include "ToolRun.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
// A bare "NAME" in extra removes the variable.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra)
{
    std::vector<std::string> entries;
    for (const auto& added : extra)
        if (added.find('=') != std::string::npos)
            entries.push_back(added);
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string existing = *entry;
        const std::string name = existing.substr(0, existing.find('='));
        bool replaced = false;
        // Comparing with name + "=" keeps a longer name from matching: "PATHS=x" in extra leaves
        // an inherited PATH alone.
        for (const auto& added : extra)
            replaced = replaced || added == name || added.starts_with(name + "=");
        if (!replaced)
            entries.push_back(existing);
    }
    return entries;
}

// The pointers refer into strings, which must outlive them and stay unmodified; the closing null
// ends the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> result;
    for (auto& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}
} // namespace

std::string fileBytes(const fs::path& file)
{
    // A file that cannot be opened gives an empty string, so a caller can poll a log that does not
    // exist yet.
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

RunningTool startTool(const std::string& program, const std::vector<std::string>& arguments,
                      const fs::path& workingFolder, const std::vector<std::string>& extraEnvironment,
                      const std::string& standardInput)
{
    const fs::path outPath = workingFolder / ".tool-stdout";
    const fs::path errPath = workingFolder / ".tool-stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Actions run in the order added, so a relative standardInput is looked up in workingFolder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, standardInput.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argv { program };
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = environmentWith(extraEnvironment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> environmentPointers = pointers(environment);
    pid_t child = 0;
    // posix_spawn returns its error instead of setting errno, and does not search PATH for
    // program.
    const int spawnError =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argvPointers.data(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::runtime_error("cannot start " + program);
    return { child, program, workingFolder };
}

ToolResult finishTool(const RunningTool& tool, std::chrono::seconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;)
    {
        // WNOHANG makes this return 0 while the tool still runs, which leads to the deadline check
        // and a short sleep.
        const pid_t ended = waitpid(tool.pid, &status, WNOHANG);
        if (ended == tool.pid)
            break;
        if (ended < 0 && errno != EINTR)
            throw std::runtime_error("lost " + tool.program);
        // The loop goes on after the kill because the child must still be reaped; its status then
        // becomes 128 + 9 = 137.
        if (std::chrono::steady_clock::now() > deadline)
            kill(tool.pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const fs::path outPath = tool.workingFolder / ".tool-stdout";
    const fs::path errPath = tool.workingFolder / ".tool-stderr";
    ToolResult result { WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), fileBytes(outPath), fileBytes(errPath) };
    // Removed so that callers checking the folder for leftover hidden entries find none from here.
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const fs::path& workingFolder, const std::vector<std::string>& extraEnvironment)
{
    return finishTool(startTool(program, arguments, workingFolder, extraEnvironment));
}
