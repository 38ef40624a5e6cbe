/*
 * Judges a finished tool run against its table row and reads WAV files back as float samples. The
 * status and message checks come first and let the test go on after a failure; then the folder is
 * searched for leftovers, and last the output is either required to be absent or decoded and
 * measured. A file that can't be opened or decoded comes back as nullopt, so callers must test the
 * result before using it.
 */
#include "ToolCase.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>

std::optional<juce::AudioBuffer<float>> readBack(const std::filesystem::path& file)
{
    std::unique_ptr<juce::InputStream> stream = juce::File(file.string()).createInputStream();
    if (stream == nullptr)
        return std::nullopt;
    juce::WavAudioFormat wav;
    // The reader takes over the stream, and the true has JUCE delete it when no reader can be
    // made, so release() leaks nothing.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
        return std::nullopt;
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    if (!reader->read(&audio, 0, audio.getNumSamples(), 0, true, true))
        return std::nullopt;
    return audio;
}

void expectNoHiddenEntries(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left behind: " << entry.path();
}

void expectToolCase(const ToolCase& row, const ToolResult& result, const ToolTestFiles& files)
{
    // Adds both streams to each failure reported below.
    SCOPED_TRACE("stdout: " + result.out + "\nstderr: " + result.err);
    EXPECT_EQ(result.exitStatus, row.exitStatus);
    EXPECT_NE(result.out.find(row.stdoutFragment), std::string::npos) << "stdout lacks: " << row.stdoutFragment;
    EXPECT_NE(result.err.find(row.stderrFragment), std::string::npos) << "stderr lacks: " << row.stderrFragment;
    if (result.exitStatus == 1)
    {
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
    }

    // A failed or finished run leaves no temporary file beside its output.
    for (const auto& entry : std::filesystem::directory_iterator(files.folder()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".out")) << "left behind: " << entry.path();

    const auto output = files / "out.wav";
    if (row.outputChannels == 0)
    {
        EXPECT_FALSE(std::filesystem::exists(output));
        return;
    }
    const auto written = readBack(output);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->getNumChannels(), row.outputChannels);
    // The rows share one length: 0.10 s at 48000 Hz, 0.0125 s at 384000 Hz, or the 4800 frames
    // left of 9600 in a file cut short.
    EXPECT_EQ(written->getNumSamples(), 4800);
}
