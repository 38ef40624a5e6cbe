/*
 * Records a stop signal in one atomic, which loops poll through throwIfStopped().
 */
#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace
{
std::atomic<int> received { 0 };
// A signal handler may only touch atomics that take no lock.
static_assert(std::atomic<int>::is_always_lock_free);

void askToStop(int signal)
{
    received.store(signal);
}
} // namespace

void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = askToStop;
    // SA_RESETHAND restores the signal's default action after its first arrival; SA_RESTART
    // resumes interrupted system calls that can be restarted.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaction(signal, &action, nullptr);
}

int stopSignal()
{
    return received.load();
}

void throwIfStopped()
{
    if (stopSignal() != 0)
        throw StopRequested {};
}
