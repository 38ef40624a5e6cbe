/*
 * Turns the command line into a RenderWavOptions and prints the usage text. The first two
 * arguments are the file names by position; each later one is key=value, and its key is tried as
 * block or channels, then simd, then a parameter key from paramDefinitions. The order matters: a
 * parameter with the key of a fixed option would never be reached. The first bad argument ends the
 * parse with a message on stderr and nullopt, so the caller gets complete options or none. The
 * parser's checks and the usage text read the same limits and tables, so a change to one of these
 * shows in both.
 */
#include "RenderWavOptions.h"

#include "AudioInputFormats.h"
#include "ChoiceValueText.h"
#include "CommandLineFiles.h"

#include "product/ProductDSPDefinition.h"
#include "product/ProductParamDefinitions.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned maxBlockSize = 65536;
// A frame of 32-bit floats fills the WAV header's 16-bit block align at 16383 channels.
constexpr unsigned maxChannels = 65535 / 4;

// The names the regression hashes use for the backends, and how vQVN_vSSETestInit installs each.
const RenderWavBackend backends[] = {
    { "sse41", 5, false }, { "avx", 7, false }, { "avx_fma", 7, true }, { "avx2_fma", 8, true }, { "avx512f", 9, true },
};

// The separator goes in front of every name but the first, told by the list still being empty:
// "sse41 | avx | avx_fma | avx2_fma | avx512f".
std::string backendNames()
{
    std::string list;
    for (const RenderWavBackend& backend : backends)
        list += (list.empty() ? "" : " | ") + backend.name;
    return list;
}

// A whole number of decimal digits only: no sign, point, exponent or spaces.
std::optional<unsigned> parseWholeNumber(std::string_view text)
{
    // Nine digits give at most 999999999, which fits an unsigned, so std::stoul below can neither
    // throw nor be cut by the cast. The limit counts characters, so "0000000512" is refused too.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(std::string(text)));
}

// Matches only a record's first key, exactly and with case; the result points into
// paramDefinitions, and null tells the parser that the option is unknown.
const TKParamSpec* parameterWithKey(std::string_view key)
{
    for (const TKParamSpec& record : paramDefinitions)
        if (!record.dspKeys.empty() && key == record.dspKeys.front())
            return &record;
    return nullptr;
}

std::vector<std::string> labelsOf(const TKParamSpec& record)
{
    return { record.choices.begin(), record.choices.end() };
}

std::string allowedValues(const TKParamSpec& record)
{
    std::string list;
    for (std::size_t i = 0; i < record.choices.size(); ++i)
        list += std::string(i == 0 ? "" : " | ") + record.choices[i];
    return list;
}
} // namespace

void printRenderWavUsage(std::FILE* stream)
{
    std::string defaults;
    for (const TKParamSpec& record : paramDefinitions)
    {
        // The default is used as a position in the choices; at() throws if a record's default lies
        // past its last choice instead of reading beyond it.
        const std::string label = withoutBitSuffix(record.choices.at(static_cast<std::size_t>(record.defaultValue)));
        // A label with a space needs quotes, or a shell would split it into two arguments when the
        // usage line is copied.
        const bool quoted = label.find(' ') != std::string::npos;
        defaults += std::string(" [") + record.dspKeys.front() + "=" + (quoted ? "\"" + label + "\"" : label) + "]";
    }
    std::fprintf(stream,
                 "usage: qvn_render_wav <in> <out.wav> [block=512] [channels=N] [simd=NAME]%s\n"
                 "  (each option shown with its default)\n"
                 "  in        a %s file\n"
                 "%s"
                 "  block     samples per block, 1 to %u\n"
                 "  channels  output channels, 1 to %u, what a 32-bit float WAV frame holds (default: the input's)\n"
                 "  simd      the vector backend to use in place of the processor's widest: %s\n"
                 "  out.wav   32-bit float WAV, under any name but another audio format's (out.flac, out.raw);\n"
                 "            a file is replaced only when the run succeeds; a pipe, or - or /dev/stdout (standard\n"
                 "            output), is written directly\n"
                 "  A parameter takes a value as the plug-in shows it, in any case (bit depths also\n"
                 "  without \" Bit\": bd=16 is \"16 Bit\"), or the value's index from 0 as #N (bd=#2 is\n"
                 "  \"16 Bit\"; a bare number is a bit depth's word length, another choice's index):\n",
                 defaults.c_str(), readableAudioFormats, readableAudioDetails("            ").c_str(), maxBlockSize, maxChannels, backendNames().c_str());
    for (const TKParamSpec& record : paramDefinitions)
        std::fprintf(stream, "  %-9s %s: %s\n", record.dspKeys.front(), record.name, allowedValues(record).c_str());
}

