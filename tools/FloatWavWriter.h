#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

// Writes a 32-bit float WAV file: WAVE_FORMAT_IEEE_FLOAT with the 18-byte fmt chunk (cbSize 0)
// and the fact chunk that non-PCM data requires, so sox, libsndfile and JUCE read it without a
// warning. The sizes in the header are filled in by finish().
class FloatWavWriter
{
public:
    // Creates or truncates the file; throws std::runtime_error naming it when it cannot.
    FloatWavWriter(const std::filesystem::path& path, unsigned channels, unsigned sampleRate);
    ~FloatWavWriter();

    FloatWavWriter(const FloatWavWriter&) = delete;
    FloatWavWriter& operator=(const FloatWavWriter&) = delete;

    // Frames of interleaved samples, channels values each. Throws std::runtime_error on a
    // write error or when the data would outgrow the 32-bit sizes of the header.
    void writeFrames(const float* interleaved, std::size_t frames);
    // Completes the header and closes the file; throws std::runtime_error on failure.
    void finish();

private:
    struct Closer
    {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    [[noreturn]] void fail() const;

    std::filesystem::path path;
    std::unique_ptr<std::FILE, Closer> file;
    unsigned channels;
    std::uint64_t framesWritten = 0;
};
