/*
 * Serves small positioned reads through one cached block of up to 64 KiB. read answers from the
 * block when it holds the whole range, and otherwise refills it starting at the requested offset.
 * The file size is taken once, at construction, and bounds every later read.
 */
#include "HeaderBytes.h"

#include "StopSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::size_t blockBytes = std::size_t { 64 } << 10;
}

HeaderBytes::HeaderBytes(int descriptor_) : descriptor(descriptor_)
{
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0)
        fileSize = static_cast<std::uint64_t>(status.st_size);
}

bool HeaderBytes::read(std::uint64_t offset, std::span<std::uint8_t> bytes)
{
    // Subtracting instead of adding keeps a huge offset from a damaged header from wrapping round.
    if (offset > fileSize || bytes.size() > fileSize - offset)
        return false;
    if (offset >= blockStart && offset + bytes.size() <= blockStart + block.size())
    {
        std::memcpy(bytes.data(), block.data() + (offset - blockStart), bytes.size());
        return true;
    }
    throwIfStopped();
    // Larger requests bypass the block and leave it as it was.
    if (bytes.size() > blockBytes)
        return readFromFile(offset, bytes.data(), bytes.size());
    // Near the end the block is shorter: offset 65000 of a 70000-byte file loads 5000 bytes.
    block.resize(static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, fileSize - offset)));
    blockStart = offset;
    if (!readFromFile(offset, block.data(), block.size()))
    {
        // The block may be partly overwritten, so it must not answer later reads.
        block.clear();
        return false;
    }
    std::memcpy(bytes.data(), block.data(), bytes.size());
    return true;
}

bool HeaderBytes::readFromFile(std::uint64_t offset, std::uint8_t* into, std::size_t count) const
{
    for (std::size_t done = 0; done < count;)
    {
        const ssize_t got = ::pread(descriptor, into + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}
