/*
 * Walks the chunks of a RIFF WAV file up to its data chunk, carrying the block align from the
 * format chunk to the size check of the data chunk. A file that cannot be opened or is not
 * RIFF/WAVE yields empty facts, not an error. cutShortWarning() later joins the facts with the
 * number of frames the caller managed to read.
 */
#include "WavHeaderFacts.h"

#include <array>
#include <fstream>

namespace
{
// The lowest byte comes first: 80 BB 00 00 (hex) gives 0xBB80, 48000. A count above 4 would shift
// past the 32-bit value.
std::uint32_t littleEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint32_t { bytes[i] } << (8 * i);
    return value;
}

constexpr std::uint32_t unknownDataSize = 0xffffffff;
} // namespace

WavHeaderFacts readWavHeaderFacts(const std::filesystem::path& path)
{
    WavHeaderFacts facts;
    // Opened at its end, so that tellg() gives the file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return facts;
    const auto fileSize = static_cast<std::uint64_t>(file.tellg());
    file.seekg(0);
    std::array<std::uint8_t, 12> riff {};
    if (!file.read(reinterpret_cast<char*>(riff.data()), riff.size()) || std::string(riff.begin(), riff.begin() + 4) != "RIFF"
        || std::string(riff.begin() + 8, riff.end()) != "WAVE")
        return facts;

    // Stays 0 until a format chunk is read, and guards the division below.
    std::uint32_t blockAlign = 0;
    // Each chunk: a four-letter id, a 32-bit size, the body padded to an even length.
    for (std::uint64_t offset = 12; offset + 8 <= fileSize;)
    {
        std::array<std::uint8_t, 8> chunk {};
        file.seekg(static_cast<std::streamoff>(offset));
        if (!file.read(reinterpret_cast<char*>(chunk.data()), chunk.size()))
            break;
        const std::string id(chunk.begin(), chunk.begin() + 4);
        const std::uint32_t size = littleEndian(chunk.data() + 4, 4);
        if (id == "fmt " && size >= 16)
        {
            std::array<std::uint8_t, 16> format {};
            if (!file.read(reinterpret_cast<char*>(format.data()), format.size()))
                break;
            if (littleEndian(format.data() + 2, 2) == 0)
                facts.formatProblem = "it has 0 channels";
            else if (littleEndian(format.data() + 4, 4) == 0)
                facts.formatProblem = "its sample rate is 0 Hz";
            blockAlign = littleEndian(format.data() + 12, 2);
        }
        else if (id == "data")
        {
            // Cannot wrap below zero, as the loop runs only while offset + 8 fits in the file.
            // With a block align of 8, an announced 38400 bytes are 4800 frames.
            const std::uint64_t held = fileSize - (offset + 8);
            if (size != unknownDataSize && size > held && blockAlign > 0)
                facts.announcedFramesBeyondFile = size / blockAlign;
            break;
        }
        // Added in 64 bits, so a huge size cannot wrap the offset and loop back. A 5-byte body
        // advances by 8 + 5 + 1 = 14.
        offset += 8 + std::uint64_t { size } + (size & 1);
    }
    return facts;
}

std::string cutShortWarning(const std::string& name, const WavHeaderFacts& facts, std::uint64_t framesRead)
{
    if (!facts.announcedFramesBeyondFile)
        return {};
    return "warning: " + name + " is cut short: " + std::to_string(framesRead) + " of the "
           + std::to_string(*facts.announcedFramesBeyondFile) + " frames its header announces were read";
}
