/*
 * Builds audio files as byte strings in memory and writes them whole, so that a header can state
 * sizes its contents contradict. The number helpers feed chunk(), riff(), aiff() and the FLAC
 * pieces; the writers join these, and spell a chunk header out by hand where its size must not
 * follow the body. FLAC audio comes from libsndfile, encoded into the target path as a scratch
 * file before the final bytes are written there. Long runs of zeros are added by growing the
 * finished file.
 */
#include "tools/HeaderShapeFiles.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned channels = 2;
constexpr std::uint32_t sampleRate = 48000;
constexpr std::uint32_t streamedSize = 0xffffffff;

// Keeps the lowest count bytes, least significant first: 48000 (0xBB80) in 4 bytes gives 80 BB 00
// 00. count may be at most 8, or the shift passes the width of value.
std::string littleEndian(std::uint64_t value, std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

std::string bigEndian(std::uint64_t value, std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[count - 1 - i] = static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

std::string number(bool isBigEndian, std::uint64_t value, std::size_t count)
{
    return isBigEndian ? bigEndian(value, count) : littleEndian(value, count);
}

std::string pcm16(bool isBigEndian)
{
    std::string bytes;
    for (std::size_t i = 0; i < headerShapeFrames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            bytes += number(isBigEndian, static_cast<std::uint16_t>(headerShapeSample(i, c)), 2);
    return bytes;
}

// A chunk: id, 32-bit size, body, a pad byte after an odd body.
std::string chunk(bool isBigEndian, const std::string& id, const std::string& body)
{
    // The size field leaves the pad byte out: a 603-byte body states 603 but takes 8 + 603 + 1 =
    // 612 bytes.
    return id + number(isBigEndian, body.size(), 4) + body + (body.size() % 2 != 0 ? std::string(1, '\0') : "");
}

std::string pcm16Format(bool isBigEndian)
{
    constexpr std::uint32_t blockAlign = channels * 2;
    return chunk(isBigEndian, "fmt ",
                 number(isBigEndian, 1, 2) + number(isBigEndian, channels, 2) + number(isBigEndian, sampleRate, 4)
                     + number(isBigEndian, sampleRate * blockAlign, 4) + number(isBigEndian, blockAlign, 2) + number(isBigEndian, 16, 2));
}

// "RIFF" or "RIFX", its size, "WAVE", the chunks.
std::string riff(bool isBigEndian, const std::string& chunks)
{
    return (isBigEndian ? "RIFX" : "RIFF") + number(isBigEndian, 4 + chunks.size(), 4) + "WAVE" + chunks;
}

// One cue point at the first frame.
std::string cue(bool isBigEndian)
{
    return chunk(isBigEndian, "cue ",
                 number(isBigEndian, 1, 4) + number(isBigEndian, 1, 4) + number(isBigEndian, 0, 4) + "data" + number(isBigEndian, 0, 4) + number(isBigEndian, 0, 4) + number(isBigEndian, 0, 4));
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream stream(file, std::ios::binary);
    stream << bytes;
    // Flushing brings buffered write errors out before the check; a file that did not open fails
    // it too.
    if (!stream.flush())
        throw std::runtime_error("cannot write " + file.string());
}

// A file that cannot be opened gives an empty string, which flac() catches with its "fLaC" check.
std::string readBytes(const fs::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>() };
}

// The audio as 16-bit FLAC, through libsndfile, as encoders write it: STREAMINFO first.
std::string flac(const fs::path& scratch)
{
    SF_INFO info {};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* output = sf_open(scratch.c_str(), SFM_WRITE, &info);
    if (output == nullptr)
        throw std::runtime_error("cannot write " + scratch.string() + ": " + sf_strerror(nullptr));
    std::vector<short> interleaved;
    for (std::size_t i = 0; i < headerShapeFrames; ++i)
        for (unsigned c = 0; c < channels; ++c)
            interleaved.push_back(headerShapeSample(i, c));
    // Counted in frames, not samples. The result is checked only after the clean-up, so a short
    // write leaves no scratch file behind.
    const bool written = sf_writef_short(output, interleaved.data(), headerShapeFrames) == static_cast<sf_count_t>(headerShapeFrames);
    // Closing finishes the encoding, so the bytes can be read only after it.
    sf_close(output);
    std::string bytes = readBytes(scratch);
    fs::remove(scratch);
    if (!written || bytes.substr(0, 4) != "fLaC")
        throw std::runtime_error("cannot write " + scratch.string());
    return bytes;
}

// A FLAC block header: the last-block flag, the type, a 24-bit length.
std::string flacBlock(bool last, std::uint8_t type, std::size_t length)
{
    return static_cast<char>((last ? 0x80 : 0) | type) + bigEndian(length, 3);
}

// "fLaC" and the STREAMINFO block of libsndfile's FLAC, not marked last.
std::string flacStreamInfo(const std::string& flacBytes)
{
    // The 34 bytes of STREAMINFO start at 8, after "fLaC" and a 4-byte block header. The new
    // header clears the last-block flag, so more blocks can follow.
    return "fLaC" + flacBlock(false, 0, 34) + flacBytes.substr(8, 34);
}

// The frames of libsndfile's FLAC, after its last metadata block.
std::string flacFrames(const std::string& flacBytes)
{
    std::size_t offset = 4;
    for (bool last = false; !last;)
    {
        // Without unsigned char, bytes above 0x7F would turn into huge lengths. at() throws if the
        // chain of blocks runs past the end.
        const auto byte = [&](std::size_t at) { return std::size_t { static_cast<unsigned char>(flacBytes.at(offset + at)) }; };
        last = (byte(0) & 0x80) != 0;
        offset += 4 + (byte(1) << 16 | byte(2) << 8 | byte(3));
    }
    return flacBytes.substr(offset);
}

// An ID3v2 tag of the given version and flags around a body of padding, its size in 7-bit bytes.
std::string id3v2(std::uint8_t version, std::uint8_t flags, std::size_t bodyBytes)
{
    // Four 7-bit bytes, highest first: 1000 = 7 * 128 + 104 gives 00 00 07 68. A body of 2^28
    // bytes or more does not fit.
    std::string size;
    for (int shift = 21; shift >= 0; shift -= 7)
        size += static_cast<char>(bodyBytes >> shift & 0x7f);
    std::string tag = std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) + size + std::string(bodyBytes, '\0');
    // Flag 0x10 announces a footer, which repeats the 10-byte header under "3DI". The size counts
    // neither, so a 1000-byte body makes a tag of 1020 bytes.
    if ((flags & 0x10) != 0)
        tag += std::string("3DI") + static_cast<char>(version) + '\0' + static_cast<char>(flags) + size;
    return tag;
}

// AIFF-C's 80-bit extended float of 48000.
std::string extended48000()
{
    // 48000 lies between 2^15 and 2^16, so the biased exponent is 16383 + 15 = 0x400E. The shift
    // by 48 brings its top bit to bit 63, the format's explicit integer bit.
    return bigEndian(0x400e, 2) + bigEndian(std::uint64_t { 48000 } << 48, 8);
}

// AIFF or AIFF-C: a COMM chunk of the given frame count, then a SSND chunk of the given size.
std::string aiff(bool isAifc, std::uint32_t commonFrames, std::uint32_t soundSize)
{
    std::string common = bigEndian(channels, 2) + bigEndian(commonFrames, 4) + bigEndian(16, 2) + extended48000();
    std::string chunks;
    if (isAifc)
    {
        common += std::string("NONE") + '\x0e' + "not compressed" + '\0';
        chunks += chunk(true, "FVER", bigEndian(0xa2805140, 4));
    }
    chunks += chunk(true, "COMM", common);
    // The 8 zero bytes are the offset and block size fields, which a true SSND size includes: 8 +
    // 19200 = 19208. soundSize is written as given, while the FORM size below counts the real
    // bytes.
    chunks += "SSND" + bigEndian(soundSize, 4) + bigEndian(0, 8) + pcm16(true);
    return "FORM" + bigEndian(4 + chunks.size(), 4) + (isAifc ? "AIFC" : "AIFF") + chunks;
}
} // namespace

