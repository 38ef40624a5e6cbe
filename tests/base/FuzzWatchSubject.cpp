// A fuzz run of one input, "input 7", that ends the way its argument names, for FuzzWatchTest:
// segfault, stack-overflow, abort, terminate, exit, hang, undefined (a signed overflow, which only a
// sanitizer stops) or pass.

#include "base/FuzzWatch.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include <sys/mman.h>

namespace
{
const std::string inputBytes("in\0put\xff\n", 8);

volatile bool stopRecursing = false;

int recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (stopRecursing)
        return 0;
    return recurse(depth + 1) + frame[0];
}

int run(const std::string& mode)
{
    if (mode == "segfault")
    {
        void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile char*>(page) = 1;
    }
    else if (mode == "stack-overflow")
        return recurse(0);
    else if (mode == "abort")
        std::abort();
    else if (mode == "terminate")
        std::raise(SIGTERM);
    else if (mode == "exit")
        std::exit(5);
    else if (mode == "hang")
        for (;;)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
    FuzzWatch::start("qvn_fuzz_watch_subject", 1);
    int result = 0;
    {
        const FuzzWatch::RunningInput running("input 7", inputBytes);
        const FuzzWatch::WatchedStep watched;
        result = run(argv[1]);
    }
    return result == 0 ? 0 : 1;
}
