#include "ToolTestFiles.h"

#include "FloatWavWriter.h"
#include "ToolRun.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned sampleRate = 48000;
constexpr std::size_t frames = 4800;

std::vector<float> testSignal(unsigned channels)
{
    std::vector<float> interleaved(frames * channels, 0.0f);
    for (std::size_t i = 0; i < frames / 2; ++i)
        for (unsigned c = 0; c < channels; ++c)
            interleaved[i * channels + c] = 0.25f * std::sin(0.1305f * static_cast<float>(i) + static_cast<float>(c));
    return interleaved;
}

void writeWav(const fs::path& file, unsigned channels, const std::vector<float>& interleaved, unsigned rate = sampleRate)
{
    FloatWavWriter writer(file, channels, rate, interleaved.size() / channels);
    writer.writeFrames(interleaved.data(), interleaved.size() / channels);
    writer.finish();
}

// Another container through libsndfile, as other programs write one.
void writeWithLibsndfile(const fs::path& file, int format, unsigned channels, const std::vector<float>& interleaved,
                         int rate = sampleRate)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels);
    info.format = format;
    SNDFILE* output = sf_open(file.c_str(), SFM_WRITE, &info);
    if (output == nullptr)
        throw std::runtime_error("cannot write " + file.string() + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<sf_count_t>(interleaved.size() / channels);
    const bool written = sf_writef_float(output, interleaved.data(), frames) == frames;
    sf_close(output);
    if (!written)
        throw std::runtime_error("cannot write " + file.string());
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

template <typename Value>
std::string littleEndian(Value value)
{
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

template <typename Value>
Value bigEndianAt(const std::string& bytes, std::size_t offset)
{
    Value value = 0;
    for (std::size_t i = 0; i < sizeof(Value); ++i)
        value = static_cast<Value>(value << 8 | static_cast<unsigned char>(bytes[offset + i]));
    return value;
}

template <typename Value>
std::string bigEndian(Value value)
{
    std::string bytes(sizeof value, '\0');
    for (std::size_t i = 0; i < sizeof value; ++i)
        bytes[sizeof value - 1 - i] = static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

template <typename Value>
Value littleEndianAt(const std::string& bytes, std::size_t offset)
{
    Value value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// A copy of an AIFF or AIFF-C file whose COMM and SSND chunks announce twice the frames it holds.
std::string aiffAnnouncingTwiceItsFrames(std::string bytes)
{
    const std::size_t common = bytes.find("COMM");
    const std::size_t sound = bytes.find("SSND");
    const auto frames = bigEndianAt<std::uint32_t>(bytes, common + 10);
    const auto soundSize = bigEndianAt<std::uint32_t>(bytes, sound + 4);
    bytes.replace(common + 10, 4, bigEndian<std::uint32_t>(2 * frames));
    bytes.replace(sound + 4, 4, bigEndian<std::uint32_t>(2 * soundSize - 8));
    return bytes;
}

// A copy of an RF64 file whose ds64 chunk announces twice the data and frames it holds.
std::string rf64AnnouncingTwiceItsFrames(std::string bytes)
{
    const std::size_t sizes = bytes.find("ds64") + 8;
    for (const std::size_t field : { sizes + 8, sizes + 16 }) // the data size, the sample count
        bytes.replace(field, 8, littleEndian<std::uint64_t>(2 * littleEndianAt<std::uint64_t>(bytes, field)));
    return bytes;
}

// A copy of a FloatWavWriter file with one header field replaced: the channels at byte 22, the
// sample rate at 24, the data chunk's size at 54.
std::string withHeaderField(std::string bytes, std::size_t offset, const std::string& value)
{
    bytes.replace(offset, value.size(), value);
    return bytes;
}

// A FLAC file's STREAMINFO block, after "fLaC" and the block's 4-byte header.
constexpr std::size_t streamInfo = 8;

// A copy of a FLAC file whose STREAMINFO announces the given frames (its total samples: 36 bits).
std::string flacAnnouncing(std::string bytes, std::uint64_t frames)
{
    bytes[streamInfo + 13] = static_cast<char>((bytes[streamInfo + 13] & 0xf0) | (frames >> 32 & 0x0f));
    bytes.replace(streamInfo + 14, 4, bigEndian<std::uint32_t>(static_cast<std::uint32_t>(frames)));
    return bytes;
}

// A copy of a FLAC file as a writer to a pipe leaves it (ffmpeg, sox), unable to go back to its
// STREAMINFO: no total samples, frame sizes or MD5 signature.
std::string flacWithoutCount(std::string bytes)
{
    bytes.replace(streamInfo + 4, 6, std::string(6, '\0'));
    bytes.replace(streamInfo + 18, 16, std::string(16, '\0'));
    return flacAnnouncing(bytes, 0);
}

// A FLAC file's STREAMINFO block alone, marked as the last metadata block: no audio follows.
std::string flacHeaderAlone(std::string bytes)
{
    bytes.resize(streamInfo + 34);
    bytes[4] = static_cast<char>(bytes[4] | 0x80);
    return bytes;
}

// A copy of a FLAC file whose STREAMINFO announces the given channels (3 bits of channels - 1).
std::string flacOfChannels(std::string bytes, unsigned channels)
{
    bytes[streamInfo + 12] = static_cast<char>((bytes[streamInfo + 12] & 0xf1) | (channels - 1) << 1);
    return bytes;
}

// A copy of an AIFF file whose COMM chunk gives the sample rate, a positive 80-bit extended float.
std::string aiffAtRate(std::string bytes, double rate)
{
    int exponent = 0;
    const double fraction = std::frexp(rate, &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    bytes.replace(bytes.find("COMM") + 16, 10, bigEndian<std::uint16_t>(static_cast<std::uint16_t>(exponent + 16382)) + bigEndian(mantissa));
    return bytes;
}

// An ID3v2.4 tag holding a title, as tag editors put before a file.
std::string id3v2Tag()
{
    const std::string title = std::string(1, '\3') + "a title";
    const std::string frame = "TIT2" + bigEndian<std::uint32_t>(static_cast<std::uint32_t>(title.size())) + std::string(2, '\0') + title;
    const std::string body = frame + std::string(64, '\0'); // with padding
    return "ID3" + std::string { '\4', '\0', '\0' } + bigEndian<std::uint32_t>(static_cast<std::uint32_t>(body.size())) + body;
}

// An ID3v1 tag: "TAG", title, artist, album (30 bytes each), year, comment and genre, 128 bytes.
std::string id3v1Tag()
{
    std::string tag = "TAG" + std::string(125, '\0');
    tag.replace(3, 7, "a title");
    tag[127] = '\xff';
    return tag;
}

// An APEv2 tag: one item, before a 32-byte footer whose size counts the items and the footer, and
// after a header of the same shape where the flags say so; tagBytes replaces that size.
std::string apev2Tag(bool withHeader, std::optional<std::uint32_t> tagBytes = std::nullopt)
{
    const std::string value = "an artist";
    const std::string item = littleEndian<std::uint32_t>(static_cast<std::uint32_t>(value.size())) + littleEndian<std::uint32_t>(0) + "Artist"
                             + std::string(1, '\0') + value;
    const std::uint32_t size = tagBytes.value_or(static_cast<std::uint32_t>(item.size() + 32));
    const auto part = [size](std::uint32_t flags) {
        return "APETAGEX" + littleEndian<std::uint32_t>(2000) + littleEndian<std::uint32_t>(size) + littleEndian<std::uint32_t>(1)
               + littleEndian<std::uint32_t>(flags) + std::string(8, '\0');
    };
    // Bit 31: the tag has a header; bit 29: this is it.
    return withHeader ? part(0xa0000000) + item + part(0x80000000) : item + part(0);
}

// A 64-bit float WAV file (WAVE_FORMAT_IEEE_FLOAT), which libsndfile and sox write.
void writeDoubleWav(const fs::path& file, unsigned channels, const std::vector<float>& interleaved)
{
    const auto dataBytes = static_cast<std::uint32_t>(interleaved.size() * sizeof(double));
    const auto blockAlign = static_cast<std::uint16_t>(channels * sizeof(double));
    std::string bytes = "RIFF" + littleEndian<std::uint32_t>(4 + 26 + 12 + 8 + dataBytes) + "WAVE";
    bytes += "fmt " + littleEndian<std::uint32_t>(18) + littleEndian<std::uint16_t>(3);
    bytes += littleEndian<std::uint16_t>(static_cast<std::uint16_t>(channels)) + littleEndian<std::uint32_t>(sampleRate);
    bytes += littleEndian<std::uint32_t>(sampleRate * blockAlign) + littleEndian<std::uint16_t>(blockAlign);
    bytes += littleEndian<std::uint16_t>(64) + littleEndian<std::uint16_t>(0);
    bytes += "fact" + littleEndian<std::uint32_t>(4) + littleEndian<std::uint32_t>(static_cast<std::uint32_t>(interleaved.size() / channels));
    bytes += "data" + littleEndian<std::uint32_t>(dataBytes);
    for (const float sample : interleaved)
        bytes += littleEndian(static_cast<double>(sample));
    writeBytes(file, bytes);
}
} // namespace

ToolTestFiles::ToolTestFiles()
{
    std::string pattern = (fs::temp_directory_path() / "qvn-tool-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    path = pattern;

    writeWav(path / "stereo.wav", 2, testSignal(2));
    writeWav(path / "mono.wav", 1, testSignal(1));
    writeWav(path / "six.wav", 6, testSignal(6));
    std::vector<float> withNaN = testSignal(2);
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    withNaN[301] = std::numeric_limits<float>::quiet_NaN();
    withNaN[1000] = std::numeric_limits<float>::infinity();
    writeWav(path / "nan.wav", 2, withNaN);
    writeWav(path / "no-samples.wav", 2, {});
    writeDoubleWav(path / "double.wav", 2, testSignal(2));
    writeWithLibsndfile(path / "stereo.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, testSignal(2));
    writeWithLibsndfile(path / "stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, testSignal(2));
    writeWithLibsndfile(path / "stereo.au", SF_FORMAT_AU | SF_FORMAT_FLOAT, 2, testSignal(2));
    const std::string stereo = fileBytes(path / "stereo.wav");
    writeBytes(path / "truncated.wav", stereo.substr(0, 20));
    writeBytes(path / "zero-channels.wav", withHeaderField(stereo, 22, littleEndian<std::uint16_t>(0)));
    writeBytes(path / "zero-rate.wav", withHeaderField(stereo, 24, littleEndian<std::uint32_t>(0)));
    writeBytes(path / "cut-short.wav", withHeaderField(stereo, 54, littleEndian<std::uint32_t>(2 * frames * 2 * 4)));
    const std::string flac = fileBytes(path / "stereo.flac");
    writeBytes(path / "cut-short.flac", flac.substr(0, flac.size() / 2));
    writeBytes(path / "truncated.aiff", fileBytes(path / "stereo.aiff").substr(0, 20));
    writeBytes(path / "cut-in-header.wav", stereo.substr(0, 54));
    writeBytes(path / "many-channels.wav", withHeaderField(stereo, 22, littleEndian<std::uint16_t>(20000)));
    writeBytes(path / "channels-1025.wav", withHeaderField(stereo, 22, littleEndian<std::uint16_t>(1025)));
    writeWav(path / "rate-100mhz.wav", 2, testSignal(2), 100'000'000);
    writeWav(path / "rate-384khz.wav", 2, testSignal(2), 384'000);
    writeWav(path / "rate-384001.wav", 2, testSignal(2), 384'001);
    writeWithLibsndfile(path / "rate-100mhz.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, testSignal(2), 100'000'000);
    writeWithLibsndfile(path / "stereo16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, testSignal(2));
    writeWithLibsndfile(path / "stereo.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 2, testSignal(2));
    writeWithLibsndfile(path / "big-endian.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG, 2, testSignal(2));
    writeBytes(path / "cut-short.aifc", aiffAnnouncingTwiceItsFrames(fileBytes(path / "stereo.aiff")));
    writeBytes(path / "cut-short16.aiff", aiffAnnouncingTwiceItsFrames(fileBytes(path / "stereo16.aiff")));
    writeBytes(path / "cut-short.rf64", rf64AnnouncingTwiceItsFrames(fileBytes(path / "stereo.rf64")));
    writeBytes(path / "cut-in-header.flac", flac.substr(0, 20));
    writeBytes(path / "flac-named.wav", flac);
    writeBytes(path / "text.wav", "this is not audio\n");
    writeBytes(path / "empty.wav", "");
    writeBytes(path / "no-count.flac", flacWithoutCount(flac));
    writeBytes(path / "no-count-empty.flac", flacHeaderAlone(flacWithoutCount(flac)));
    writeBytes(path / "header-only.flac", flacHeaderAlone(flac));
    writeBytes(path / "header-only-8ch.flac", flacOfChannels(flacAnnouncing(flacHeaderAlone(flac), 2147483647), 8));
    writeBytes(path / "cut-short-count.flac", flacAnnouncing(flac, 2 * frames));
    writeBytes(path / "short-count.flac", flacAnnouncing(flac, frames / 2));
    writeBytes(path / "header-only.wav", stereo.substr(0, 58));
    const std::string stereo16Aiff = fileBytes(path / "stereo16.aiff");
    writeBytes(path / "header-only.aiff", stereo16Aiff.substr(0, stereo16Aiff.find("SSND") + 16));
    writeBytes(path / "rate-1e300.aiff", aiffAtRate(fileBytes(path / "stereo16.aiff"), 1e300));
    writeBytes(path / "id3v1.flac", flac + id3v1Tag());
    writeBytes(path / "apev2.flac", flac + apev2Tag(true));
    writeBytes(path / "apev2-footer-only.flac", flac + apev2Tag(false));
    writeBytes(path / "apev2-id3v1.flac", flac + apev2Tag(true) + id3v1Tag());
    writeBytes(path / "apev2-oversized.flac", flac + apev2Tag(false, 1u << 30));
    writeBytes(path / "id3v2.wav", id3v2Tag() + stereo);
    writeBytes(path / "id3v2-past-the-end.wav", id3v2Tag().substr(0, 6) + "\x7f\x7f\x7f\x7f" + stereo);
    writeBytes(path / "id3v2.aiff", id3v2Tag() + fileBytes(path / "stereo.aiff"));
    writeBytes(path / "cut-by-1.flac", flac.substr(0, flac.size() - 1));
    writeBytes(path / "cut-by-10.flac", flac.substr(0, flac.size() - 10));
    writeBytes(path / "no-count-cut-by-1.flac", flacWithoutCount(flac.substr(0, flac.size() - 1)));
    std::string damaged = flac;
    damaged[damaged.size() - 2] = static_cast<char>(damaged[damaged.size() - 2] ^ 0xff); // its checksum
    writeBytes(path / "damaged-end.flac", damaged);
    for (const char* folder : { "folder.wav", "folder.lv2", "folder.vst3" })
        fs::create_directory(path / folder);
}

ToolTestFiles::~ToolTestFiles()
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}
