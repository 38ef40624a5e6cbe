// qvn_plugin_host's process streams a file through the plug-in piece by piece; what it writes and
// prints is what the whole file run through the plug-in at once in this process gives: the same
// samples, bit for bit, for block sizes that divide its pieces, straddle them and exceed them, with a
// mono file on both inputs, a channel past the plug-in's passed through, and a FLAC file that announces
// no length (read to its end, the WAV header's sizes written at the end).
#include "ChannelRouting.h"
#include "FloatWavWriter.h"
#include "ProcessSummary.h"
#include "QvnHeadlessHost.h"
#include "ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace juce;
namespace fs = std::filesystem;

namespace
{
constexpr int sampleRate = 48000;
// Over two of the largest blocks (65536 frames), and ending in silence that starts inside a piece.
constexpr int fileFrames = 150000;
constexpr int soundFrames = 141000;

struct StreamRun
{
    const char* name;
    const char* bundle;
    int fileChannels;
    int blockSize;
    bool flacWithoutLength = false;
};

void PrintTo(const StreamRun& run, std::ostream* stream)
{
    *stream << run.name;
}

const StreamRun streamRuns[] {
    { "Vst3StereoBlock1", QVN_VST3_BUNDLE, 2, 1 },
    { "Vst3StereoBlock100", QVN_VST3_BUNDLE, 2, 100 },
    { "Vst3StereoBlock512", QVN_VST3_BUNDLE, 2, 512 },
    { "Vst3StereoBlock4096", QVN_VST3_BUNDLE, 2, 4096 },
    { "Vst3StereoBlock5000", QVN_VST3_BUNDLE, 2, 5000 },
    { "Vst3StereoBlock65536", QVN_VST3_BUNDLE, 2, 65536 },
    { "Vst3MonoBlock5000", QVN_VST3_BUNDLE, 1, 5000 },
    { "Vst3ThreeChannelsBlock700", QVN_VST3_BUNDLE, 3, 700 },
    { "Lv2StereoBlock512", QVN_LV2_BUNDLE, 2, 512 },
    { "Lv2ThreeChannelsBlock5000", QVN_LV2_BUNDLE, 3, 5000 },
    { "Vst3FlacWithoutLengthBlock512", QVN_VST3_BUNDLE, 2, 512, true },
    { "Lv2FlacWithoutLengthBlock5000", QVN_LV2_BUNDLE, 2, 5000, true },
};

// Each channel a sine of its own, then exact silence.
AudioBuffer<float> testSignal(int channels)
{
    AudioBuffer<float> audio(channels, fileFrames);
    audio.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < soundFrames; ++i)
            audio.setSample(c, i, 0.3f * std::sin(0.0123f * static_cast<float>((c + 1) * i)));
    return audio;
}

std::vector<float> interleavedSamples(const AudioBuffer<float>& audio)
{
    std::vector<float> interleaved(static_cast<std::size_t>(audio.getNumChannels() * audio.getNumSamples()));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            interleaved[static_cast<std::size_t>(i * audio.getNumChannels() + c)] = audio.getSample(c, i);
    return interleaved;
}

void writeWav(const fs::path& file, const AudioBuffer<float>& audio)
{
    const auto interleaved = interleavedSamples(audio);
    FloatWavWriter writer(file, static_cast<unsigned>(audio.getNumChannels()), sampleRate, static_cast<std::uint64_t>(audio.getNumSamples()));
    writer.writeFrames(interleaved.data(), static_cast<std::size_t>(audio.getNumSamples()));
    writer.finish();
}

