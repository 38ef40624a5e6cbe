#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Replaces a file's contents so that a reader sees the old file or the new one, never a part, and
// the new one only once it is whole on disk: the text goes into a temporary file beside the file,
// checked end to end (every short write continued, the size compared, fsync), which is renamed over
// it; then the folder is synced. Callers that read, change and write a file hold its FileUpdateLock
// across all three, so that another process's update is not lost.
namespace AtomicFileWriter
{
// How the temporaries beside a file are named. Both also match what earlier versions left there.
enum class TemporaryNaming
{
    hiddenStem,   // ".<stem>_temp<pid>-<id><extension>", as JUCE's TemporaryFile named them: any middle
    dottedSuffix, // "<name>.<pid>-<id>", and mkstemp's "<name>.XXXXXX"
};

// False, with the file as it was byte for byte, when the text is over maximumBytes (the reader would
// refuse it), the entry is no regular file or a link to none, its folder is missing, or any step
// fails. A link is kept and its target replaced (the temporary goes beside the target); an existing
// file keeps its mode, a new one gets 0666 less the umask. Only when the folder cannot be synced after
// the rename is the new text in place while false is returned: it is not known to be on disk.
// After a success the temporaries of writes that were killed are removed, never one whose writer
// still holds it; where flock is refused the temporary is written unlocked and none is removed, as
// nothing tells a live writer's from a killed one's. Any thread.
bool replaceContents(const std::filesystem::path& file, std::string_view text, size_t maximumBytes, TemporaryNaming naming);

// The file a write to the path replaces: the regular file that links in its last component lead
// to; the path itself where it names no link, or a link that leads to no regular file.
std::filesystem::path replacedFileOf(const std::filesystem::path& file);

// Whether a folder entry's name is one of the file's temporaries under that naming.
bool isTemporaryOf(const std::string& fileName, const std::string& entryName, TemporaryNaming naming);
} // namespace AtomicFileWriter
