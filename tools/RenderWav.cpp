// Runs an audio file (WAV, AIFF or FLAC) through the product's whole audio path (QVNPublicDSP) and
// writes the result as a 32-bit float WAV file, for listening tests and acceptance checks. The file is
// processed as one host stream in blocks of the given size, the last one shorter; a line on standard
// output (standard error when the output is standard output) sums up what was written. Run with
// --help for the usage.
//
// Exit status: 0 done, 1 a file could not be read or written, 2 a wrong command line, 128 + the
// signal's number after SIGINT, SIGTERM or SIGHUP.

#include "AudioInputFile.h"
#include "CommandLineFiles.h"
#include "FileSizeLimit.h"
#include "FloatWavWriter.h"
#include "RenderWavOptions.h"
#include "StandardDescriptors.h"
#include "StopSignals.h"

#include "dsp/QVNPublicDSP.h"
#include "vector/QVNDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

namespace
{
int fail(const std::string& message)
{
    std::fprintf(stderr, "qvn_render_wav: %s\n", message.c_str());
    return 1;
}

struct RenderFigures
{
    std::size_t frames = 0;
    std::size_t nonFiniteInput = 0;
    float outputPeak = 0.0f; // of the finite output samples
};

// Reads, processes and writes.
RenderFigures renderBlocks(const RenderWavOptions& options, AudioInputFile& input, unsigned inputChannels, QVNPublicDSP& wrapper,
                           FloatWavWriter& output, unsigned outputChannels)
{
    const unsigned blockSize = options.blockSize;
    QVNAudioBuffer<float> hostInput(inputChannels), hostOutput(outputChannels);
    hostInput.setNumSamples(blockSize);
    hostOutput.setNumSamples(blockSize);
    std::vector<float> interleavedIn(std::size_t { blockSize } * inputChannels);
    std::vector<float> interleavedOut(std::size_t { blockSize } * outputChannels);

    RenderFigures figures;
    std::size_t frames = 0;
    while ((frames = input.readFrames(interleavedIn.data(), blockSize)) > 0)
    {
        throwIfStopped();
        const auto n = static_cast<unsigned>(frames);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < inputChannels; ++c)
            {
                const float sample = interleavedIn[std::size_t { i } * inputChannels + c];
                figures.nonFiniteInput += std::isfinite(sample) ? 0 : 1;
                hostInput.getChannel(c)[i] = sample;
            }
        wrapper.process(hostInput, hostOutput, n, false);
        for (unsigned i = 0; i < n; ++i)
            for (unsigned c = 0; c < outputChannels; ++c)
            {
                const float sample = hostOutput.getChannel(c)[i];
                if (std::isfinite(sample))
                    figures.outputPeak = std::max(figures.outputPeak, std::abs(sample));
                interleavedOut[std::size_t { i } * outputChannels + c] = sample;
            }
        output.writeFrames(interleavedOut.data(), n);
        figures.frames += n;
    }
    return figures;
}

// The line printed on success, e.g. "out.wav: 2 channels, 0.10 s at 48000 Hz in blocks of 512, peak -12.04 dBFS".
void printSummary(std::FILE* stream, const RenderWavOptions& options, unsigned outputChannels, int sampleRate, const RenderFigures& figures)
{
    const double seconds = static_cast<double>(figures.frames) / sampleRate;
    std::fprintf(stream, "%s: %u channel%s, %.2f s at %d Hz in blocks of %u, peak ", options.outputPath.c_str(), outputChannels,
                 outputChannels == 1 ? "" : "s", seconds, sampleRate, options.blockSize);
    if (figures.outputPeak > 0.0f)
        std::fprintf(stream, "%.2f dBFS\n", 20.0 * std::log10(static_cast<double>(figures.outputPeak)));
    else
        std::fprintf(stream, "-inf dBFS\n");
}

int render(const RenderWavOptions& options)
{
    if (const std::string problem = inputFileProblem(options.inputPath); !problem.empty())
        return fail("cannot read " + options.inputPath + ": " + problem);
    if (isSameFile(options.inputPath, options.outputPath))
    {
        std::fprintf(stderr, "qvn_render_wav: the output %s is the input file; name another output file\n",
                     options.outputPath.c_str());
        return 2;
    }
    if (const std::string problem = outputProblem(options.outputPath); !problem.empty())
    {
        std::fprintf(stderr, "qvn_render_wav: %s\n", problem.c_str());
        return 2;
    }

    std::optional<AudioInputFile> input;
    try
    {
        input.emplace(options.inputPath);
    }
    catch (const StopRequested&)
    {
        return 128 + stopSignal();
    }
    catch (const std::exception& error)
    {
        return fail(error.what());
    }
    const auto inputChannels = static_cast<unsigned>(input->channels());
    const unsigned outputChannels = options.outputChannels.value_or(inputChannels);

    try
    {
        // Its destructor removes the temporary file of a run that fails or stops part-way.
        FloatWavWriter output(options.outputPath, outputChannels, static_cast<unsigned>(input->sampleRate()), input->knownFrames());
        QVNAbstractDSP::HostConfig config;
        config.maxBlockSize = static_cast<int32_t>(options.blockSize);
        config.sampleRate = input->sampleRate();
        config.numInputChannels = inputChannels;
        config.numOutputChannels = outputChannels;
        QVNPublicDSP wrapper(config);
        for (const auto& [index, value] : options.parameters)
            wrapper.getDSP()->setParameterValue(index, value, false);

        const RenderFigures figures = renderBlocks(options, *input, inputChannels, wrapper, output, outputChannels);
        output.finish();
        if (const std::string warning = input->warning(); !warning.empty())
            std::fprintf(stderr, "qvn_render_wav: %s\n", warning.c_str());
        if (figures.nonFiniteInput > 0)
            std::fprintf(stderr, "qvn_render_wav: warning: %s holds %zu non-finite samples (NaN or infinity)\n",
                         options.inputPath.c_str(), figures.nonFiniteInput);
        printSummary(writesToStandardOutput(options.outputPath) ? stderr : stdout, options, outputChannels, input->sampleRate(), figures);
    }
    catch (const StopRequested&)
    {
        return 128 + stopSignal();
    }
    catch (const std::bad_alloc&)
    {
        return fail("not enough memory for " + std::to_string(outputChannels) + " channels in blocks of " + std::to_string(options.blockSize));
    }
    catch (const std::exception& error)
    {
        return fail(error.what());
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    openClosedStandardDescriptors();
    const std::optional<RenderWavOptions> options = parseRenderWavOptions(argc, argv);
    if (!options)
        return 2;
    if (options->usageRequested)
    {
        printRenderWavUsage(stdout);
        return 0;
    }
    if (options->backend && !vQVN_vSSETestInit(options->backend->level, options->backend->fma))
    {
        std::fprintf(stderr, "qvn_render_wav: this processor does not run the %s backend\n", options->backend->name.c_str());
        return 2;
    }
    catchStopSignals();
    letWritesPastTheFileSizeLimitFail();
    return render(*options);
}
