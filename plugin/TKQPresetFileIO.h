#pragma once

#include "base/WriteOutcome.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

struct WriteDestination;

// Reading and writing preset files (message thread). Both files share one format; the written
// form is byte-exact so that rewriting an unchanged document gives the same file.
namespace TKQPresetFileIO
{
// The whole file as UTF-8 text, ending at its first NUL byte; empty for a missing file. Nothing
// for an entry that is there but cannot be read (a folder, a FIFO, a file this process may not
// read, one over maximumFileBytes) and for a file a rewrite would lose bytes of (anything but NULs
// after the first NUL, or no text before it, or a link on the way the write would not follow): such a file
// is never written over.
std::optional<std::string> readText(const juce::File& file);
// The same through a walk already taken (the one a FileUpdateLock took for the read and the write it guards).
// Where nothing is given and error is not null, it receives the errno that stopped the read (0 where none
// did: an entry that is no file, bytes a rewrite would lose).
std::optional<std::string> readText(const WriteDestination& destination, int* error = nullptr);

// Far beyond a user's presets (about 300 bytes each).
inline constexpr size_t maximumFileBytes = 64 * 1024 * 1024;

// Strict JSON, comments refused, nested at most jsonNestingLimit deep, no member named twice in
// one object; a number beyond a double is kept as its text and written back as it was. Throws
// nlohmann::json::parse_error for anything else.
nlohmann::json parse(const std::string& text);

// The written form: 4-space indentation, object members in ascending byte order of their keys,
// floating-point numbers in the shortest form that reads back to the same double, non-ASCII left
// as UTF-8, CR LF line breaks, no trailing line break and no byte-order mark; a number kept as
// text is written as it was read. Throws nlohmann::json::type_error for a string that is not valid UTF-8.
std::string writtenForm(const nlohmann::json& document);

// Replaces the file with the text through a temporary file in the same folder, checked end to end,
// and an atomic rename (a link stays and its target is replaced; the file keeps its mode). Not written
// when anything failed, the text is over maximumFileBytes (it would not read back), the folder is
// missing or a link on the way would not be followed; the old file is then unchanged. After a success the
// temporary files that killed writes left there are removed. Callers that read the file first hold its
// FileUpdateLock throughout and write through its walk.
WriteOutcome replaceFile(const juce::File& file, const std::string& text);
WriteOutcome replaceFile(const WriteDestination& destination, const std::string& text);
// Under the file's update lock, replaces it only while it still holds expected (as readText gives
// it): another process may have rewritten it since it was read. The lock is tried once, not waited
// for: busy while another process holds it, foreignLink where a link on the way is another user's (where no
// lock can be had, the file is written unlocked).
WriteOutcome replaceUnchangedFile(const juce::File& file, const std::string& expected, const std::string& text);
// A document with only the legacy member (the catalogue number) gets a copy of it under the
// product code; the legacy member stays. True when the document changed.
bool migrateLegacyMember(nlohmann::json& root);
} // namespace TKQPresetFileIO
