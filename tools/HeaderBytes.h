#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// An audio file's bytes as a header walk asks for them: a few at a time, at offsets that mostly
// rise, served from blocks read whole, so that a walk over many small chunks costs a system call per
// block rather than per chunk. Each read of a block first looks at the stop flag (StopSignals.h), so
// that Ctrl-C ends a walk over a huge header on slow storage. One thread.
class HeaderBytes
{
public:
    // Reads through the open descriptor with pread: its offset stays where it is.
    explicit HeaderBytes(int descriptor);

    std::uint64_t size() const { return fileSize; }

    // The bytes from offset to the end of the file.
    std::uint64_t heldFrom(std::uint64_t offset) const { return offset < fileSize ? fileSize - offset : 0; }

    // Fills bytes from offset; false when the file ends (or cannot be read) before all of them.
    // Throws StopRequested once a stop signal has arrived.
    bool read(std::uint64_t offset, std::span<std::uint8_t> bytes);

private:
    bool readFromFile(std::uint64_t offset, std::uint8_t* into, std::size_t count) const;

    int descriptor;
    std::uint64_t fileSize = 0;
    std::vector<std::uint8_t> block;
    std::uint64_t blockStart = 0;
};
