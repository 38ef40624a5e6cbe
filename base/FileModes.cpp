#include "base/FileModes.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// The umask from /proc (Linux 4.7 on): asking umask() for it means changing it for a moment, which
// another thread creating a file meanwhile would see.
bool readUmask(mode_t& umask)
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr)
        return false;
    bool found = false;
    char line[256];
    unsigned int value = 0;
    while (!found && std::fgets(line, sizeof(line), status) != nullptr)
        found = std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1;
    umask = static_cast<mode_t>(value & 0777);
    std::fclose(status);
    return found;
}
} // namespace

mode_t defaultFileMode()
{
    mode_t umask = 0;
    return readUmask(umask) ? static_cast<mode_t>(0666 & ~umask) : privateFileMode;
}

mode_t modeKeptFrom(mode_t mode, uid_t owner)
{
    if (owner != ::geteuid())
        return defaultFileMode();
    return static_cast<mode_t>(mode & 07777 & ~(S_ISUID | S_ISGID));
}