std::optional<RenderWavOptions> parseRenderWavOptions(int argc, const char* const* argv)
{
    // Help is looked for in all arguments before anything is checked, so it wins over a wrong
    // option and over the argument count: with --help alone argc is 2, which the next test would
    // refuse.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h")
        {
            RenderWavOptions usage;
            usage.usageRequested = true;
            return usage;
        }
    if (argc < 3)
    {
        printRenderWavUsage(stderr);
        return std::nullopt;
    }
    RenderWavOptions options;
    options.inputPath = argv[1];
    options.outputPath = argv[2];
    // Read as a path, an empty name would fail with a message that names nothing.
    for (const auto& [path, role] : { std::pair { &options.inputPath, "input" }, std::pair { &options.outputPath, "output" } })
        if (path->empty())
        {
            std::fprintf(stderr, "qvn_render_wav: the %s file's name is empty\n", role);
            return std::nullopt;
        }
    // From here on the options carry the name outputPathNamed() returns, not the text as typed.
    options.outputPath = outputPathNamed(options.outputPath).string();
    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];
        // Only the first '=' splits, so a value may hold further ones: "a=b=c" gives the key "a"
        // and the value "b=c".
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
        {
            std::fprintf(stderr, "qvn_render_wav: \"%s\" is not key=value (qvn_render_wav --help prints its usage)\n", argument.c_str());
            return std::nullopt;
        }
        const std::string key = argument.substr(0, equals);
        const std::string value = argument.substr(equals + 1);
        // Both keys share one check, and the last line picks the target. There emplace() gives the
        // empty optional a value to assign to; without channels= it stays empty and render() takes
        // the input's channel count.
        if (key == "block" || key == "channels")
        {
            const std::optional<unsigned> number = parseWholeNumber(value);
            const unsigned largest = key == "block" ? maxBlockSize : maxChannels;
            if (!number || *number < 1 || *number > largest)
            {
                std::fprintf(stderr, "qvn_render_wav: \"%s\": %s must be a whole number from 1 to %u\n",
                             argument.c_str(), key.c_str(), largest);
                return std::nullopt;
            }
            (key == "block" ? options.blockSize : options.outputChannels.emplace()) = *number;
        }
        else if (key == "simd")
        {
            // The name must match exactly, case included. This only selects the table entry;
            // main() installs it and reports a processor that cannot run it.
            const auto* found = std::find_if(std::begin(backends), std::end(backends),
                                             [&](const RenderWavBackend& backend) { return backend.name == value; });
            if (found == std::end(backends))
            {
                std::fprintf(stderr, "qvn_render_wav: \"%s\" is not a vector backend; allowed: %s\n", argument.c_str(),
                             backendNames().c_str());
                return std::nullopt;
            }
            options.backend = *found;
        }
        else if (const TKParamSpec* record = parameterWithKey(key))
        {
            const std::vector<std::string> labels = labelsOf(*record);
            const std::optional<std::size_t> index = choiceNamed(labels, value);
            if (!index)
            {
                std::fprintf(stderr, "qvn_render_wav: \"%s\" is not a value of %s; allowed: %s\n", argument.c_str(),
                             record->name, allowedChoices(labels).c_str());
                return std::nullopt;
            }
            // The plain value is the parameter's minimum plus the choice's position: position 2
            // gives 2 with a minimum of 0, and 3 with a minimum of 1. A parameter given twice
            // keeps its last value.
            options.parameters[static_cast<unsigned>(record->index)] = record->minValue + static_cast<float>(*index);
        }
        else
        {
            std::fprintf(stderr, "qvn_render_wav: unknown option \"%s\" (qvn_render_wav --help prints its usage)\n", key.c_str());
            return std::nullopt;
        }
    }
    return options;
}
