#include "LibsndfileView.h"

#include "ByteOrder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace
{
constexpr std::uint64_t largest32 = 0xffffffff;

// The describing chunks as a chunk list: id, 32-bit size, body, a pad byte after an odd body.
std::string chunkList(const AudioHeaderFacts& facts, bool isBigEndian)
{
    std::string list;
    for (const DescribingChunk& chunk : facts.describingChunks)
    {
        list += chunk.id;
        list += isBigEndian ? bigEndianBytes(chunk.body.size(), 4) : littleEndianBytes(chunk.body.size(), 4);
        list += chunk.body;
        if (chunk.body.size() % 2 != 0)
            list += '\0';
    }
    return list;
}

// The bytes of one frame of a little-endian WAV file, from its "fmt " chunk (its block align).
std::uint64_t wavFrameBytes(const AudioHeaderFacts& facts)
{
    for (const DescribingChunk& chunk : facts.describingChunks)
        if (chunk.id == "fmt ")
            return littleEndian(reinterpret_cast<const std::uint8_t*>(chunk.body.data()) + 12, 2);
    return 0;
}
} // namespace

LibsndfileView::LibsndfileView(int descriptor_, const AudioHeaderFacts& facts) : descriptor(descriptor_), audioOffset(facts.audioOffset)
{
    audioLength = facts.audioBytes;
    switch (*facts.container)
    {
    case AudioContainer::wav:
    {
        const bool isBigEndian = facts.form == "RIFX";
        const std::string chunks = chunkList(facts, isBigEndian);
        // RF64 where the input is, or where the audio is too long for a RIFF size; RIFX has no such
        // form, and is read to what its size can say, as libsndfile reads it.
        const std::uint64_t riffSize = 4 + chunks.size() + 8 + audioLength;
        if (!isBigEndian && (facts.form == "RF64" || riffSize > largest32))
        {
            const std::uint64_t frameBytes = wavFrameBytes(facts);
            const std::string ds64 = "ds64" + littleEndianBytes(28, 4) + littleEndianBytes(riffSize + 36, 8) + littleEndianBytes(audioLength, 8)
                                     + littleEndianBytes(frameBytes > 0 ? audioLength / frameBytes : 0, 8) + littleEndianBytes(0, 4);
            headerBytes = "RF64" + littleEndianBytes(largest32, 4) + "WAVE" + ds64 + chunks + "data" + littleEndianBytes(largest32, 4);
            break;
        }
        audioLength = std::min(audioLength, largest32 - (4 + chunks.size() + 8));
        const auto number = [isBigEndian](std::uint64_t value) { return isBigEndian ? bigEndianBytes(value, 4) : littleEndianBytes(value, 4); };
        headerBytes = facts.form + number(4 + chunks.size() + 8 + audioLength) + "WAVE" + chunks + "data" + number(audioLength);
        break;
    }
    case AudioContainer::aiff:
    {
        // The samples right after the SSND chunk's offset and block size, both 0.
        const std::string chunks = chunkList(facts, true);
        audioLength = std::min(audioLength, largest32 - (4 + chunks.size() + 16));
        headerBytes = "FORM" + bigEndianBytes(4 + chunks.size() + 16 + audioLength, 4) + facts.form + chunks + "SSND"
                      + bigEndianBytes(8 + audioLength, 4) + bigEndianBytes(0, 8);
        break;
    }
    case AudioContainer::flac:
    {
        // STREAMINFO alone, as the last metadata block, with its total samples (the low 4 bits of
        // byte 13 and bytes 14-17) at 0, "unknown": libsndfile stops at a count that is there, and
        // a file's frames past it would be lost. The count is checked against what is read.
        std::string streamInfo = facts.describingChunks.front().body;
        streamInfo[13] = static_cast<char>(streamInfo[13] & 0xf0);
        streamInfo.replace(14, 4, 4, '\0');
        headerBytes = "fLaC" + bigEndianBytes(0x80000000u | streamInfo.size(), 4) + streamInfo;
        break;
    }
    }
}

SNDFILE* LibsndfileView::open(SF_INFO& info)
{
    position = 0;
    return sf_open_virtual(&io, SFM_READ, &info, this);
}

sf_count_t LibsndfileView::length(void* view)
{
    const auto& self = *static_cast<const LibsndfileView*>(view);
    return static_cast<sf_count_t>(self.headerBytes.size() + self.audioLength);
}

sf_count_t LibsndfileView::seek(sf_count_t offset, int whence, void* view)
{
    auto& self = *static_cast<LibsndfileView*>(view);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = self.position;
    else if (whence == SEEK_END)
        base = length(view);
    self.position = std::max<sf_count_t>(0, base + offset);
    return self.position;
}

sf_count_t LibsndfileView::read(void* into, sf_count_t count, void* view)
{
    auto& self = *static_cast<LibsndfileView*>(view);
    auto* bytes = static_cast<char*>(into);
    const sf_count_t end = std::min(length(view), self.position + std::max<sf_count_t>(count, 0));
    const auto headerEnd = static_cast<sf_count_t>(self.headerBytes.size());
    sf_count_t done = 0;
    if (self.position < headerEnd && self.position < end)
    {
        done = std::min(end, headerEnd) - self.position;
        std::memcpy(bytes, self.headerBytes.data() + self.position, static_cast<std::size_t>(done));
        self.position += done;
    }
    while (self.position < end)
    {
        const auto offset = self.audioOffset + static_cast<std::uint64_t>(self.position - headerEnd);
        const ssize_t got = ::pread(self.descriptor, bytes + done, static_cast<std::size_t>(end - self.position), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
        self.position += got;
    }
    return done;
}

sf_count_t LibsndfileView::tell(void* view)
{
    return static_cast<const LibsndfileView*>(view)->position;
}