std::int16_t headerShapeSample(std::size_t frame, unsigned channel)
{
    // One radian of phase per channel tells the channels apart: frame 0 is 0 on channel 0 and
    // 16829 on channel 1. The peak of 20000 fits 16 bits.
    return static_cast<std::int16_t>(std::lround(20000.0 * std::sin(0.0305 * static_cast<double>(frame) + channel)));
}

void writeRifxWithCueAfterData(const fs::path& file)
{
    writeBytes(file, riff(true, pcm16Format(true) + chunk(true, "data", pcm16(true)) + cue(true)));
}

void writeRifxWithCueBeforeFormat(const fs::path& file)
{
    writeBytes(file, riff(true, cue(true) + pcm16Format(true) + chunk(true, "data", pcm16(true))));
}

void writeWavWithSizesLeftAtZero(const fs::path& file)
{
    writeBytes(file, "RIFF" + littleEndian(0, 4) + "WAVE" + pcm16Format(false) + "data" + littleEndian(0, 4) + pcm16(false));
}

void writeEmptyWavWithListAfterData(const fs::path& file)
{
    // Length 9 takes in the literal's terminating zero, so the ISFT body is odd and gets a pad
    // byte.
    const std::string list = chunk(false, "LIST", "INFO" + chunk(false, "ISFT", std::string("recorder", 9)));
    writeBytes(file, riff(false, pcm16Format(false) + chunk(false, "data", "") + list));
}

