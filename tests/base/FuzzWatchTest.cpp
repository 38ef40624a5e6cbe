/*
 * Runs the subject program once per table row in a child process, then checks how it ended, what
 * it wrote to standard error and whether it left a copy of its input. Each row gets a fresh
 * scratch folder, which becomes the child's working directory and also holds its standard error as
 * a file. The parent polls until the child ends, turns the wait status into an Ending and compares
 * that with the row.
 */
#include "base/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
// The "undefined" row depends on this flag too, so the table holds only if a build turns on the
// address and undefined sanitizers together.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// Once a child has ended by itself or by a signal, one of exitCode and signal is set. Both stay
// empty when the fork fails, which fails the test, since each row expects one of them.
struct Ending
{
    std::optional<int> exitCode;
    std::optional<int> signal;
    std::string errors;
};

// Stream buffer iterators skip no whitespace and keep zero bytes. A file that can't be opened
// gives an empty string.
std::string contentsOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Runs the subject in `folder` until it ends, or kills it after a minute.
Ending runSubject(const std::string& mode, const std::filesystem::path& folder)
{
    const std::filesystem::path errors = folder / "stderr";
    const pid_t child = ::fork();
    // The child leaves through _exit, so it neither flushes the test's copied buffers nor runs its
    // exit handlers. Status 126 (setup failed) or 127 (exec failed) matches no row.
    if (child == 0)
    {
        const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || ::dup2(file, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        ::execl(QVN_FUZZ_WATCH_SUBJECT, QVN_FUZZ_WATCH_SUBJECT, mode.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Ending ending;
    if (child < 0)
        return ending;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            // The status now tells of SIGKILL, so the Ending gets signal 9, which no row expects.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status))
        ending.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        ending.signal = WTERMSIG(status);
    ending.errors = contentsOf(errors);
    return ending;
}

// Each way a fuzz run can end, in the input's check as in its read: the sanitizer's report or the signal
// stays as it was, and one line names the input, with its bytes copied beside it. A report that takes
// longer than a hang (a crash's, a sanitizer's) stays whole and keeps its ending's status.
TEST(FuzzWatch, EveryWayARunEndsNamesItsInputAndKeepsItsBytes)
{
    // The explicit length keeps what follows the zero byte, which would otherwise end the string
    // after "in". The bytes must equal the subject's own inputBytes.
    const std::string inputBytes("in\0put\xff\n", 8);
    const struct Row
    {
        const char* mode;
        const char* said; // null: nothing is said, no copy is made
        std::optional<int> exitCode;
        std::optional<int> signal;
        const char* sanitizerReport; // when built with the sanitizers
        const char* report = nullptr; // in every build
    } rows[] = {
        { "segfault", "crashed (signal 11)", sanitized ? std::optional<int>(1) : std::nullopt, sanitized ? std::nullopt : std::optional<int>(SIGSEGV),
          "AddressSanitizer: SEGV" },
        { "stack-overflow", "crashed (signal 11)", sanitized ? std::optional<int>(1) : std::nullopt,
          sanitized ? std::nullopt : std::optional<int>(SIGSEGV), "AddressSanitizer: stack-overflow" },
        { "abort", "crashed (signal 6)", std::nullopt, SIGABRT, nullptr },
        { "terminate", "ended (signal 15)", std::nullopt, SIGTERM, nullptr },
        { "exit", "exited", 5, std::nullopt, nullptr },
        { "hang", "hung", 3, std::nullopt, nullptr },
        { "check-exit", "exited", 5, std::nullopt, nullptr },
        { "check-hang", "hung", 3, std::nullopt, nullptr },
        { "slow-crash-report", "crashed (signal 11)", std::nullopt, SIGSEGV, nullptr, "report begins\nreport ends\n" },
        { "slow-address-report", "stopped by the sanitizer", 1, std::nullopt, nullptr, "report begins\nreport ends\n" },
        { "slow-undefined-report", "stopped by the sanitizer", 1, std::nullopt, nullptr, "report begins\nreport ends\n" },
        { "undefined", sanitized ? "stopped by the sanitizer" : nullptr, sanitized ? 1 : 0, std::nullopt,
          "runtime error: signed integer overflow" },
        { "pass", nullptr, 0, std::nullopt, nullptr },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        const ScratchFolder folder("qvn-fuzz-watch");
        const Ending ending = runSubject(row.mode, folder.path);
        EXPECT_EQ(ending.exitCode, row.exitCode) << ending.errors;
        EXPECT_EQ(ending.signal, row.signal) << ending.errors;

        const std::filesystem::path copy = folder.path / "qvn_fuzz_watch_subject.failing-input";
        if (row.said == nullptr)
        {
            EXPECT_EQ(ending.errors.find("qvn_fuzz_watch_subject:"), std::string::npos) << ending.errors;
            EXPECT_FALSE(std::filesystem::exists(copy));
            continue;
        }
        const std::string line = std::string("qvn_fuzz_watch_subject: ") + row.said + " in input 7; its 8 bytes are copied to "
                                 + copy.string() + "\n";
        EXPECT_NE(ending.errors.find(line), std::string::npos) << ending.errors;
        // The first full match must also be the last place the prefix occurs, so a second line
        // from the watch after it fails the row.
        EXPECT_EQ(ending.errors.find(line), ending.errors.rfind("qvn_fuzz_watch_subject:")) << "said once\n" << ending.errors;
        EXPECT_EQ(contentsOf(copy), inputBytes);
        if (sanitized && row.sanitizerReport != nullptr)
        {
            EXPECT_NE(ending.errors.find(row.sanitizerReport), std::string::npos) << ending.errors;
        }
        if (row.report != nullptr)
        {
            // Both report lines are searched as one string, so anything written between them fails
            // the row.
            EXPECT_NE(ending.errors.find(row.report), std::string::npos) << ending.errors;
        }
    }
}
} // namespace
