#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Runs one of the built tools as a user would from a shell, and collects what it said.
struct ToolResult
{
    int exitStatus; // 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

// program runs in workingFolder with the given arguments; extraEnvironment holds "NAME=value"
// entries that replace or add to this process's environment, and "NAME" entries that remove one.
ToolResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingFolder, const std::vector<std::string>& extraEnvironment = {});

// A tool started by startTool, not yet collected.
struct RunningTool
{
    int pid;
    std::string program;
    std::filesystem::path workingFolder;
};

// Starts program as runTool does and returns at once; standardInput names what it reads.
RunningTool startTool(const std::string& program, const std::vector<std::string>& arguments,
                      const std::filesystem::path& workingFolder, const std::vector<std::string>& extraEnvironment = {},
                      const std::string& standardInput = "/dev/null");

// Waits for the tool to end; one still running after bound is killed (SIGKILL, status 137).
ToolResult finishTool(const RunningTool& tool, std::chrono::seconds bound = std::chrono::seconds(600));

std::string fileBytes(const std::filesystem::path& file);
