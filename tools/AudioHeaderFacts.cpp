#include "AudioHeaderFacts.h"

#include "ByteOrder.h"
#include "HeaderBytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>

namespace
{
// Writers leave a few dozen chunks before the audio; a million keeps a walk over them to
// milliseconds (8 MiB of chunk headers) and refuses a file of nothing but empty chunks.
constexpr std::uint64_t mostHeaderEntries = std::uint64_t { 1 } << 20;
// A describing chunk is kept whole; a format needs tens of bytes.
constexpr std::uint64_t mostDescribingBytes = std::uint64_t { 1 } << 16;
constexpr std::uint64_t streamedSize = 0xffffffff;

std::string_view tag(const std::uint8_t* bytes)
{
    return { reinterpret_cast<const char*>(bytes), 4 };
}

// A chunk id is four printable ASCII characters; anything else (the zeros after a recording that
// died, a misplaced offset) is no chunk, and the walk stops there as libsndfile's does.
bool isChunkId(const std::uint8_t* bytes)
{
    return std::all_of(bytes, bytes + 4, [](std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7e; });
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

const char* const cutShort = "its header is cut short";

std::string noEntryAt(const char* entry, std::uint64_t offset)
{
    return std::string("its header is damaged: no ") + entry + " begins at byte " + std::to_string(offset);
}

std::string tooManyEntries(const char* entries)
{
    return "its header holds more than " + std::to_string(mostHeaderEntries) + " " + entries + " before its audio";
}

std::string damagedLength(const char* entry, std::uint64_t length)
{
    return std::string("its header is damaged: its ") + entry + " is " + std::to_string(length) + " bytes long";
}

// Reads a describing chunk's body and keeps it in place of an earlier one of the same id; false
// when the file ends before it does.
bool keep(HeaderBytes& file, std::string_view id, std::uint64_t offset, std::uint64_t length, AudioHeaderFacts& facts)
{
    DescribingChunk chunk { std::string(id), std::string(static_cast<std::size_t>(length), '\0') };
    if (!file.read(offset, { reinterpret_cast<std::uint8_t*>(chunk.body.data()), chunk.body.size() }))
        return false;
    const auto same = std::find_if(facts.describingChunks.begin(), facts.describingChunks.end(),
                                   [&](const DescribingChunk& kept) { return kept.id == id; });
    if (same != facts.describingChunks.end())
        *same = std::move(chunk);
    else
        facts.describingChunks.push_back(std::move(chunk));
    return true;
}

const std::uint8_t* keptBody(const AudioHeaderFacts& facts, std::string_view id)
{
    for (const DescribingChunk& chunk : facts.describingChunks)
        if (chunk.id == id)
            return reinterpret_cast<const std::uint8_t*>(chunk.body.data());
    return nullptr;
}

// True where the bytes from offset are chunks that end with the file: what follows a "data" or
// "SSND" chunk whose size of 0 is true. Audio after a size left at 0 does not walk as chunks to the very end.
template <typename Number>
bool chunksToTheEnd(HeaderBytes& file, std::uint64_t offset, const Number& number)
{
    for (std::uint64_t entries = 0; entries < mostHeaderEntries && offset < file.size(); ++entries)
    {
        std::array<std::uint8_t, 8> chunk {};
        if (!file.read(offset, chunk) || !isChunkId(chunk.data()))
            return false;
        const std::uint64_t size = number(chunk.data() + 4, 4);
        offset += 8 + size;
        // The last chunk's pad byte may be missing.
        if (offset < file.size())
            offset += size & 1;
    }
    return offset == file.size();
}

// RIFF, RIFX (big-endian) and RF64 (sizes past 4 GiB in its ds64 chunk): every chunk up to "data",
// keeping "fmt " and "fact".
void walkWav(HeaderBytes& file, std::uint64_t start, AudioHeaderFacts& facts)
{
    const bool isBigEndian = facts.form == "RIFX";
    const auto number = [isBigEndian](const std::uint8_t* bytes, std::size_t count) {
        return isBigEndian ? bigEndian(bytes, count) : littleEndian(bytes, count);
    };
    std::optional<std::uint64_t> largeDataSize;
    std::uint64_t blockAlign = 0;
    // Each chunk: a four-letter id, a 32-bit size, the body padded to an even length.
    for (std::uint64_t offset = start + 12, entries = 0;; ++entries)
    {
        if (entries > mostHeaderEntries)
        {
            facts.problem = tooManyEntries("chunks");
            return;
        }
        std::array<std::uint8_t, 8> chunk {};
        if (!file.read(offset, chunk))
            break;
        if (!isChunkId(chunk.data()))
        {
            facts.problem = noEntryAt("chunk", offset);
            return;
        }
        const std::string_view id = tag(chunk.data());
        const std::uint64_t size = number(chunk.data() + 4, 4);
        const std::uint64_t body = offset + 8;
        if (id == "ds64")
        {
            // After the RIFF size: the data size.
            std::array<std::uint8_t, 16> sizes {};
            if (!file.read(body, sizes))
                break;
            largeDataSize = number(sizes.data() + 8, 8);
        }
        else if (id == "fmt ")
        {
            if (size < 16 || size > mostDescribingBytes)
            {
                facts.problem = damagedLength("'fmt ' chunk", size);
                return;
            }
            if (!keep(file, id, body, size, facts))
                break;
            const std::uint8_t* format = keptBody(facts, id);
            facts.channels = static_cast<std::uint32_t>(number(format + 2, 2));
            facts.sampleRate = static_cast<double>(number(format + 4, 4));
            blockAlign = number(format + 12, 2);
        }
        else if (id == "fact" && size <= mostDescribingBytes)
        {
            if (!keep(file, id, body, size, facts))
                break;
        }
        else if (id == "data")
        {
            if (!facts.channels)
            {
                facts.problem = "its header has no 'fmt ' chunk before its audio";
                return;
            }
            const std::uint64_t held = file.heldFrom(body);
            const bool sizeInDs64 = size == streamedSize && largeDataSize.has_value();
            const std::uint64_t announced = sizeInDs64 ? *largeDataSize : size;
            facts.audioOffset = body;
            if (size == streamedSize && !sizeInDs64)
                facts.audioBytes = held;
            else if (announced == 0 && held > 0 && !chunksToTheEnd(file, body, number))
            {
                facts.audioBytes = held;
                facts.emptySizeField = sizeInDs64 ? "ds64 chunk's data size" : "data chunk size";
            }
            else
            {
                facts.audioBytes = std::min(announced, held);
                if (announced > held && blockAlign > 0)
                    facts.announcedFramesBeyondFile = announced / blockAlign;
            }
            return;
        }
        offset = body + size + (size & 1);
    }
    facts.problem = cutShort;
}

// AIFF and AIFF-C: the COMM chunk (channels, frames, sample rate) and where the SSND chunk's samples
// are, keeping "FVER" and "COMM".
void walkAiff(HeaderBytes& file, std::uint64_t start, AudioHeaderFacts& facts)
{
    std::optional<std::uint64_t> frames;
    bool soundSeen = false;
    for (std::uint64_t offset = start + 12, entries = 0;; ++entries)
    {
        if (entries > mostHeaderEntries)
        {
            facts.problem = tooManyEntries("chunks");
            return;
        }
        std::array<std::uint8_t, 8> chunk {};
        if (!file.read(offset, chunk))
            break;
        if (!isChunkId(chunk.data()))
        {
            facts.problem = noEntryAt("chunk", offset);
            return;
        }
        const std::string_view id = tag(chunk.data());
        const std::uint64_t size = bigEndian(chunk.data() + 4, 4);
        const std::uint64_t body = offset + 8;
        if (id == "COMM")
        {
            if (size < 18 || size > mostDescribingBytes)
            {
                facts.problem = damagedLength("'COMM' chunk", size);
                return;
            }
            if (!keep(file, id, body, size, facts))
                break;
            const std::uint8_t* common = keptBody(facts, id);
            facts.channels = static_cast<std::uint32_t>(bigEndian(common, 2));
            frames = bigEndian(common + 2, 4);
            facts.sampleRate = extendedFloat(common + 8);
            if (soundSeen)
                return;
        }
        else if (id == "FVER" && size <= mostDescribingBytes)
        {
            if (!keep(file, id, body, size, facts))
                break;
        }
        else if (id == "SSND")
        {
            // A size of 0 followed by more than whole chunks to the end of the file was left unwritten by a
            // writer that stopped, as a WAV's data size: the samples run to the end of the file.
            const bool sizeLeftAtZero = size == 0 && file.heldFrom(body) > 0 && !chunksToTheEnd(file, body, bigEndian);
            // Before the samples: their offset into the chunk's body after these 8 bytes, and a block size.
            std::array<std::uint8_t, 8> place {};
            if (!file.read(body, place))
                break;
            const std::uint64_t skipped = 8 + bigEndian(place.data(), 4);
            facts.audioOffset = body + skipped;
            // A streamed size (0xFFFFFFFF) is a writer's "to the end of the file", as in a WAV file.
            const bool streamed = size == streamedSize;
            const bool toTheEnd = streamed || sizeLeftAtZero;
            const std::uint64_t announced = toTheEnd || size < skipped ? 0 : size - skipped;
            facts.audioBytes = toTheEnd ? file.heldFrom(facts.audioOffset) : std::min(announced, file.heldFrom(facts.audioOffset));
            if (sizeLeftAtZero)
                facts.emptySizeField = "SSND chunk size";
            // Where the samples run past the end, a COMM chunk still to come is past it too.
            if (toTheEnd || size > file.heldFrom(body))
            {
                if (!frames)
                    break;
                if (!toTheEnd)
                    facts.announcedFramesBeyondFile = frames;
                return;
            }
            soundSeen = true;
            if (frames)
                return;
        }
        offset = body + size + (size & 1);
    }
    facts.problem = cutShort;
}

// The bytes of the tags that tag editors append after a FLAC file's frames: an APEv2 tag, then an
// ID3v1 tag, either or both. The decoder would take them for a damaged frame; its peers skip them.
std::uint64_t trailingTagBytes(HeaderBytes& file, std::uint64_t audioOffset)
{
    std::uint64_t end = file.size();
    // ID3v1: "TAG" and 125 bytes of fields, the file's last 128 bytes.
    constexpr std::uint64_t id3v1Bytes = 128;
    std::array<std::uint8_t, 3> id3v1 {};
    if (end - audioOffset >= id3v1Bytes && file.read(end - id3v1Bytes, id3v1) && std::string_view(reinterpret_cast<const char*>(id3v1.data()), 3) == "TAG")
        end -= id3v1Bytes;
    // APEv2: a 32-byte footer ("APETAGEX", version, the tag's size with the footer, items, flags),
    // after the items and, where flag bit 31 says so, a 32-byte header before them.
    constexpr std::uint64_t apeFooterBytes = 32;
    std::array<std::uint8_t, apeFooterBytes> footer {};
    if (end - audioOffset >= apeFooterBytes && file.read(end - apeFooterBytes, footer)
        && std::string_view(reinterpret_cast<const char*>(footer.data()), 8) == "APETAGEX")
    {
        const std::uint64_t tagBytes = littleEndian(footer.data() + 12, 4) + ((littleEndian(footer.data() + 20, 4) & 0x80000000u) != 0 ? 32 : 0);
        if (tagBytes >= apeFooterBytes && tagBytes <= end - audioOffset)
            end -= tagBytes;
    }
    return file.size() - end;
}

// FLAC: the metadata blocks after "fLaC", keeping STREAMINFO (the first of them).
void walkFlac(HeaderBytes& file, std::uint64_t start, AudioHeaderFacts& facts)
{
    constexpr std::uint64_t streamInfoLength = 34;
    for (std::uint64_t offset = start + 4, entries = 0;; ++entries)
    {
        if (entries == mostHeaderEntries)
        {
            facts.problem = tooManyEntries("metadata blocks");
            return;
        }
        std::array<std::uint8_t, 4> block {};
        if (!file.read(offset, block))
            break;
        const bool last = (block[0] & 0x80) != 0;
        const int type = block[0] & 0x7f;
        const std::uint64_t length = bigEndian(block.data() + 1, 3);
        const std::uint64_t body = offset + 4;
        // Type 127 is invalid, and a stream has one STREAMINFO: zeros after a header read as a second.
        if (type == 127 || (type == 0 && facts.channels))
        {
            facts.problem = noEntryAt("metadata block", offset);
            return;
        }
        if (type == 0)
        {
            if (length != streamInfoLength)
            {
                facts.problem = damagedLength("STREAMINFO block", length);
                return;
            }
            if (!keep(file, "STREAMINFO", body, length, facts))
                break;
            // After the minimum and maximum block and frame sizes: 20 bits of sample rate, 3 of
            // channels - 1, 5 of bits per sample - 1 and 36 of total samples.
            const std::uint8_t* streamInfo = keptBody(facts, "STREAMINFO");
            facts.sampleRate = static_cast<double>(bigEndian(streamInfo + 10, 3) >> 4);
            facts.channels = static_cast<std::uint32_t>((streamInfo[12] >> 1 & 0x7) + 1);
            if (const std::uint64_t total = bigEndian(streamInfo + 13, 5) & 0xfffffffff; total > 0)
                facts.streamInfoFrames = total;
            // The minimum and maximum block sizes lead the block; FLAC's smallest is 16.
            if (const std::uint64_t blockSize = bigEndian(streamInfo, 2); blockSize >= 16 && blockSize == bigEndian(streamInfo + 2, 2))
                facts.flacBlockSize = static_cast<std::uint32_t>(blockSize);
        }
        if (length > file.heldFrom(body))
            break;
        if (last)
        {
            if (!facts.channels)
                facts.problem = "its header has no STREAMINFO block";
            facts.audioOffset = body + length;
            facts.audioBytes = file.heldFrom(facts.audioOffset) - trailingTagBytes(file, facts.audioOffset);
            return;
        }
        offset = body + length;
    }
    facts.problem = cutShort;
}

// Where the container begins: at byte 0, or after the ID3v2 tags that tag editors put before a FLAC,
// WAV or AIFF file (libsndfile and ffmpeg skip them).
std::uint64_t containerStart(HeaderBytes& file)
{
    std::uint64_t offset = 0;
    for (std::uint64_t tags = 0; tags < mostHeaderEntries; ++tags)
    {
        // "ID3", a version, flags, and the tag's size after this header as four 7-bit bytes; a
        // footer of 10 more bytes where flag bit 4 says so.
        std::array<std::uint8_t, 10> id3 {};
        if (!file.read(offset, id3) || tag(id3.data()).substr(0, 3) != "ID3"
            || std::any_of(id3.begin() + 6, id3.end(), [](std::uint8_t byte) { return byte >= 0x80; }))
            return offset;
        const std::uint64_t size = std::uint64_t { id3[6] } << 21 | std::uint64_t { id3[7] } << 14 | std::uint64_t { id3[8] } << 7 | id3[9];
        offset += 10 + size + ((id3[5] & 0x10) != 0 ? 10 : 0);
    }
    return offset;
}
} // namespace

AudioHeaderFacts readAudioHeaderFacts(int descriptor)
{
    HeaderBytes file(descriptor);
    AudioHeaderFacts facts;
    const std::uint64_t start = containerStart(file);
    std::array<std::uint8_t, 12> riff {};
    if (file.read(start, std::span(riff).first<4>()) && tag(riff.data()) == "fLaC")
    {
        facts.container = AudioContainer::flac;
        facts.form = "fLaC";
        walkFlac(file, start, facts);
        return facts;
    }
    if (!file.read(start, riff))
        return facts;
    const std::string_view outer = tag(riff.data());
    const std::string_view form = tag(riff.data() + 8);
    if ((outer == "RIFF" || outer == "RIFX" || outer == "RF64") && form == "WAVE")
    {
        facts.container = AudioContainer::wav;
        facts.form = outer;
        walkWav(file, start, facts);
    }
    else if (outer == "FORM" && (form == "AIFF" || form == "AIFC"))
    {
        facts.container = AudioContainer::aiff;
        facts.form = form;
        walkAiff(file, start, facts);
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
