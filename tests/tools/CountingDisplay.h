#pragma once

#include <atomic>
#include <string>
#include <thread>

// A stand-in X display on a local TCP port that counts the clients connecting to it and hangs up on
// each (so an X client fails to open it at once instead of waiting for a server's answer).
class CountingDisplay
{
public:
    CountingDisplay();
    ~CountingDisplay();

    CountingDisplay(const CountingDisplay&) = delete;
    CountingDisplay& operator=(const CountingDisplay&) = delete;

    // The value for DISPLAY: "127.0.0.1:N".
    const std::string& name() const { return displayName; }
    int connections() const { return accepted.load(); }

private:
    void acceptUntilStopped();

    int listener = -1;
    std::string displayName;
    std::atomic<int> accepted { 0 };
    std::atomic<bool> stopping { false };
    std::thread acceptor;
};
