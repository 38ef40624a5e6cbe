// Runs an audio file through the product's whole audio path (QVNPublicDSP) and writes the
// result as a 32-bit float WAV file, for listening tests and acceptance checks.
//
//   qvn_render_wav <in.wav> <out.wav> [block=512] [channels=N] [power=1] [bd=6] [da=2] [ab=1] [ns=0]
//
// Parameter values are snapped to their grids as the plug-in does; channels sets the output
// channel count (default: the input's). The file is processed as one host stream in blocks of
// the given size, the last one shorter.

#include "dsp/QVNPublicDSP.h"
#include "product/ProductDSPDefinition.h"

#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
struct Options
{
    std::string inputPath;
    std::string outputPath;
    unsigned blockSize = 512;
    std::optional<unsigned> outputChannels;
    std::map<unsigned, float> parameters; // DSP parameter index → value
};

struct FileCloser
{
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, FileCloser>;

void printUsage()
{
    std::fprintf(stderr, "usage: qvn_render_wav <in.wav> <out.wav> [block=512] [channels=N] "
                         "[power=1] [bd=6] [da=2] [ab=1] [ns=0]\n");
}

std::optional<unsigned> parameterIndex(const std::string& key)
{
    for (const QVNParamSpec& paramSpec : paramSpecs)
        if (key == paramSpec.key)
            return static_cast<unsigned>(paramSpec.index);
    return std::nullopt;
}

std::optional<double> parseNumber(const std::string& text)
{
    try
    {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size())
            return value;
    }
    catch (const std::exception&)
    {
    }
    return std::nullopt;
}

std::optional<Options> parseOptions(int argc, char** argv)
{
    if (argc < 3)
        return std::nullopt;
    Options options;
    options.inputPath = argv[1];
    options.outputPath = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        const std::string key = argument.substr(0, equals);
        const std::optional<double> value =
            equals == std::string::npos ? std::nullopt : parseNumber(argument.substr(equals + 1));
        if (!value)
        {
            std::fprintf(stderr, "qvn_render_wav: \"%s\" is not key=number\n", argument.c_str());
            return std::nullopt;
        }
        if (key == "block" || key == "channels")
        {
            if (*value < 1 || *value > 65536 || *value != static_cast<unsigned>(*value))
            {
                std::fprintf(stderr, "qvn_render_wav: %s must be a whole number from 1 to 65536\n", key.c_str());
                return std::nullopt;
            }
            (key == "block" ? options.blockSize : options.outputChannels.emplace()) = static_cast<unsigned>(*value);
        }
        else if (const std::optional<unsigned> index = parameterIndex(key))
        {
            options.parameters[*index] = snapParameterValue(*index, static_cast<float>(*value));
        }
        else
        {
            std::fprintf(stderr, "qvn_render_wav: unknown option \"%s\"\n", key.c_str());
            return std::nullopt;
        }
    }
    return options;
}

int render(const Options& options)
{
    SF_INFO inputInfo{};
    File input(sf_open(options.inputPath.c_str(), SFM_READ, &inputInfo));
    if (!input)
    {
        std::fprintf(stderr, "qvn_render_wav: cannot read %s: %s\n", options.inputPath.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const auto inputChannels = static_cast<unsigned>(inputInfo.channels);
    const unsigned outputChannels = options.outputChannels.value_or(inputChannels);

    SF_INFO outputInfo{};
    outputInfo.samplerate = inputInfo.samplerate;
    outputInfo.channels = static_cast<int>(outputChannels);
    outputInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    File output(sf_open(options.outputPath.c_str(), SFM_WRITE, &outputInfo));
    if (!output)
    {
        std::fprintf(stderr, "qvn_render_wav: cannot write %s: %s\n", options.outputPath.c_str(), sf_strerror(nullptr));
        return 1;
    }

    QVNAbstractDSP::HostConfig config;
    config.maxBlockSize = static_cast<int32_t>(options.blockSize);
    config.sampleRate = inputInfo.samplerate;
    config.numInputChannels = inputChannels;
    config.numOutputChannels = outputChannels;
    QVNPublicDSP wrapper(config);
    for (const auto& [index, value] : options.parameters)
        wrapper.getDSP()->setParameterValue(index, value, false);

    QVNAudioBuffer<float> hostInput(inputChannels), hostOutput(outputChannels);
    hostInput.setNumSamples(options.blockSize);
    hostOutput.setNumSamples(options.blockSize);
    std::vector<float> interleavedIn(std::size_t{options.blockSize} * inputChannels);
    std::vector<float> interleavedOut(std::size_t{options.blockSize} * outputChannels);

    sf_count_t frames = 0;
    while ((frames = sf_readf_float(input.get(), interleavedIn.data(), options.blockSize)) > 0)
    {
        const auto n = static_cast<unsigned>(frames);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < inputChannels; ++c)
                hostInput.getChannel(c)[i] = interleavedIn[std::size_t{i} * inputChannels + c];
        wrapper.process(hostInput, hostOutput, n, false);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < outputChannels; ++c)
                interleavedOut[std::size_t{i} * outputChannels + c] = hostOutput.getChannel(c)[i];
        if (sf_writef_float(output.get(), interleavedOut.data(), frames) != frames)
        {
            std::fprintf(stderr, "qvn_render_wav: writing %s failed: %s\n", options.outputPath.c_str(),
                         sf_strerror(output.get()));
            return 1;
        }
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options)
    {
        printUsage();
        return 2;
    }
    return render(*options);
}
