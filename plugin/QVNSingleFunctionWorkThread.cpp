#include "plugin/QVNSingleFunctionWorkThread.h"

// The thread and the posters wait on one condition for opposite states of pending, so every
// change wakes all waiters: waking a single one could pick a poster and leave the thread asleep.

QVNSingleFunctionWorkThread::QVNSingleFunctionWorkThread()
{
    thread = std::make_unique<std::thread>([this] { run(); });
}

QVNSingleFunctionWorkThread::~QVNSingleFunctionWorkThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    condition.notify_all();
    thread->join();
}

void QVNSingleFunctionWorkThread::post(std::function<void()> newJob)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return !pending.load(); });
        job = std::move(newJob);
        pending = true;
    }
    condition.notify_all();
}

void QVNSingleFunctionWorkThread::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    condition.wait(lock, [this] { return !pending.load(); });
}

void QVNSingleFunctionWorkThread::run()
{
    while (!quit)
    {
        {
            std::unique_lock<std::mutex> lock(mutex);
            condition.wait(lock, [this] { return pending.load() || quit.load(); });
            if (!quit)
                job();
            pending = false;
        }
        condition.notify_all();
    }
}
