#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "base/WriteOutcome.h"

class FileSystemCalls;
struct WriteDestination;

// Replaces a file's contents so that a reader sees the old file or the new one, never a part, and
// the new one only once it is whole on disk: the bytes go into a temporary file beside the file,
// checked end to end (every short write continued, the size compared, fsync), which is renamed over
// it; then the folder is synced. The temporary is created, renamed and removed only within the folder the
// walk to the file opened (WriteDestination), so that a folder on the way swapped after the walk changes
// nothing written. Callers that read, change and write a file hold its FileUpdateLock
// across all three, so that another process's update is not lost.
namespace AtomicFileWriter
{
// How the temporaries beside a file are named; "<pid>-<id>" is the writing process and six letters
// or digits. Where the whole name would pass the 255 bytes a folder entry may have, the name (the
// stem, then the extension) is cut at a whole UTF-8 character so that the temporary fits.
enum class TemporaryNaming
{
    hiddenStem,   // ".<stem>_temp<pid>-<id><extension>"
    dottedSuffix, // "<name>.<pid>-<id>"
};

// A file's new contents written in parts (a WAV file as it is rendered) and put in its place by
// commit. A link is kept and its target replaced (the temporary goes beside the target), or created
// where the user's own link leads to nothing yet in a folder of theirs; a link of another user on the
// way is not followed and nothing is written (WriteDestination). The file gets the mode given, else
// an existing file keeps its own and a new one gets 0666 less the umask.
// Until commit the file is as it was, byte for byte: a replacement that ends without one, by a
// failure or an exception, removes its temporary. The first failure ends it: later calls return
// false and do nothing, and error() names the failure. One thread at a time.
class Replacement
{
public:
    // Fails for an entry that is no regular file or a link to none, a missing folder, and (EACCES) a
    // link on the way that another user owns.
    Replacement(const std::filesystem::path& file, TemporaryNaming naming, std::optional<mode_t> mode = std::nullopt);
    // Through a walk already taken (the one a FileUpdateLock took for the read and the write it guards).
    Replacement(const WriteDestination& destination, TemporaryNaming naming, std::optional<mode_t> mode = std::nullopt);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Adds bytes at the end.
    bool append(const void* data, size_t size);
    // Writes over bytes appended before (a header whose sizes are known at the end).
    bool overwrite(std::uint64_t offset, const void* data, size_t size);
    // Checks the size, syncs the temporary, renames it over the file and syncs the folder; after a
    // success removes the temporaries of writes that were killed, never one whose writer still holds
    // it (where flock is refused the temporary is written unlocked and none is removed, as nothing
    // tells a live writer's from a killed one's). Only when the folder cannot be synced after the rename (or the temporary not closed) is the
    // new file in place while false is returned: it is not known to be on disk. beforeRename, when given, is
    // asked once the temporary is synced: false ends the replacement there (ECANCELED), the file as it was.
    bool commit(const std::function<bool()>& beforeRename = {});

    // The errno of the step that failed; 0 while none has.
    int error() const { return failure; }
    // Written once commit succeeded; a link on the way not followed; else failed with error().
    WriteOutcome outcome() const;

private:
    bool fail(int error);

    FileSystemCalls& calls; // those in use when it began, for every step
    std::string targetName;    // in folder
    std::string temporaryName; // in folder
    std::filesystem::path foreignLink;
    TemporaryNaming naming;
    int folder = -1; // opened for reading from the walk's folder, for the entries and the sync
    int descriptor = -1;
    std::uint64_t size = 0;
    int failure = 0;
    bool renamed = false;
};

// The whole text as one Replacement. Failed (EFBIG) when the text is over maximumBytes (the reader would
// refuse it; the file stays as it was), or as the replacement ended. Any thread.
WriteOutcome replaceContents(const std::filesystem::path& file, std::string_view text, size_t maximumBytes, TemporaryNaming naming,
                             std::optional<mode_t> mode = std::nullopt);
WriteOutcome replaceContents(const WriteDestination& destination, std::string_view text, size_t maximumBytes, TemporaryNaming naming,
                             std::optional<mode_t> mode = std::nullopt);

// The file a write to the path replaces or creates: where its links lead (WriteDestination); the path
// itself where it names no link, or a link that leads to nothing a write may replace or create.
std::filesystem::path replacedFileOf(const std::filesystem::path& file);

// Whether a folder entry's name is one this writer gives the file's temporaries under that naming.
bool isTemporaryOf(const std::string& fileName, const std::string& entryName, TemporaryNaming naming);
} // namespace AtomicFileWriter
