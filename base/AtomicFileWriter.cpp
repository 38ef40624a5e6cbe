#include "base/AtomicFileWriter.h"

#include "base/FileDescriptor.h"
#include "base/FileSystemCalls.h"
#include "base/WriteDestination.h"

#include <cctype>
#include <dirent.h>
#include <vector>
#include <functional>
#include <limits>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace AtomicFileWriter
{
namespace
{
namespace fs = std::filesystem;

struct NameParts
{
    std::string prefix;
    std::string suffix;
};

// The longest name a folder entry may have on the file systems in use (NAME_MAX).
constexpr size_t longestEntryName = 255;

// The first bytes of text, at most count, ending on a whole UTF-8 character.
std::string leadingBytes(const std::string& text, size_t count)
{
    if (count >= text.size())
        return text;
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xc0) == 0x80)
        --count;
    return text.substr(0, count);
}

// The parts around the "<pid>-<id>" of middleLength bytes. A long file name is cut in the
// temporary's name (the stem first, then the extension) so that the temporary still fits a folder
// entry; the rename gives the file its whole name.
NameParts partsOf(const std::string& fileName, TemporaryNaming naming, size_t middleLength)
{
    if (naming == TemporaryNaming::hiddenStem)
    {
        const fs::path name(fileName);
        const std::string stem = name.stem().string();
        const std::string extension = name.extension().string();
        constexpr size_t markers = std::char_traits<char>::length("._temp");
        const size_t room = longestEntryName - std::min(longestEntryName, markers + middleLength);
        const std::string keptExtension = leadingBytes(extension, room);
        // Appended in steps: GCC 12 warns falsely about "." + a temporary string.
        std::string prefix(1, '.');
        prefix += leadingBytes(stem, room - keptExtension.size());
        prefix += "_temp";
        return { std::move(prefix), keptExtension };
    }
    const size_t room = longestEntryName - std::min(longestEntryName, middleLength + 1);
    return { leadingBytes(fileName, room) + ".", {} };
}

// The letters and digits after the process id's dash.
constexpr size_t idLength = 6;

bool isAlphanumeric(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// "<pid>-<id>", exactly as uniqueMiddle makes it: a process id, a dash, six letters or digits.
bool isWriterMiddle(std::string_view middle)
{
    const size_t dash = middle.find('-');
    if (dash == 0 || dash == std::string_view::npos || middle.front() == '0' || middle.size() - dash - 1 != idLength)
        return false;
    for (size_t i = 0; i < middle.size(); ++i)
        if (i < dash ? std::isdigit(static_cast<unsigned char>(middle[i])) == 0 : i > dash && !isAlphanumeric(middle[i]))
            return false;
    return true;
}

std::string uniqueMiddle()
{
    static constexpr char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    thread_local std::minstd_rand generator(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ (static_cast<long long>(::getpid()) << 16)
        ^ static_cast<long long>(std::hash<const void*> {}(&generator))));
    std::uniform_int_distribution<size_t> pick(0, sizeof(letters) - 2);
    std::string middle = std::to_string(::getpid()) + "-";
    for (size_t i = 0; i < idLength; ++i)
        middle += letters[pick(generator)];
    return middle;
}