void writeRf64WithOddChunkBeforeData(const fs::path& file)
{
    const std::string audio = pcm16(false);
    const std::string rest = pcm16Format(false) + chunk(false, "bext", std::string(603, 'b')) + "data" + littleEndian(streamedSize, 4) + audio;
    // The true sizes, in 64 bits, as the 32-bit fields hold 0xFFFFFFFF. The first counts "WAVE"
    // (4), this chunk (8 + 28 = 36) and rest.
    const std::string ds64 = chunk(false, "ds64",
                                   littleEndian(4 + 36 + rest.size(), 8) + littleEndian(audio.size(), 8) + littleEndian(headerShapeFrames, 8)
                                       + littleEndian(0, 4));
    writeBytes(file, "RF64" + littleEndian(streamedSize, 4) + "WAVE" + ds64 + rest);
}

void writeRiffWithOddChunkBeforeData(const fs::path& file)
{
    // The data chunk starts at 12 + 24 + 612 = 648; a reader that skips only the stated size of
    // bext looks for it at 647.
    writeBytes(file, riff(false, pcm16Format(false) + chunk(false, "bext", std::string(603, 'b')) + chunk(false, "data", pcm16(false))));
}

// The bytes are complete before writeBytes() opens the file, so flac() can use the same path as
// scratch and remove it.
void writeFlacBehindId3v2(const fs::path& file)
{
    // A size past 127 bytes, whose 7-bit form differs from a plain number.
    writeBytes(file, id3v2(3, 0, 1000) + flac(file));
}

void writeFlacBehindId3v2WithFooter(const fs::path& file)
{
    writeBytes(file, id3v2(4, 0x10, 1000) + flac(file));
}

void writeMpegBehindId3v2(const fs::path& file)
{
    // An MPEG-1 Layer III frame header, then nothing of it.
    writeBytes(file, id3v2(3, 0, 1000) + "\xff\xfb\x90\x64" + std::string(413, '\0'));
}

void writeStreamedAiff(const fs::path& file)
{
    writeBytes(file, aiff(false, headerShapeFrames, streamedSize));
}

void writeStreamedAifcOfZeroFrames(const fs::path& file)
{
    writeBytes(file, aiff(true, 0, streamedSize));
}

