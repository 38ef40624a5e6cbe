// qvn_plugin_host: runs a built VST3 or LV2 bundle without a display.
//   qvn_plugin_host <bundle> describe
//   qvn_plugin_host <bundle> process <in.wav> <out.wav> [--block N] [--bypass] [--set "Name=Value text"]...
// process writes 32-bit float WAV and prints what changed: output peak, RMS of the difference,
// and whether (or from when on) the input's silent tail came out as exact zeros.
#include "QvnHeadlessHost.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

using namespace juce;

namespace
{
int usage()
{
    std::cerr << "usage: qvn_plugin_host <bundle> describe\n"
                 "       qvn_plugin_host <bundle> process <in.wav> <out.wav> [--block N] [--bypass] [--set \"Name=Value\"]...\n";
    return 2;
}

void describe(QvnHeadlessHost& host)
{
    auto& plugin = host.plugin();
    std::cout << host.formatName() << " \"" << plugin.getName() << "\": " << plugin.getTotalNumInputChannels() << " in, "
              << plugin.getTotalNumOutputChannels() << " out\n";
    int controllerParameters = 0;
    for (auto* parameter : plugin.getParameters())
    {
        // JUCE's VST3 wrapper adds one parameter per MIDI controller and channel.
        if (parameter->getName(1024).startsWith("MIDI CC "))
        {
            ++controllerParameters;
            continue;
        }
        std::cout << "  " << parameter->getName(1024) << " (" << parameter->getNumSteps() << " steps):";
        const int steps = std::max(2, parameter->getNumSteps());
        for (int step = 0; step < steps; ++step)
            std::cout << (step == 0 ? " " : " | ") << parameter->getText(static_cast<float>(step) / static_cast<float>(steps - 1), 1024);
        std::cout << "\n";
    }
    if (controllerParameters > 0)
        std::cout << "  and " << controllerParameters << " MIDI controller parameters of the VST3 wrapper\n";
}

double toDecibels(double gain)
{
    return gain > 0.0 ? 20.0 * std::log10(gain) : -HUGE_VAL;
}

// The trailing run of exact zeros in every channel.
int silentTailStart(const AudioBuffer<float>& audio)
{
    int start = audio.getNumSamples();
    while (start > 0)
    {
        bool silent = true;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            silent = silent && audio.getSample(channel, start - 1) == 0.0f;
        if (!silent)
            break;
        --start;
    }
    return start;
}

void summarise(const AudioBuffer<float>& input, const AudioBuffer<float>& output, double sampleRate)
{
    double peak = 0.0;
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const double difference = static_cast<double>(output.getSample(channel, i)) - input.getSample(channel, i);
            peak = std::max(peak, std::abs(static_cast<double>(output.getSample(channel, i))));
            sumOfSquares += difference * difference;
        }
    const double rms = std::sqrt(sumOfSquares / std::max(1, output.getNumChannels() * output.getNumSamples()));

    const int tail = silentTailStart(input);
    // Where the output's tail became exact zeros for good.
    int silentFrom = output.getNumSamples();
    while (silentFrom > tail)
    {
        bool silent = true;
        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            silent = silent && output.getSample(channel, silentFrom - 1) == 0.0f;
        if (!silent)
            break;
        --silentFrom;
    }

    std::cout << "peak " << String(toDecibels(peak), 2) << " dBFS, difference RMS " << String(toDecibels(rms), 1) << " dBFS, ";
    const auto milliseconds = [&](int samples) { return String(1000.0 * samples / sampleRate, 0) + " ms"; };
    if (tail == input.getNumSamples())
        std::cout << "no silent tail in the input\n";
    else if (silentFrom == tail)
        std::cout << "silent tail (" << milliseconds(input.getNumSamples() - tail) << ") stayed exactly silent\n";
    else if (silentFrom < output.getNumSamples())
        std::cout << "silent tail (" << milliseconds(input.getNumSamples() - tail) << ") exactly silent after " << milliseconds(silentFrom - tail) << "\n";
    else
        std::cout << "silent tail (" << milliseconds(input.getNumSamples() - tail) << ") NOT silent\n";
}

AudioBuffer<float> readWav(const File& file, double& sampleRate)
{
    WavAudioFormat wav;
    std::unique_ptr<AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        throw std::runtime_error("cannot read " + file.getFullPathName().toStdString());
    AudioBuffer<float> audio(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRate = reader->sampleRate;
    return audio;
}

void writeWav(const File& file, const AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    WavAudioFormat wav;
    std::unique_ptr<AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), sampleRate, static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0));
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        throw std::runtime_error("cannot write " + file.getFullPathName().toStdString());
}

int process(QvnHeadlessHost& host, const StringArray& args)
{
    if (args.size() < 2)
        return usage();
    int blockSize = 512;
    bool bypassed = false;
    StringArray settings;
    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--block" && i + 1 < args.size())
            blockSize = std::max(1, args[++i].getIntValue());
        else if (args[i] == "--bypass")
            bypassed = true;
        else if (args[i] == "--set" && i + 1 < args.size())
            settings.add(args[++i]);
        else
            return usage();
    }

    double sampleRate = 48000.0;
    const auto input = readWav(File::getCurrentWorkingDirectory().getChildFile(args[0]), sampleRate);
    for (const auto& setting : settings)
        if (!host.setParameterByText(setting.upToFirstOccurrenceOf("=", false, false), setting.fromFirstOccurrenceOf("=", false, false)))
            throw std::runtime_error("no such parameter value: " + setting.toStdString());

    host.prepare(sampleRate, blockSize);
    AudioBuffer<float> output(input);
    host.process(output, blockSize, bypassed);
    writeWav(File::getCurrentWorkingDirectory().getChildFile(args[1]), output, sampleRate);
    summarise(input, output, sampleRate);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    if (args.size() < 2)
        return usage();

    ScopedJuceInitialiser_GUI messageManager;
    try
    {
        QvnHeadlessHost host(File::getCurrentWorkingDirectory().getChildFile(args[0]));
        if (args[1] == "describe")
        {
            describe(host);
            return 0;
        }
        if (args[1] == "process")
            return process(host, StringArray(args.begin() + 2, args.size() - 2));
        return usage();
    }
    catch (const std::exception& error)
    {
        std::cerr << "qvn_plugin_host: " << error.what() << "\n";
        return 1;
    }
}
