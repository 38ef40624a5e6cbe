#include "AudioInputFile.h"

#include "AudioInputFormats.h"
#include "CommandLineFiles.h"
#include "InputFileIdentities.h"

#include "dsp/NoiseShapingDesign.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>

namespace
{
// Whole up to a million megahertz, in exponent form past it (an AIFF rate is an 80-bit float: 1e+300 Hz).
std::string hertz(double rate)
{
    char text[32];
    if (rate >= 1e12)
        std::snprintf(text, sizeof text, "%g Hz", rate);
    else if (rate == std::floor(rate))
        std::snprintf(text, sizeof text, "%.0f Hz", rate);
    else
        std::snprintf(text, sizeof text, "%.3f Hz", rate);
    return text;
}

// Why a file of these channels and sample rate is not read; empty when it is. Asked of the header
// before libsndfile opens the file, and of what libsndfile read from it.
std::string shapeProblem(std::optional<std::uint32_t> channels, std::optional<double> sampleRate)
{
    if (channels && *channels == 0)
        return "it has 0 channels";
    if (channels && *channels > mostChannelsRead)
        return "it has " + std::to_string(*channels) + " channels, more than the " + std::to_string(mostChannelsRead)
               + " that can be read";
    if (sampleRate && *sampleRate == 0.0)
        return "its sample rate is 0 Hz";
    if (sampleRate && !(*sampleRate > 0.0 && std::isfinite(*sampleRate)))
        return "its sample rate is not valid";
    if (sampleRate && *sampleRate > QVNDither::highestSampleRate)
        return "its sample rate is " + hertz(*sampleRate) + ", above the " + hertz(QVNDither::highestSampleRate)
               + " the processor is built for";
    return {};
}

} // namespace

AudioInputFile::AudioInputFile(const std::string& path_) : path(path_)
{
    const auto refuse = [this](const std::string& reason) { return std::runtime_error("cannot read " + path + ": " + reason); };
    if (const std::string problem = inputFileProblem(path); !problem.empty())
        throw refuse(problem);
    descriptor.value = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor.value < 0)
        throw refuse(std::strerror(errno));
    noteInputFile(descriptor.value);

    facts = readAudioHeaderFacts(descriptor.value);
    if (!facts.container)
        throw refuse(std::string("not a ") + readableAudioFormats + " file");
    if (!facts.problem.empty())
        throw refuse(facts.problem);
    if (const std::string problem = shapeProblem(facts.channels, facts.sampleRate); !problem.empty())
        throw refuse(problem);

    view = std::make_unique<LibsndfileView>(descriptor.value, facts);
    file.reset(view->open(info));
    if (file == nullptr)
        throw refuse(std::string("libsndfile cannot read it as ") + (*facts.container == AudioContainer::aiff ? "an " : "a ")
                     + containerName(*facts.container) + " file: " + sf_strerror(nullptr));
    // Never write a RIFX file's samples byte-swapped, as libsndfile read one whose chunks it misparsed.
    if (*facts.container == AudioContainer::wav && (facts.form == "RIFX") != ((info.format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG))
        throw refuse(std::string("libsndfile reads its samples as ") + (facts.form == "RIFX" ? "little" : "big") + "-endian, though the file is "
                     + (facts.form == "RIFX" ? "big" : "little") + "-endian");
    if (const std::string problem = shapeProblem(static_cast<std::uint32_t>(std::max(info.channels, 0)), info.samplerate); !problem.empty())
        throw refuse(problem);
    // A header announcing frames that the file ends before is read as a file cut short: 0 of them, with a warning.
    if (info.frames <= 0 && !facts.announcedFramesBeyondFile.value_or(0))
        throw refuse("it holds no audio");
}

std::optional<std::uint64_t> AudioInputFile::knownFrames() const
{
    if (facts.container == AudioContainer::flac)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.frames);
}

std::size_t AudioInputFile::readFrames(float* interleaved, std::size_t count)
{
    if (facts.container != AudioContainer::flac)
    {
        const sf_count_t got = sf_readf_float(file.get(), interleaved, static_cast<sf_count_t>(count));
        if (got < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR)
            throw std::runtime_error("cannot read " + path + ": its samples cannot be read to the end: the file is damaged or cut short");
        framesRead += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
    // The FLAC decoder reports a frame it cannot decode (cut short or damaged) in the read that reaches
    // it, together with what it found after resyncing past it, out of place: that read's frames are
    // dropped, unless they complete the frames its STREAMINFO announces. Reads that end where the
    // stream's blocks end (or, for a stream of varying block sizes, at multiples of 64 frames, of which
    // every usual block size, 192, 576, 1152, 4096, 4608, ..., is one) leave the frames of the reads
    // before exactly those before the first bad frame, whatever counts the caller asks for; they are
    // kept, as the peers keep them, and reading ends there.
    const std::uint64_t alignment = facts.flacBlockSize.value_or(64);
    std::size_t done = 0;
    while (done < count && !undecodableFrom)
    {
        const std::uint64_t toBlockEnd = alignment - (framesRead + done) % alignment;
        const auto asked = static_cast<std::size_t>(std::min<std::uint64_t>(toBlockEnd, count - done));
        const sf_count_t got = sf_readf_float(file.get(), interleaved + done * static_cast<std::size_t>(info.channels), static_cast<sf_count_t>(asked));
        if (got < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR)
        {
            // Every frame it announces, and no more, came whole: what failed lies after the audio
            // (bytes that are no frame, such as a tag of another kind). A frame skipped would have
            // left the count short.
            if (got > 0 && facts.streamInfoFrames == framesRead + done + static_cast<std::uint64_t>(got))
                done += static_cast<std::size_t>(got);
            undecodableFrom = framesRead + done;
            break;
        }
        done += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < asked)
            break;
    }
    if (done == 0 && framesRead == 0 && !facts.streamInfoFrames)
        throw std::runtime_error("cannot read " + path
                                 + (undecodableFrom ? ": no frame of its audio can be decoded: the file is damaged or cut short" : ": it holds no audio"));
    framesRead += done;
    return done;
}

std::string AudioInputFile::warning() const
{
    if (!facts.emptySizeField.empty())
        return "warning: " + path + "'s " + facts.emptySizeField + " is 0: the " + std::to_string(framesRead)
               + " frames to the end of the file were read";
    // A FLAC file's frames end without an error where the file ends, whatever its STREAMINFO announced.
    const std::optional<std::uint64_t> streamInfoFrames = facts.streamInfoFrames;
    if (undecodableFrom && (!streamInfoFrames || framesRead < *streamInfoFrames))
        return "warning: " + path + " is cut short or damaged: its frames can be decoded only up to frame " + std::to_string(framesRead)
               + (streamInfoFrames ? " of the " + std::to_string(*streamInfoFrames) + " its header announces" : std::string());
    if (streamInfoFrames && framesRead > *streamInfoFrames)
        return "warning: " + path + "'s STREAMINFO announces " + std::to_string(*streamInfoFrames) + " frames: the "
               + std::to_string(framesRead) + " frames to the end of the file were read";
    const bool flacCutShort = streamInfoFrames && framesRead < *streamInfoFrames;
    const std::optional<std::uint64_t> announced = flacCutShort ? streamInfoFrames : facts.announcedFramesBeyondFile;
    if (!announced)
        return {};
    return "warning: " + path + " is cut short: " + std::to_string(framesRead) + " of the " + std::to_string(*announced)
           + " frames its header announces were read";
}
