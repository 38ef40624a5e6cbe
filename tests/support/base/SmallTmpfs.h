#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A real, small file system that fills up: a tmpfs of the given size mounted in the private mount
// namespace of a helper process (`unshare -m`), so the machine's mounts are never touched. This
// process reaches it through the helper's root (/proc/<pid>/root/...). Where mounting is not allowed
// (no root, no unshare, a container without the capability) it is unavailable and says why.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(size_t kibibytes)
    {
        char pattern[] = "/tmp/qvn-tmpfs-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
        {
            reason = "no temporary folder";
            return;
        }
        mountPoint = pattern;
        int toHelper[2];
        int fromHelper[2];
        if (::pipe(toHelper) != 0 || ::pipe(fromHelper) != 0)
        {
            reason = "no pipe";
            return;
        }
        const std::string script = "mount -t tmpfs -o size=" + std::to_string(kibibytes) + "k qvn-test " + mountPoint
                                   + " && echo ready && read line";
        helper = ::fork();
        if (helper == 0)
        {
            ::dup2(toHelper[0], STDIN_FILENO);
            ::dup2(fromHelper[1], STDOUT_FILENO);
            ::close(toHelper[1]);
            ::close(fromHelper[0]);
            ::execlp("unshare", "unshare", "-m", "--propagation", "private", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toHelper[0]);
        ::close(fromHelper[1]);
        release = toHelper[1];
        char ready[6] = {};
        if (helper < 0 || ::read(fromHelper[0], ready, sizeof(ready)) != sizeof(ready))
            reason = "mounting a tmpfs in a private mount namespace is not allowed here";
        ::close(fromHelper[0]);
    }

    ~SmallTmpfs()
    {
        // The helper's `read` ends, and with it the namespace and the tmpfs.
        if (release >= 0)
            ::close(release);
        if (helper > 0)
        {
            int status = 0;
            ::waitpid(helper, &status, 0);
        }
        std::error_code ignored;
        std::filesystem::remove(mountPoint, ignored);
    }

    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool isAvailable() const { return reason.empty(); }
    const std::string& whyUnavailable() const { return reason; }

    // The root of the small file system, as this process sees it.
    std::filesystem::path folder() const { return "/proc/" + std::to_string(helper) + "/root" + mountPoint; }

    // Writes zeros into a file there until the disk is full, then frees bytes of it again (rounded up
    // to whole pages by tmpfs).
    bool fillLeaving(size_t freeBytes) const
    {
        const std::string filler = (folder() / "filler").string();
        std::FILE* out = std::fopen(filler.c_str(), "wb");
        if (out == nullptr)
            return false;
        static const char zeros[4096] = {};
        ::setvbuf(out, nullptr, _IONBF, 0);
        size_t written = 0;
        while (std::fwrite(zeros, 1, sizeof(zeros), out) == sizeof(zeros))
            written += sizeof(zeros);
        std::fclose(out);
        return ::truncate(filler.c_str(), static_cast<off_t>(written > freeBytes ? written - freeBytes : 0)) == 0;
    }

private:
    std::string mountPoint;
    std::string reason;
    pid_t helper = -1;
    int release = -1;
};
