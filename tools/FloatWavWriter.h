#pragma once

#include "base/AtomicFileWriter.h"
#include "base/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Writes a 32-bit float WAV file: WAVE_FORMAT_IEEE_FLOAT with the 18-byte fmt chunk (cbSize 0)
// and the fact chunk that non-PCM data requires, so sox, libsndfile and JUCE read it without a
// warning.
//
// A regular file, or a name that does not exist yet, is written as an AtomicFileWriter::Replacement
// that finish() commits: a writer that fails or is destroyed before finish(), at any step and by any
// exception, leaves an existing file whole and no temporary behind. Its path is resolved as the system
// resolves it (PlainWriteDestination.h): through any link, whose final target is replaced, the link
// kept. A file this process opened as its input (InputFileIdentities.h) is refused by any name.
// A pipe, socket or character device (/dev/stdout) is written directly, with the frame count
// announced up front in the header, and is never removed; its bytes go out in large writes (through
// FileSystemCalls), because a reader that tells the format from its first read (sox -) fails on a
// header that arrives alone. Where the count is not known before writing, its header holds the
// streamed sizes (0xFFFFFFFF), which libsndfile and sox read to the end of the pipe. A folder or
// block device is refused.
//
// A stop signal (StopSignals.h) is heard wherever the writer waits: for the reader of a FIFO to
// come, for room in a pipe whose reader is slow, and after the temporary is synced, before the
// rename. It then throws StopRequested, and an existing file stays as it was.
class FloatWavWriter
{
public:
    // Throws std::runtime_error naming the path when it cannot start, or when the frames do not fit
    // a WAV file. frames is the count a directly written output announces, none when it is not known
    // before writing; a regular file's header gets the count written.
    FloatWavWriter(const std::filesystem::path& path, unsigned channels, unsigned sampleRate, std::optional<std::uint64_t> frames);

    FloatWavWriter(const FloatWavWriter&) = delete;
    FloatWavWriter& operator=(const FloatWavWriter&) = delete;

    // Frames of interleaved samples, channels values each. Throws std::runtime_error on a
    // write error, when the data would outgrow the header's 32-bit sizes, or when a directly
    // written output gets more frames than it announced.
    void writeFrames(const float* interleaved, std::size_t frames);
    // Completes the file (a regular file's header sizes and the commit); throws
    // std::runtime_error on failure or when a directly written output got fewer frames than it
    // announced.
    void finish();

private:
    static constexpr int stopCheckMilliseconds = 50;

    [[noreturn]] void fail(int error) const;
    void openStream(bool fifo);
    // Until the direct output takes bytes again, or a stop signal arrives (StopRequested).
    void awaitRoom();
    void writeAll(const void* bytes, std::size_t count);
    void sendStreamBytes();

    std::filesystem::path path;
    std::optional<AtomicFileWriter::Replacement> file; // a regular file's; none for a direct output
    FileDescriptor stream { -1 };                      // a direct output's
    unsigned channels;
    unsigned sampleRate;
    std::optional<std::uint64_t> announcedFrames;
    std::uint64_t framesWritten = 0;
    std::vector<std::uint8_t> streamBytes; // held for a directly written output
};