void writeAifcOfUnknownCompression(const fs::path& file)
{
    std::string bytes = aiff(true, headerShapeFrames, streamedSize);
    // The replacement has the same length, so the sizes still hold. The first "NONE" is the
    // compression type in COMM, ahead of the audio.
    bytes.replace(bytes.find("NONE"), 4, "QVN?");
    writeBytes(file, bytes);
}

void writeAiffWithSoundSizeLeftAtZero(const fs::path& file)
{
    writeBytes(file, aiff(false, headerShapeFrames, 0));
}

void writeAifcWithSoundSizeLeftAtZero(const fs::path& file)
{
    writeBytes(file, aiff(true, 0, 0));
}

void writeEmptyAiffWithAnnotationAfterSound(const fs::path& file)
{
    // Put together without aiff(), which adds the audio and the offset and block size fields; here
    // the ANNO chunk directly follows the SSND size.
    const std::string common = bigEndian(channels, 2) + bigEndian(0, 4) + bigEndian(16, 2) + extended48000();
    const std::string chunks = chunk(true, "COMM", common) + "SSND" + bigEndian(0, 4) + chunk(true, "ANNO", std::string("recorder", 9));
    writeBytes(file, "FORM" + bigEndian(4 + chunks.size(), 4) + "AIFF" + chunks);
}

void writeWavHeaderThenZeros(const fs::path& file, std::uint64_t zeroBytes)
{
    writeBytes(file, "RIFF" + littleEndian(streamedSize, 4) + "WAVE" + pcm16Format(false));
    fs::resize_file(file, fs::file_size(file) + zeroBytes);
}

void writeFlacHeaderThenZeros(const fs::path& file, std::uint64_t zeroBytes)
{
    // STREAMINFO is not marked last, so a reader goes on into the zeros, which read as block
    // headers of type 0 and length 0.
    writeBytes(file, flacStreamInfo(flac(file)));
    fs::resize_file(file, fs::file_size(file) + zeroBytes);
}

void writeWavOfEmptyChunks(const fs::path& file, std::uint64_t chunks)
{
    std::string junk;
    // The chunks are held in memory at 8 bytes each, and the whole has to stay within the 32-bit
    // RIFF size.
    junk.reserve(static_cast<std::size_t>(chunks * 8));
    for (std::uint64_t i = 0; i < chunks; ++i)
        junk += "JUNK" + littleEndian(0, 4);
    writeBytes(file, riff(false, pcm16Format(false) + junk + chunk(false, "data", pcm16(false))));
}

// Needs at least one block: STREAMINFO is not marked last, so the final padding block has to carry
// that flag.
void writeFlacOfEmptyBlocks(const fs::path& file, std::uint64_t blocks)
{
    const std::string encoded = flac(file);
    std::string padding;
    padding.reserve(static_cast<std::size_t>(blocks * 4));
    for (std::uint64_t i = 0; i < blocks; ++i)
        padding += flacBlock(i + 1 == blocks, 1, 0);
    writeBytes(file, flacStreamInfo(encoded) + padding + flacFrames(encoded));
}

void writeStreamedWav(const fs::path& file, std::uint64_t silentBytes)
{
    writeBytes(file, "RIFF" + littleEndian(streamedSize, 4) + "WAVE" + pcm16Format(false) + "data" + littleEndian(streamedSize, 4) + pcm16(false));
    // With no end given by the data size, every 4 added bytes read as one more silent frame.
    fs::resize_file(file, fs::file_size(file) + silentBytes);
}

void writeWavWithoutFormat(const fs::path& file)
{
    writeBytes(file, riff(false, chunk(false, "data", pcm16(false)) + pcm16Format(false)));
}

void writeFlacWithoutStreamInfo(const fs::path& file)
{
    // The one block is marked last, so the frames start at 4 + 4 + 4 = 12.
    writeBytes(file, "fLaC" + flacBlock(true, 1, 4) + std::string(4, '\0') + flacFrames(flac(file)));
}
