#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include <unistd.h>

// What a fuzz run is doing, said when it crashes or hangs: the current case's name (a fixed buffer,
// as the crash report runs in a signal handler) and when its watched step started.
namespace FuzzWatch
{
inline const char* program = "fuzz";
inline char currentCase[160] = "none";
inline std::atomic<int64_t> stepStartedNs { 0 };

inline int64_t nowNs()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

inline void reportCrash(int signal)
{
    [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, program, std::strlen(program));
    ignored = ::write(STDERR_FILENO, ": crashed in ", 13);
    ignored = ::write(STDERR_FILENO, currentCase, std::strlen(currentCase));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Reports a crash with the current case, and ends the process with 3 once a watched step has run
// for hangSeconds.
inline void start(const char* programName, int hangSeconds)
{
    program = programName;
    for (const int signal : { SIGSEGV, SIGABRT, SIGBUS, SIGFPE })
        std::signal(signal, reportCrash);
    std::thread([hangSeconds] {
        for (;;)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const int64_t started = stepStartedNs.load();
            if (started != 0 && nowNs() - started > int64_t(hangSeconds) * 1000000000)
            {
                std::cerr << program << ": hung in " << currentCase << std::endl;
                std::_Exit(3);
            }
        }
    }).detach();
}

// Watches one step for a hang while it lives.
struct WatchedStep
{
    WatchedStep() { stepStartedNs = nowNs(); }
    ~WatchedStep() { stepStartedNs = 0; }
    WatchedStep(const WatchedStep&) = delete;
    WatchedStep& operator=(const WatchedStep&) = delete;
};
} // namespace FuzzWatch
