/*
 * Checks a URL against a character list and hands it to xdg-open in a process of its own, forked
 * twice so the host waits just for the short-lived middle process.
 */
#include "ui/controls/widgets/TKQOpenInBrowser.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

bool isSafeBrowserUrl(const juce::String& url)
{
    // The required scheme also means the argument cannot begin with "-" and be read as an option.
    if (!url.startsWithIgnoreCase("https://") && !url.startsWithIgnoreCase("http://"))
        return false;
    const std::string bytes = url.toStdString();
    // Unreserved and reserved characters, minus the quote and "$" that a shell would act on.
    static const char* const allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                       "-._~:/?#[]@!&()*+,;=%";
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const char c = bytes[i];
        // strchr also finds the string's terminator, so a zero byte needs its own test.
        if (c == '\0' || std::strchr(allowed, c) == nullptr)
            return false;
        if (c == '%' && (i + 2 >= bytes.size() || !std::isxdigit((unsigned char)bytes[i + 1]) || !std::isxdigit((unsigned char)bytes[i + 2])))
            return false;
    }
    return bytes.size() > std::strlen("https://");
}

bool openInBrowser(const juce::URL& url)
{
    const juce::String text = url.toString(true);
    if (!isSafeBrowserUrl(text))
        return false;
    std::string program = "xdg-open";
    // Built before the fork: in a multi-threaded host the child must not allocate, as another
    // thread may have held the heap's lock.
    std::string argument = text.toStdString();
    char* argv[] = { program.data(), argument.data(), nullptr };

    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // The grandchild runs the launcher; the child ends at once, so init reaps the launcher.
        if (fork() == 0)
        {
            execvp(argv[0], argv);
            // Reached when execvp fails; _exit skips the host's exit handlers and stream flushing.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
