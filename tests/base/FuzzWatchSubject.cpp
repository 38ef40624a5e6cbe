// A fuzz run of one input, "input 7", that ends the way its argument names, for FuzzWatchTest. As the
// fuzz runs do, it checks the input and then reads it. The read ends by segfault, stack-overflow, abort,
// terminate, exit, hang, undefined (a signed overflow, which only a sanitizer stops) or pass; the check
// by check-exit or check-hang. The slow reports take longer than the hang limit: slow-crash-report is a
// segfault reported by the handler that was there before the watch, as a sanitizer's is;
// slow-address-report and slow-undefined-report stand in for a sanitizer's runtime reporting an error it
// found itself, from the hook it calls as the report begins to its death callback and status 1.

#include "base/FuzzWatch.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
const std::string inputBytes("in\0put\xff\n", 8);

constexpr int hangSeconds = 1;

volatile bool stopRecursing = false;

int recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (stopRecursing)
        return 0;
    return recurse(depth + 1) + frame[0];
}

void segfault()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile char*>(page) = 1;
}

void hang()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void say(const char* text) { [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text, std::strlen(text)); }

// A report that takes twice the hang limit.
void reportSlowly()
{
    say("report begins\n");
    const timespec pause { 2 * hangSeconds, 0 };
    ::nanosleep(&pause, nullptr);
    say("report ends\n");
}

// Then the crash as the default takes it.
void reportCrashSlowly(int signal)
{
    reportSlowly();
    ::signal(signal, SIG_DFL);
}

void reportAsSanitizerSlowly(void (*reportBegins)())
{
    reportBegins();
    reportSlowly();
    FuzzWatch::onSanitizerDeath();
    std::_Exit(1);
}

void checkInput(const std::string& mode)
{
    if (mode == "check-exit")
        std::exit(5);
    if (mode == "check-hang")
        hang();
}

int readInput(const std::string& mode)
{
    if (mode == "segfault" || mode == "slow-crash-report")
        segfault();
    else if (mode == "stack-overflow")
        return recurse(0);
    else if (mode == "abort")
        std::abort();
    else if (mode == "terminate")
        std::raise(SIGTERM);
    else if (mode == "exit")
        std::exit(5);
    else if (mode == "hang")
        hang();
    else if (mode == "slow-address-report")
        reportAsSanitizerSlowly(__asan_on_error);
    else if (mode == "slow-undefined-report")
        reportAsSanitizerSlowly(__ubsan_on_report);
    else if (mode == "undefined")
    {
        volatile int largest = INT_MAX;
        volatile int beyond = largest + 1;
        return beyond == 0 ? 1 : 0;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "slow-crash-report")
        ::signal(SIGSEGV, reportCrashSlowly);
    FuzzWatch::start("qvn_fuzz_watch_subject", hangSeconds);
    int result = 0;
    {
        const FuzzWatch::RunningInput running("input 7", inputBytes);
        checkInput(mode);
        result = readInput(mode);
    }
    return result == 0 ? 0 : 1;
}
