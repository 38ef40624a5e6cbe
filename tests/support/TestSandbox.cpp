// Every test program runs in a home of its own with the project's fonts: HOME and the XDG folders point
// into a fresh temporary folder, and fontconfig reads tests/fontconfig/fonts.conf (in English) instead
// of the machine's or the user's configuration, so no installed text font, preference or font rule of the
// machine can change what a test sees. Linked into every test program by qvn_add_test_executable.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Plain storage: these are set before any static object of the program is constructed.
char sandboxRoot[PATH_MAX];
pid_t sandboxOwner = 0;

void removeSandbox()
{
    // A forked child that exits must not take its parent's home away.
    if (::getpid() != sandboxOwner)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(sandboxRoot, ignored);
}

void setFolder(const char* variable, const char* relative)
{
    const std::string folder = std::string(sandboxRoot) + "/" + relative;
    ::mkdir(folder.c_str(), 0700);
    ::setenv(variable, folder.c_str(), 1);
}

// Priority 101 runs before every ordinary static initialiser (JUCE's, the tests' own sandboxes), so
// they all see the sandbox.
__attribute__((constructor(101))) void enterTestSandbox()
{
    const char* temporary = std::getenv("TMPDIR");
    std::snprintf(sandboxRoot, sizeof sandboxRoot, "%s/qvn-test-home-XXXXXX",
                  temporary != nullptr && *temporary != '\0' ? temporary : "/tmp");
    if (::mkdtemp(sandboxRoot) == nullptr)
    {
        std::perror("qvn tests: no temporary home");
        std::_Exit(1);
    }
    sandboxOwner = ::getpid();
    std::atexit(removeSandbox);
    ::setenv("HOME", sandboxRoot, 1);
    ::mkdir((std::string(sandboxRoot) + "/.local").c_str(), 0700);
    setFolder("XDG_CONFIG_HOME", ".config");
    setFolder("XDG_DATA_HOME", ".local/share");
    setFolder("XDG_STATE_HOME", ".local/state");
    setFolder("XDG_CACHE_HOME", ".cache");
    setFolder("XDG_CONFIG_DIRS", "config-dirs");
    setFolder("XDG_DATA_DIRS", "data-dirs");
    ::setenv("FONTCONFIG_FILE", QVN_TEST_FONTCONFIG_FILE, 1);
    ::setenv("FC_LANG", "en", 1); // the default language, else taken from the locale
    ::setenv("LC_ALL", "C.UTF-8", 1); // the editor shows the user's language while none is chosen
    ::unsetenv("FONTCONFIG_PATH");
    ::unsetenv("FONTCONFIG_SYSROOT");
}
} // namespace
