/*
 * Claims a loopback port in the constructor, then hands the listening socket to one thread that
 * accepts and closes connections until the destructor stops it.
 */
#include "CountingDisplay.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// X display N listens on TCP port 6000 + N; these numbers stay clear of the usual local displays.
constexpr int firstDisplay = 150;
constexpr int lastDisplay = 400;
} // namespace

CountingDisplay::CountingDisplay()
{
    // Ends at the first display whose port binds and listens, as listener is then no longer -1;
    // display 150 tries port 6150.
    for (int display = firstDisplay; display <= lastDisplay && listener < 0; ++display)
    {
        const int candidate = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(candidate, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(candidate, 16) == 0)
        {
            listener = candidate;
            displayName = "127.0.0.1:" + std::to_string(display);
        }
        else
            close(candidate);
    }
    if (listener < 0)
        throw std::runtime_error("no free TCP port for a stand-in X display");
    // Started last because the thread reads listener.
    acceptor = std::thread([this] { acceptUntilStopped(); });
}

CountingDisplay::~CountingDisplay()
{
    stopping = true;
    // Joined before the close, so the thread never polls a closed descriptor.
    acceptor.join();
    close(listener);
}

void CountingDisplay::acceptUntilStopped()
{
    while (!stopping)
    {
        pollfd waiting { listener, POLLIN, 0 };
        // The 20 ms timeout brings the loop back to check stopping even when no client connects.
        if (poll(&waiting, 1, 20) > 0)
        {
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0)
            {
                ++accepted;
                close(client);
            }
        }
    }
}