// A 24-bit FLAC file as a writer to a pipe leaves it, unable to go back to its STREAMINFO: no total
// samples, frame sizes or MD5 signature. Returns the samples libsndfile reads from it.
AudioBuffer<float> writeFlacWithoutLength(const fs::path& file, const AudioBuffer<float>& audio)
{
    SF_INFO info {};
    info.channels = audio.getNumChannels();
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    SNDFILE* written = sf_open(file.c_str(), SFM_WRITE, &info);
    const auto interleaved = interleavedSamples(audio);
    sf_writef_float(written, interleaved.data(), audio.getNumSamples());
    sf_close(written);

    AudioBuffer<float> held(audio.getNumChannels(), audio.getNumSamples());
    info = {};
    SNDFILE* read = sf_open(file.c_str(), SFM_READ, &info);
    std::vector<float> samples(interleaved.size());
    sf_readf_float(read, samples.data(), audio.getNumSamples());
    sf_close(read);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            held.setSample(c, i, samples[static_cast<std::size_t>(i * audio.getNumChannels() + c)]);

    // STREAMINFO follows "fLaC" and its block header: frame sizes at 4, total samples in the low 4 bits
    // of 13 and at 14, the MD5 signature at 18.
    std::string bytes = fileBytes(file);
    constexpr std::size_t streamInfo = 8;
    bytes.replace(streamInfo + 4, 6, std::string(6, '\0'));
    bytes[streamInfo + 13] = static_cast<char>(bytes[streamInfo + 13] & 0xf0);
    bytes.replace(streamInfo + 14, 4, std::string(4, '\0'));
    bytes.replace(streamInfo + 18, 16, std::string(16, '\0'));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return held;
}

AudioBuffer<float> readWav(const fs::path& file)
{
    WavAudioFormat wav;
    std::unique_ptr<AudioFormatReader> reader(wav.createReaderFor(File(file.string()).createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

struct WholeFileRun
{
    AudioBuffer<float> written;
    std::string printed;
};

// The whole file through the plug-in in one buffer, routed as the host routes it.
WholeFileRun runWholeFile(const StreamRun& run, const AudioBuffer<float>& file)
{
    QvnHeadlessHost host { File(run.bundle) };
    EXPECT_TRUE(host.setParameterByText("Bit Depth", "8 Bit"));
    const ChannelRouting routing(file.getNumChannels(), host.numChannels());
    AudioBuffer<float> pluginInput(host.numChannels(), fileFrames);
    for (int c = 0; c < host.numChannels(); ++c)
        pluginInput.copyFrom(c, 0, file, file.getNumChannels() == 1 ? 0 : c, 0, fileFrames);
    AudioBuffer<float> processed(pluginInput);
    host.prepare(sampleRate, run.blockSize);
    host.process(processed, run.blockSize, false);

    WholeFileRun result { AudioBuffer<float>(routing.outputChannels(), fileFrames), {} };
    for (int c = 0; c < routing.outputChannels(); ++c)
        result.written.copyFrom(c, 0, c < host.numChannels() ? processed : file, c, 0, fileFrames);
    ProcessSummary summary;
    summary.add(pluginInput, processed, fileFrames);
    result.printed = (routing.description() + ": " + summary.text(sampleRate) + "\n").toStdString();
    return result;
}

class HostedFileStream : public testing::TestWithParam<StreamRun>
{
protected:
    HostedFileStream()
    {
        std::string pattern = (fs::temp_directory_path() / "qvn-stream-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        folder = pattern;
    }
    ~HostedFileStream() override { fs::remove_all(folder); }

    ScopedJuceInitialiser_GUI messageThread;
    fs::path folder;
};

TEST_P(HostedFileStream, WritesAndPrintsWhatTheWholeFileGives)
{
    auto file = testSignal(GetParam().fileChannels);
    const std::string input = GetParam().flacWithoutLength ? "in.flac" : "in.wav";
    if (GetParam().flacWithoutLength)
        file = writeFlacWithoutLength(folder / input, file);
    else
        writeWav(folder / input, file);
    const ToolResult result = runTool(QVN_PLUGIN_HOST, { GetParam().bundle, "process", input, "out.wav", "--block",
                                                         std::to_string(GetParam().blockSize), "--set", "Bit Depth=8 Bit" },
                                      folder);
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    const WholeFileRun expected = runWholeFile(GetParam(), file);
    EXPECT_EQ(result.out, expected.printed);
    const auto written = readWav(folder / "out.wav");
    ASSERT_EQ(written.getNumChannels(), expected.written.getNumChannels());
    ASSERT_EQ(written.getNumSamples(), fileFrames);
    for (int c = 0; c < written.getNumChannels(); ++c)
        for (int i = 0; i < fileFrames; ++i)
            ASSERT_EQ(written.getSample(c, i), expected.written.getSample(c, i)) << "channel " << c << ", frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, HostedFileStream, testing::ValuesIn(streamRuns),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
