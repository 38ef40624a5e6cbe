/*
 * Writes interleaved floats as a WAV file, either through a replacement for the target or straight
 * into a stream; whether file holds a value decides which. The constructor checks the sizes, opens
 * the output and writes a header. writeFrames encodes samples and hands them to writeAll, which
 * appends to the replacement or collects stream bytes. finish comes last: it corrects the header
 * and commits, or sends the remaining bytes and closes the stream.
 */
#include "FloatWavWriter.h"

#include "ByteOrder.h"
#include "InputFileIdentities.h"
#include "PlainWriteDestination.h"
#include "StopSignals.h"
#include "base/FileSystemCalls.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

namespace
{
constexpr std::uint16_t waveFormatIeeeFloat = 3;
constexpr std::uint32_t bytesPerSample = 4;
// "RIFF" size "WAVE", fmt chunk (8 + 18), fact chunk (8 + 4), data chunk header (8).
constexpr std::uint32_t headerBytes = 12 + 26 + 12 + 8;
// The limit is 4294967295 - 58 = 4294967237 bytes, so that the RIFF size, which counts the header
// less its first 8 bytes plus the data, also fits in 32 bits.
constexpr std::uint64_t maxDataBytes = std::numeric_limits<std::uint32_t>::max() - headerBytes;

// The header of a file of the given frames; of frames not known yet, the streamed sizes, which
// readers of a pipe take as "to its end".
std::string headerFor(unsigned channels, unsigned sampleRate, std::optional<std::uint64_t> frames)
{
    constexpr std::uint32_t streamed = 0xffffffff;
    // The casts lose nothing for counts within maxDataBytes, which the callers check first. 1000
    // stereo frames make 8000 data bytes and a RIFF size of 58 - 8 + 8000 = 8050.
    const std::uint32_t dataBytes = frames ? static_cast<std::uint32_t>(*frames * channels * bytesPerSample) : streamed;
    const auto u16 = [](std::uint64_t value) { return littleEndianBytes(value, 2); };
    const auto u32 = [](std::uint64_t value) { return littleEndianBytes(value, 4); };
    std::string header = "RIFF" + u32(frames ? headerBytes - 8 + dataBytes : streamed) + "WAVE";
    // The fmt chunk ends with a cbSize of 0: no extension.
    header += "fmt " + u32(18) + u16(waveFormatIeeeFloat) + u16(channels) + u32(sampleRate) + u32(sampleRate * channels * bytesPerSample)
              + u16(channels * bytesPerSample) + u16(8 * bytesPerSample) + u16(0);
    header += "fact" + u32(4) + u32(frames ? static_cast<std::uint32_t>(*frames) : streamed); // frames per channel
    header += "data" + u32(dataBytes);
    return header;
}

std::runtime_error cannotWrite(const std::filesystem::path& path, const std::string& problem)
{
    return std::runtime_error("cannot write " + path.string() + ": " + problem);
}
} // namespace

FloatWavWriter::FloatWavWriter(const std::filesystem::path& path_, unsigned channels_, unsigned sampleRate_,
                               std::optional<std::uint64_t> frames)
    : path(path_), channels(channels_), sampleRate(sampleRate_), announcedFrames(frames)
{
    // The block align (bytes per frame) is a 16-bit field, the byte rate a 32-bit one.
    const std::uint64_t byteRate = std::uint64_t { sampleRate } * channels * bytesPerSample;
    // At most 16383 channels pass, since 16384 * 4 no longer fits in 16 bits. The byte rate is
    // computed in 64 bits here because headerFor multiplies in 32.
    if (channels == 0 || channels > std::numeric_limits<std::uint16_t>::max() / bytesPerSample || byteRate > std::numeric_limits<std::uint32_t>::max())
        throw cannotWrite(path, std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz do not fit a WAV file");
    if (frames && *frames * channels * bytesPerSample > maxDataBytes)
        throw cannotWrite(path, "the audio is too long for a WAV file");

    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    // ENOENT, which a link to a missing target gives too, goes on to the replacement below; other
    // errors end here.
    if (!exists && errno != ENOENT)
        fail(errno);
    if (exists && S_ISDIR(existing.st_mode))
        throw cannotWrite(path, "it is a folder");
    if (exists && S_ISBLK(existing.st_mode))
        throw cannotWrite(path, "it is a block device; name a file, a pipe or a character device");

    if (exists && !S_ISREG(existing.st_mode))
        openStream(S_ISFIFO(existing.st_mode));
    else
    {
        // The lookup does not follow a final link, because it must judge the very entry in the
        // resolved folder that would be replaced. It comes before the replacement is set up, so a
        // refusal leaves nothing to undo.
        const WriteDestination destination = plainWriteDestinationOf(path);
        struct stat replaced {};
        if (destination.kind == WriteDestination::Kind::file
            && ::fstatat(destination.folder.value, destination.name.c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && isInputFile(replaced))
            throw cannotWrite(path, "it is the input file; name another output file");
        file.emplace(destination, AtomicFileWriter::TemporaryNaming::hiddenStem);
        if (file->error() != 0)
            fail(file->error());
    }
    const std::string header = headerFor(channels, sampleRate, frames);
    // The header has the same length whatever the count, so finish can overwrite it in place at
    // offset 0.
    writeAll(header.data(), header.size());
}

void FloatWavWriter::writeFrames(const float* interleaved, std::size_t frames)
{
    static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == bytesPerSample);
    // Both limits are checked before a byte of this call goes out, and count the frames of earlier
    // calls too.
    if ((framesWritten + frames) * channels * bytesPerSample > maxDataBytes)
        throw cannotWrite(path, "the audio is too long for a WAV file");
    if (!file && announcedFrames && framesWritten + frames > *announcedFrames)
        throw cannotWrite(path, "more frames than the " + std::to_string(*announcedFrames) + " its header announced");
    const std::size_t values = frames * channels;
    std::array<std::uint8_t, 64 * 1024> bytes;
    for (std::size_t done = 0; done < values;)
    {
        // A batch holds up to 16384 samples and may end inside a frame, which does no harm because
        // the bytes simply follow on.
        const std::size_t count = std::min(values - done, bytes.size() / bytesPerSample);
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t bits;
            // Copying the bits avoids reading a float through an integer pointer; putLittleEndian
            // then gives the file's byte order on any host.
            std::memcpy(&bits, interleaved + done + i, bytesPerSample);
            putLittleEndian(bits, bytesPerSample, bytes.data() + i * bytesPerSample);
        }
        writeAll(bytes.data(), count * bytesPerSample);
        done += count;
    }
    framesWritten += frames;
}

