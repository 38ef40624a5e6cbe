#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

// Which input a fuzz run was on when it ended badly, said on stderr on every way it can end: a crash
// (a stack overflow too), a sanitizer's stop (after the sanitizer's own report, which stays whole), a
// hang, a signal that ends it or an exit in the middle of an input. Everything a run does while an input
// runs is watched, from its first check to its last. The input's bytes are copied to
// "<program>.failing-input" in the folder the run started in. The reports run in signal handlers: they
// use fixed buffers and system calls only.
//
// Threads: the thread that calls start runs and names the inputs; a stack overflow is reported on that
// thread alone, which gets an alternate signal stack when the sanitizer has not given it one.
namespace FuzzWatch
{
inline const char* program = "fuzz";
inline char currentCase[160] = "none";
inline char copyPath[4096] = "";
inline std::atomic<bool> inputRunning { false };
inline std::atomic<const char*> inputBytes { nullptr }; // null for an input without bytes of its own
inline std::atomic<size_t> inputSize { 0 };
inline std::atomic<int64_t> inputStartedNs { 0 }; // 0 between inputs
inline std::atomic<bool> reported { false };
inline std::atomic<bool> endingBegun { false }; // a way of ending has begun: the watch for a hang stops
inline struct sigaction previousActions[NSIG] {};
inline char alternateStack[1 << 16];

inline int64_t nowNs()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

inline void say(const char* text)
{
    for (size_t length = std::strlen(text); length > 0;)
    {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

inline void sayNumber(uint64_t number)
{
    char digits[24];
    char* first = digits + sizeof digits - 1;
    *first = '\0';
    do
        *--first = static_cast<char>('0' + number % 10);
    while ((number /= 10) != 0);
    say(first);
}

// The current input's bytes in copyPath; false when there are none or they cannot be written.
inline bool copyInput()
{
    const char* bytes = inputBytes.load();
    size_t left = inputSize.load();
    if (bytes == nullptr || copyPath[0] == '\0')
        return false;
    const int file = ::open(copyPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    while (left > 0)
    {
        const ssize_t written = ::write(file, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        bytes += written;
        left -= static_cast<size_t>(written);
    }
    return ::close(file) == 0 && left == 0;
}

// Says once, whichever way comes first, how the run ended and on which input; false when an ending was
// said before.
inline bool reportEnd(const char* how, int signal = 0)
{
    if (reported.exchange(true))
        return false;
    endingBegun = true;
    say(program);
    say(": ");
    say(how);
    if (signal != 0)
    {
        say(" (signal ");
        sayNumber(static_cast<uint64_t>(signal));
        say(")");
    }
    if (!inputRunning.load())
    {
        say(" between inputs\n");
        return true;
    }
    say(" in ");
    say(currentCase);
    if (copyInput())
    {
        say("; its ");
        sayNumber(inputSize.load());
        say(" bytes are copied to ");
        say(copyPath);
    }
    say("\n");
    return true;
}

inline void onFatalSignal(int signal, siginfo_t* info, void*)
{
    const bool ending = signal == SIGTERM || signal == SIGINT || signal == SIGHUP;
    reportEnd(ending ? "ended" : "crashed", signal);
    // The handler that was there before (the sanitizer's, or the default) takes the signal: a fault
    // repeats as this handler returns, a signal sent by a process is sent again.
    ::sigaction(signal, &previousActions[signal], nullptr);
    if (info == nullptr || info->si_code <= 0)
        ::raise(signal);
}

inline void onSanitizerDeath()
{
    reportEnd("stopped by the sanitizer");
}

// A sanitizer's report of an error it found itself (no signal) has begun; the sanitizers of these runs stop
// at their first report, and the death callback names the input after it.
inline void onSanitizerReport()
{
    endingBegun = true;
}

// Every sanitizer runtime loaded calls onSanitizerDeath before it ends the process: AddressSanitizer and
// UBSan come as two libraries, each with a death callback of its own. None without the sanitizers.
inline void watchSanitizerDeaths()
{
    using SetDeathCallback = void (*)(void (*)());
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            void* object = ::dlopen(info->dlpi_name[0] != '\0' ? info->dlpi_name : nullptr, RTLD_LAZY | RTLD_NOLOAD);
            if (object == nullptr)
                return 0;
            if (void* found = ::dlsym(object, "__sanitizer_set_death_callback"))
                reinterpret_cast<SetDeathCallback>(found)(onSanitizerDeath);
            ::dlclose(object);
            return 0;
        },
        nullptr);
}

inline void onExit()
{
    if (inputRunning.load())
        reportEnd("exited");
}

// Installs the reports, and ends the process with 3 once an input has run for hangSeconds. The watch for
// a hang stops once another ending has begun: a sanitizer's report, the exit's handlers or what a crash
// signal's earlier handler does may take longer than a hang and are never cut.
inline void start(const char* programName, int hangSeconds)
{
    program = programName;
    char folder[sizeof copyPath - 64];
    if (::getcwd(folder, sizeof folder) != nullptr)
    {
        std::string path = std::string(folder) + "/" + programName + ".failing-input";
        if (path.size() < sizeof copyPath)
            std::memcpy(copyPath, path.c_str(), path.size() + 1);
    }

    // A stack overflow is reported on a stack of its own; the sanitizer's, where it has one.
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0)
    {
        stack_t own {};
        own.ss_sp = alternateStack;
        own.ss_size = sizeof alternateStack;
        ::sigaltstack(&own, nullptr);
    }
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGTERM, SIGINT, SIGHUP })
        ::sigaction(signal, &action, &previousActions[signal]);
    watchSanitizerDeaths();
    std::atexit(onExit);

    std::thread([hangSeconds] {
        while (!endingBegun.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int64_t started = inputStartedNs.load();
            if (started != 0 && nowNs() - started > int64_t(hangSeconds) * 1000000000 && !endingBegun.exchange(true)
                && reportEnd("hung"))
                std::_Exit(3);
        }
    }).detach();
}

// Names the input that runs while it lives, in currentCase (its name and number) and by its bytes,
// which must outlive it, and watches it for a hang and an exit; an input made of no bytes (a round of
// faults, say) passes a null view.
class RunningInput
{
public:
    RunningInput(const std::string& name, std::string_view bytes)
    {
        inputRunning = false;
        const size_t length = std::min(name.size(), sizeof currentCase - 1);
        std::memcpy(currentCase, name.data(), length);
        currentCase[length] = '\0';
        inputSize = bytes.size();
        inputBytes = bytes.data();
        inputRunning = true;
        inputStartedNs = nowNs();
    }
    ~RunningInput()
    {
        inputStartedNs = 0;
        inputRunning = false;
        inputBytes = nullptr;
        inputSize = 0;
        std::strcpy(currentCase, "none");
    }
    RunningInput(const RunningInput&) = delete;
    RunningInput& operator=(const RunningInput&) = delete;
};
} // namespace FuzzWatch

// The sanitizer runtimes call these as a report of their own begins (AddressSanitizer's for a memory error
// it finds, UBSan's for an undefined operation); the runtimes' own are empty and weak. Unused without them.
extern "C" inline __attribute__((used, visibility("default"))) void __asan_on_error()
{
    FuzzWatch::onSanitizerReport();
}

extern "C" inline __attribute__((used, visibility("default"))) void __ubsan_on_report()
{
    FuzzWatch::onSanitizerReport();
}
