#include "FloatWavWriter.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace
{
constexpr std::uint16_t waveFormatIeeeFloat = 3;
constexpr std::uint32_t bytesPerSample = 4;
// "RIFF" size "WAVE", fmt chunk (8 + 18), fact chunk (8 + 4), data chunk header (8).
constexpr std::uint32_t headerBytes = 12 + 26 + 12 + 8;
constexpr std::size_t riffSizeOffset = 4;
constexpr std::size_t factFramesOffset = 12 + 26 + 8;
constexpr std::size_t dataSizeOffset = headerBytes - 4;

class HeaderBytes
{
public:
    void tag(const char (&fourCC)[5]) { append(fourCC, 4); }
    void u16(std::uint16_t value) { littleEndian(value, 2); }
    void u32(std::uint32_t value) { littleEndian(value, 4); }
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return used; }

private:
    void append(const void* source, std::size_t count)
    {
        std::memcpy(bytes.data() + used, source, count);
        used += count;
    }
    void littleEndian(std::uint32_t value, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            bytes[used++] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    std::array<std::uint8_t, headerBytes> bytes {};
    std::size_t used = 0;
};

std::array<std::uint8_t, 4> littleEndian32(std::uint32_t value)
{
    return { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
}
} // namespace

FloatWavWriter::FloatWavWriter(const std::filesystem::path& path_, unsigned channels_, unsigned sampleRate)
    : path(path_), channels(channels_)
{
    // The block align (bytes per frame) is a 16-bit field, the byte rate a 32-bit one.
    const std::uint64_t byteRate = std::uint64_t { sampleRate } * channels * bytesPerSample;
    if (channels == 0 || channels > std::numeric_limits<std::uint16_t>::max() / bytesPerSample || byteRate > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("cannot write " + path.string() + ": " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz do not fit a WAV file");
    file.reset(std::fopen(path.c_str(), "wb"));
    if (file == nullptr)
        fail();

    HeaderBytes header;
    header.tag("RIFF");
    header.u32(headerBytes - 8);
    header.tag("WAVE");
    header.tag("fmt ");
    header.u32(18);
    header.u16(waveFormatIeeeFloat);
    header.u16(static_cast<std::uint16_t>(channels));
    header.u32(sampleRate);
    header.u32(static_cast<std::uint32_t>(byteRate));
    header.u16(static_cast<std::uint16_t>(channels * bytesPerSample));
    header.u16(8 * bytesPerSample);
    header.u16(0); // cbSize: no extension
    header.tag("fact");
    header.u32(4);
    header.u32(0); // frames per channel
    header.tag("data");
    header.u32(0);
    if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size())
        fail();
}

FloatWavWriter::~FloatWavWriter() = default;

void FloatWavWriter::writeFrames(const float* interleaved, std::size_t frames)
{
    static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == bytesPerSample);
    const std::uint64_t dataBytes = (framesWritten + frames) * channels * bytesPerSample;
    if (dataBytes > std::numeric_limits<std::uint32_t>::max() - headerBytes)
        throw std::runtime_error("cannot write " + path.string() + ": the audio is too long for a WAV file");
    const std::size_t values = frames * channels;
    std::array<std::uint8_t, 4096> bytes;
    for (std::size_t done = 0; done < values;)
    {
        const std::size_t count = std::min(values - done, bytes.size() / bytesPerSample);
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            std::memcpy(&bits, interleaved + done + i, bytesPerSample);
            const auto encoded = littleEndian32(bits);
            std::memcpy(bytes.data() + i * bytesPerSample, encoded.data(), bytesPerSample);
        }
        if (std::fwrite(bytes.data(), bytesPerSample, count, file.get()) != count)
            fail();
        done += count;
    }
    framesWritten += frames;
}

void FloatWavWriter::finish()
{
    const auto dataBytes = static_cast<std::uint32_t>(framesWritten * channels * bytesPerSample);
    const std::pair<std::size_t, std::uint32_t> fields[] { { riffSizeOffset, headerBytes - 8 + dataBytes },
                                                           { factFramesOffset, static_cast<std::uint32_t>(framesWritten) },
                                                           { dataSizeOffset, dataBytes } };
    for (const auto& [offset, value] : fields)
    {
        const auto encoded = littleEndian32(value);
        if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0 || std::fwrite(encoded.data(), 1, encoded.size(), file.get()) != encoded.size())
            fail();
    }
    if (std::fclose(file.release()) != 0)
        fail();
}

void FloatWavWriter::fail() const
{
    throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}
