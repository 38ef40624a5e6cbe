#include "AudioHeaderFacts.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The header's bytes, read where they are asked for.
class HeaderBytes
{
public:
    explicit HeaderBytes(int descriptor_) : descriptor(descriptor_)
    {
        struct stat status {};
        if (::fstat(descriptor, &status) == 0 && status.st_size > 0)
            fileSize = static_cast<std::uint64_t>(status.st_size);
    }

    // False when the file ends (or cannot be read) before all of them.
    template <std::size_t count>
    bool read(std::uint64_t offset, std::array<std::uint8_t, count>& bytes) const
    {
        if (offset > fileSize || count > fileSize - offset)
            return false;
        for (std::size_t done = 0; done < count;)
        {
            const ssize_t got = ::pread(descriptor, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

    // The bytes from offset to the end of the file.
    std::uint64_t heldFrom(std::uint64_t offset) const { return offset < fileSize ? fileSize - offset : 0; }

private:
    int descriptor;
    std::uint64_t fileSize = 0;
};

std::uint64_t littleEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t { bytes[i] } << (8 * i);
    return value;
}

std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::string_view tag(const std::uint8_t* bytes)
{
    return { reinterpret_cast<const char*>(bytes), 4 };
}

// The 80-bit extended float of an AIFF COMM chunk's sample rate.
double extendedFloat(const std::uint8_t* bytes)
{
    const int exponent = (bytes[0] & 0x7f) << 8 | bytes[1];
    if (exponent == 0x7fff)
        return std::numeric_limits<double>::quiet_NaN();
    const double magnitude = std::ldexp(static_cast<double>(bigEndian(bytes + 2, 8)), exponent - 16383 - 63);
    return (bytes[0] & 0x80) != 0 ? -magnitude : magnitude;
}

constexpr std::uint64_t streamedDataSize = 0xffffffff;

// RIFF, RIFX (big-endian) and RF64 (sizes past 4 GiB in its ds64 chunk): every chunk up to "data".
void walkWav(const HeaderBytes& file, bool isBigEndian, AudioHeaderFacts& facts)
{
    const auto number = [isBigEndian](const std::uint8_t* bytes, std::size_t count) {
        return isBigEndian ? bigEndian(bytes, count) : littleEndian(bytes, count);
    };
    std::optional<std::uint64_t> largeDataSize;
    std::uint64_t blockAlign = 0;
    // Each chunk: a four-letter id, a 32-bit size, the body padded to an even length.
    for (std::uint64_t offset = 12;;)
    {
        std::array<std::uint8_t, 8> chunk {};
        if (!file.read(offset, chunk))
            break;
        const std::string_view id = tag(chunk.data());
        const std::uint64_t size = number(chunk.data() + 4, 4);
        const std::uint64_t body = offset + 8;
        if (id == "ds64")
        {
            std::array<std::uint8_t, 24> sizes {};
            if (!file.read(body, sizes))
                break;
            largeDataSize = number(sizes.data() + 8, 8);
        }
        else if (id == "fmt " && size >= 16)
        {
            std::array<std::uint8_t, 16> format {};
            if (!file.read(body, format))
                break;
            facts.channels = static_cast<std::uint32_t>(number(format.data() + 2, 2));
            facts.sampleRate = static_cast<double>(number(format.data() + 4, 4));
            blockAlign = number(format.data() + 12, 2);
        }
        else if (id == "data")
        {
            const bool sizeInDs64 = size == streamedDataSize && largeDataSize.has_value();
            const std::uint64_t announced = sizeInDs64 ? *largeDataSize : size;
            if ((size != streamedDataSize || sizeInDs64) && announced > file.heldFrom(body) && blockAlign > 0)
                facts.announcedFramesBeyondFile = announced / blockAlign;
            return;
        }
        offset = body + size + (size & 1);
    }
    facts.headerCutShort = true;
}

// AIFF and AIFF-C: the COMM chunk (channels, frames, sample rate) and where the SSND chunk's samples are.
void walkAiff(const HeaderBytes& file, AudioHeaderFacts& facts)
{
    std::optional<std::uint64_t> frames;
    bool soundSeen = false;
    for (std::uint64_t offset = 12;;)
    {
        std::array<std::uint8_t, 8> chunk {};
        if (!file.read(offset, chunk))
            break;
        const std::string_view id = tag(chunk.data());
        const std::uint64_t size = bigEndian(chunk.data() + 4, 4);
        const std::uint64_t body = offset + 8;
        if (id == "COMM")
        {
            std::array<std::uint8_t, 18> common {};
            if (!file.read(body, common))
                break;
            facts.channels = static_cast<std::uint32_t>(bigEndian(common.data(), 2));
            frames = bigEndian(common.data() + 2, 4);
            facts.sampleRate = extendedFloat(common.data() + 8);
            if (soundSeen)
                return;
        }
        else if (id == "SSND")
        {
            // Where the samples run past the end, a COMM chunk still to come is past it too.
            if (size > file.heldFrom(body))
            {
                if (!frames)
                    break;
                facts.announcedFramesBeyondFile = frames;
                return;
            }
            soundSeen = true;
            if (frames)
                return;
        }
        offset = body + size + (size & 1);
    }
    facts.headerCutShort = true;
}

// FLAC: the metadata blocks after "fLaC", the first of them STREAMINFO.
void walkFlac(const HeaderBytes& file, AudioHeaderFacts& facts)
{
    for (std::uint64_t offset = 4;;)
    {
        std::array<std::uint8_t, 4> block {};
        if (!file.read(offset, block))
            break;
        const bool last = (block[0] & 0x80) != 0;
        const std::uint64_t length = bigEndian(block.data() + 1, 3);
        const std::uint64_t body = offset + 4;
        if ((block[0] & 0x7f) == 0)
        {
            // After the minimum and maximum block and frame sizes: 20 bits of sample rate, 3 of channels - 1.
            std::array<std::uint8_t, 13> streamInfo {};
            if (!file.read(body, streamInfo))
                break;
            facts.sampleRate = static_cast<double>(bigEndian(streamInfo.data() + 10, 3) >> 4);
            facts.channels = static_cast<std::uint32_t>((streamInfo[12] >> 1 & 0x7) + 1);
        }
        if (length > file.heldFrom(body))
            break;
        if (last)
            return;
        offset = body + length;
    }
    facts.headerCutShort = true;
}
} // namespace

AudioHeaderFacts readAudioHeaderFacts(int descriptor)
{
    const HeaderBytes file(descriptor);
    AudioHeaderFacts facts;
    std::array<std::uint8_t, 4> start {};
    if (!file.read(0, start))
        return facts;
    if (tag(start.data()) == "fLaC")
    {
        facts.container = AudioContainer::flac;
        walkFlac(file, facts);
        return facts;
    }
    std::array<std::uint8_t, 12> riff {};
    if (!file.read(0, riff))
        return facts;
    const std::string_view outer = tag(riff.data());
    const std::string_view form = tag(riff.data() + 8);
    if ((outer == "RIFF" || outer == "RIFX" || outer == "RF64") && form == "WAVE")
    {
        facts.container = AudioContainer::wav;
        walkWav(file, outer == "RIFX", facts);
    }
    else if (outer == "FORM" && (form == "AIFF" || form == "AIFC"))
    {
        facts.container = AudioContainer::aiff;
        walkAiff(file, facts);
    }
    return facts;
}

const char* containerName(AudioContainer container)
{
    switch (container)
    {
    case AudioContainer::wav:
        return "WAV";
    case AudioContainer::aiff:
        return "AIFF";
    case AudioContainer::flac:
        return "FLAC";
    }
    return "";
}
