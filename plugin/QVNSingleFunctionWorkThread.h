#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A thread that runs one posted function at a time. post() waits while the previous function
// has not run yet. A job runs with the thread's mutex held, so it must not post to its own thread.
class QVNSingleFunctionWorkThread
{
public:
    QVNSingleFunctionWorkThread();
    ~QVNSingleFunctionWorkThread();

    QVNSingleFunctionWorkThread(const QVNSingleFunctionWorkThread&) = delete;
    QVNSingleFunctionWorkThread& operator=(const QVNSingleFunctionWorkThread&) = delete;

    // Any thread: hands the job over once the previous one has run.
    void post(std::function<void()> newJob);

    // Any thread: returns once no posted job is waiting to run.
    void waitUntilIdle();

private:
    void run();

    std::unique_ptr<std::thread> thread;
    std::function<void()> job = [] {};
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> quit { false };
    std::atomic<bool> pending { false };
};