// A temporary is abandoned when nobody holds its lock: this writer keeps its own locked from
// creation to rename. The lock is taken on what the name opened, so the name is removed only while it
// still names that file. Where flock is refused (ENOLCK, EOPNOTSUPP, ...) nothing tells a live
// writer's temporary from an abandoned one, and it stays.
void removeIfAbandoned(FileSystemCalls& calls, int folder, const char* name)
{
    struct stat named {};
    if (calls.fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    const FileDescriptor descriptor(calls.openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    struct stat opened {};
    if (descriptor.value < 0 || calls.flock(descriptor.value, LOCK_EX | LOCK_NB) != 0 || calls.fstat(descriptor.value, &opened) != 0)
        return;
    if (calls.fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        calls.unlinkat(folder, name, 0);
}

void removeAbandonedTemporaries(FileSystemCalls& calls, int folder, const std::string& fileName, TemporaryNaming naming)
{
    // Its own descriptor: the listing moves its offset and closes it.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (entries == nullptr)
    {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    std::vector<std::string> abandoned;
    while (const dirent* entry = ::readdir(entries))
        if (isTemporaryOf(fileName, entry->d_name, naming))
            abandoned.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : abandoned)
        removeIfAbandoned(calls, folder, name.c_str());
}

// Whether the new temporary is ours to write: locked, so that no cleaner takes it, or unlocked where
// flock is refused, as no cleaner can lock it there either. Only a cleaner that locked it first (and
// removes it) keeps it from us.
bool lockNewTemporary(FileSystemCalls& calls, int descriptor)
{
    for (;;)
    {
        if (calls.flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return errno != EWOULDBLOCK;
    }
}

// Creates a temporary of a new name beside the target in its folder, locked where locks can be had.
int createTemporary(FileSystemCalls& calls, int folder, const std::string& targetName, TemporaryNaming naming, std::string& temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const std::string middle = uniqueMiddle();
        const NameParts parts = partsOf(targetName, naming, middle.size());
        temporary = parts.prefix + middle + parts.suffix;
        const int descriptor = calls.openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor >= 0)
        {
            if (lockNewTemporary(calls, descriptor))
                return descriptor;
            calls.unlinkat(folder, temporary.c_str(), 0);
            calls.close(descriptor);
            return -1;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}
// Writes all bytes through writeSome(next, remaining, doneSoFar), continuing short writes: 0, or the
// errno of the failure (ENOSPC for a device that takes nothing).
template <typename WriteSome>
int writeEvery(const void* data, size_t count, WriteSome writeSome)
{
    const auto* next = static_cast<const char*>(data);
    for (size_t done = 0; done < count;)
    {
        const ssize_t written = writeSome(next + done, count - done, done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written == 0 ? ENOSPC : errno;
        done += static_cast<size_t>(written);
    }
    return 0;
}
} // namespace

Replacement::Replacement(const fs::path& file, TemporaryNaming naming, std::optional<mode_t> mode)
    : Replacement(writeDestinationOf(file), naming, mode)
{
}

Replacement::Replacement(const WriteDestination& destination, TemporaryNaming naming_, std::optional<mode_t> mode)
    : calls(FileSystemCalls::current()), naming(naming_)
{
    if (destination.kind != WriteDestination::Kind::file && destination.kind != WriteDestination::Kind::newFile)
    {
        if (destination.kind == WriteDestination::Kind::foreignLink)
            foreignLink = destination.path;
        fail(destination.error);
        return;
    }
    targetName = destination.name;
    // The walk's folder, opened for reading: a descriptor that can be synced.
    folder = calls.openat(destination.folder.value, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder < 0)
    {
        fail(errno);
        return;
    }
    descriptor = createTemporary(calls, folder, targetName, naming, temporaryName);
    if (descriptor < 0)
    {
        fail(errno);
        return;
    }
    if (!mode && destination.kind == WriteDestination::Kind::file)
        mode = destination.mode;
    if (mode && calls.fchmod(descriptor, *mode) != 0)
        fail(errno);
}

Replacement::~Replacement()
{
    if (descriptor >= 0)
    {
        if (!renamed)
            calls.unlinkat(folder, temporaryName.c_str(), 0);
        calls.close(descriptor);
    }
    if (folder >= 0)
        calls.close(folder);
}

bool Replacement::fail(int error)
{
    if (failure == 0)
        failure = error != 0 ? error : EIO;
    // Unlinked while still locked: until then no cleaner can have removed it, so the name is still ours.
    if (descriptor >= 0 && !renamed)
    {
        calls.unlinkat(folder, temporaryName.c_str(), 0);
        calls.close(descriptor);
        descriptor = -1;
    }
    return false;
}

bool Replacement::append(const void* data, size_t count)
{
    if (failure != 0 || descriptor < 0)
        return false;
    if (const int error = writeEvery(data, count, [&](const char* next, size_t remaining, std::uint64_t) {
            return calls.write(descriptor, next, remaining);
        }))
        return fail(error);
    size += count;
    return true;
}

bool Replacement::overwrite(std::uint64_t offset, const void* data, size_t count)
{
    if (failure != 0 || descriptor < 0)
        return false;
    if (offset > size || count > size - offset)
        return fail(EINVAL);
    if (const int error = writeEvery(data, count, [&](const char* next, size_t remaining, std::uint64_t done) {
            return calls.pwrite(descriptor, next, remaining, static_cast<off_t>(offset + done));
        }))
        return fail(error);
    return true;
}

bool Replacement::commit(const std::function<bool()>& beforeRename)
{
    if (failure != 0 || descriptor < 0)
        return false;
    // A device that reports bytes written that it did not write shows in the size.
    struct stat written {};
    if (calls.fstat(descriptor, &written) != 0)
        return fail(errno);
    if (static_cast<std::uint64_t>(written.st_size) != size)
        return fail(EIO);
    // Renamed while still locked, so that no cleaner removes it in between.
    if (calls.fsync(descriptor) != 0)
        return fail(errno);
    if (beforeRename && !beforeRename())
        return fail(ECANCELED);
    if (calls.renameat(folder, temporaryName.c_str(), folder, targetName.c_str()) != 0)
        return fail(errno);
    renamed = true;
    // A folder that cannot be synced (some file systems) has nothing to sync.
    const int folderError = calls.fsync(folder) == 0 || errno == EINVAL ? 0 : errno;
    const int closed = calls.close(descriptor);
    const int closeError = errno;
    descriptor = -1;
    if (closed != 0)
        return fail(closeError);
    if (folderError != 0)
        return fail(folderError);
    removeAbandonedTemporaries(calls, folder, targetName, naming);
    return true;
}

WriteOutcome Replacement::outcome() const
{
    if (!foreignLink.empty())
        return { WriteOutcome::Kind::foreignLink, failure, foreignLink };
    return renamed && failure == 0 ? WriteOutcome::written() : WriteOutcome::failedWith(failure);
}

WriteOutcome replaceContents(const WriteDestination& destination, std::string_view text, size_t maximumBytes, TemporaryNaming naming,
                             std::optional<mode_t> mode)
{
    if (text.size() > maximumBytes)
        return WriteOutcome::failedWith(EFBIG);
    Replacement replacement(destination, naming, mode);
    if (replacement.append(text.data(), text.size()))
        replacement.commit();
    return replacement.outcome();
}

WriteOutcome replaceContents(const fs::path& file, std::string_view text, size_t maximumBytes, TemporaryNaming naming, std::optional<mode_t> mode)
{
    if (text.size() > maximumBytes)
        return WriteOutcome::failedWith(EFBIG);
    return replaceContents(writeDestinationOf(file), text, maximumBytes, naming, mode);
}

bool isTemporaryOf(const std::string& fileName, const std::string& entryName, TemporaryNaming naming)
{
    // The cut of a long name depends on the length of the writer's process id: each is tried.
    constexpr size_t longestProcessId = std::numeric_limits<pid_t>::digits10 + 1;
    for (size_t digits = 1; digits <= longestProcessId; ++digits)
    {
        const size_t middleLength = digits + 1 + idLength;
        const NameParts parts = partsOf(fileName, naming, middleLength);
        if (entryName.size() == parts.prefix.size() + middleLength + parts.suffix.size() && entryName.starts_with(parts.prefix)
            && entryName.ends_with(parts.suffix) && isWriterMiddle(std::string_view(entryName).substr(parts.prefix.size(), middleLength)))
            return true;
    }
    return false;
}

fs::path replacedFileOf(const fs::path& file)
{
    const WriteDestination destination = writeDestinationOf(file);
    const bool written = destination.kind == WriteDestination::Kind::file || destination.kind == WriteDestination::Kind::newFile;
    return written ? destination.path : file;
}
} // namespace AtomicFileWriter
