#pragma once

#include <cstdio>
#include <map>
#include <optional>
#include <string>

// A vector backend to install in place of the processor's widest, to measure one against another.
struct RenderWavBackend
{
    std::string name;
    int level = 0;
    bool fma = false;
};

// The command line of qvn_render_wav.
struct RenderWavOptions
{
    bool usageRequested = false; // --help or -h: nothing else was read
    std::string inputPath;
    std::string outputPath;
    unsigned blockSize = 512;
    std::optional<unsigned> outputChannels;
    std::map<unsigned, float> parameters; // DSP parameter index → plain value
    std::optional<RenderWavBackend> backend;
};

// Nullopt after printing why to stderr (the usage text when the arguments are too few).
std::optional<RenderWavOptions> parseRenderWavOptions(int argc, const char* const* argv);

void printRenderWavUsage(std::FILE* stream);