void FloatWavWriter::finish()
{
    if (file)
    {
        // An absent count compares unequal to any number, so a header with streamed sizes is
        // replaced too. This must come before the commit.
        if (announcedFrames != framesWritten)
        {
            const std::string header = headerFor(channels, sampleRate, framesWritten);
            if (!file->overwrite(0, header.data(), header.size()))
                fail(file->error());
        }
        if (!file->commit([] { return stopSignal() == 0; }))
        {
            // Both tests are needed: a stop signal may arrive while the commit fails for another
            // reason, which is then reported as that failure.
            if (stopSignal() != 0 && file->error() == ECANCELED)
                throw StopRequested {};
            fail(file->error());
        }
        return;
    }
    // A header already sent cannot be corrected, so a shortfall is an error, raised before the
    // held bytes are sent.
    if (announcedFrames && *announcedFrames != framesWritten)
        throw cannotWrite(path, std::to_string(framesWritten) + " frames written where its header announced " + std::to_string(*announcedFrames));
    // Less than 64 KiB may still be held, for a short file the header included. The close is
    // checked because a system may report a write error only then.
    sendStreamBytes();
    if (!stream.closeChecked())
        fail(errno);
}

void FloatWavWriter::writeAll(const void* bytes, std::size_t count)
{
    if (file)
    {
        if (!file->append(bytes, count))
            fail(file->error());
        return;
    }
    constexpr std::size_t streamWriteBytes = 64 * 1024;
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    streamBytes.insert(streamBytes.end(), first, first + count);
    if (streamBytes.size() >= streamWriteBytes)
        sendStreamBytes();
}

void FloatWavWriter::sendStreamBytes()
{
    // Partial writes advance next through the buffer, which stays unchanged until the loop has
    // sent it all.
    const std::uint8_t* next = streamBytes.data();
    for (std::size_t count = streamBytes.size(); count > 0;)
    {
        const ssize_t written = FileSystemCalls::current().write(stream.value, next, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno == EAGAIN)
        {
            awaitRoom();
            continue;
        }
        // A write of 0 bytes sets no errno and would repeat for ever, so it is reported as a full
        // device.
        if (written <= 0)
            fail(written == 0 ? ENOSPC : errno);
        next += written;
        count -= static_cast<std::size_t>(written);
    }
    streamBytes.clear();
}

void FloatWavWriter::openStream(bool fifo)
{
    // Our own open file description, so that making it non-blocking changes no one else's: a pipe
    // whose reader stalls, or a FIFO no reader has opened yet, is waited on with an ear for a stop.
    for (;;)
    {
        stream.value = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (stream.value >= 0)
            return;
        // ENXIO is what a non-blocking open for writing gives on a FIFO without a reader; only
        // that case is tried again.
        if (!fifo || errno != ENXIO)
            fail(errno);
        // The poll after this has no descriptors and merely sleeps 50 ms between attempts.
        throwIfStopped();
        ::poll(nullptr, 0, stopCheckMilliseconds);
    }
}

void FloatWavWriter::awaitRoom()
{
    throwIfStopped();
    pollfd output { stream.value, POLLOUT, 0 };
    // A timeout or an interruption simply returns: the caller tries the write again and comes back
    // here while the output is still full, so the stop flag is looked at about every 50 ms.
    if (::poll(&output, 1, stopCheckMilliseconds) < 0 && errno != EINTR)
        fail(errno);
}

void FloatWavWriter::fail(int error) const
{
    throw cannotWrite(path, std::strerror(error));
}
