#include "RenderWavOptions.h"

#include "product/ProductDSPDefinition.h"
#include "product/ProductParamDefinitions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

namespace
{
constexpr unsigned maxBlockOrChannels = 65536;
constexpr std::string_view bitSuffix = " bit";

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A whole number of decimal digits only: no sign, point, exponent or spaces.
std::optional<unsigned> parseWholeNumber(std::string_view text)
{
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(std::string(text)));
}

const TKParamSpec* parameterWithKey(std::string_view key)
{
    for (const TKParamSpec& record : paramDefinitions)
        if (!record.dspKeys.empty() && key == record.dspKeys.front())
            return &record;
    return nullptr;
}

// The label as the plug-in shows it, or without its " Bit" ("16" for "16 Bit"), in any case;
// or the choice's index.
std::optional<unsigned> choiceIndex(const TKParamSpec& record, std::string_view text)
{
    const std::string wanted = lowerCase(text);
    for (std::size_t i = 0; i < record.choices.size(); ++i)
    {
        const std::string label = lowerCase(record.choices[i]);
        const bool hasBitSuffix = label.size() > bitSuffix.size() && label.ends_with(bitSuffix);
        if (wanted == label || (hasBitSuffix && wanted == label.substr(0, label.size() - bitSuffix.size())))
            return static_cast<unsigned>(i);
    }
    const std::optional<unsigned> index = parseWholeNumber(text);
    if (index && *index < record.choices.size())
        return index;
    return std::nullopt;
}

std::string allowedValues(const TKParamSpec& record)
{
    std::string list;
    for (std::size_t i = 0; i < record.choices.size(); ++i)
        list += std::string(i == 0 ? "" : " | ") + record.choices[i];
    return list;
}

std::string bareLabel(const char* label)
{
    const std::string text = label;
    return lowerCase(text).ends_with(bitSuffix) ? text.substr(0, text.size() - bitSuffix.size()) : text;
}

void printBadValue(const std::string& argument, const TKParamSpec& record)
{
    std::fprintf(stderr,
                 "qvn_render_wav: \"%s\" is not a value of %s; allowed: %s (any case), or an index from 0 to %zu\n",
                 argument.c_str(), record.name, allowedValues(record).c_str(), record.choices.size() - 1);
}
} // namespace

void printRenderWavUsage()
{
    std::string defaults;
    for (const TKParamSpec& record : paramDefinitions)
    {
        const std::string label = bareLabel(record.choices.at(static_cast<std::size_t>(record.defaultValue)));
        const bool quoted = label.find(' ') != std::string::npos;
        defaults += std::string(" [") + record.dspKeys.front() + "=" + (quoted ? "\"" + label + "\"" : label) + "]";
    }
    std::fprintf(stderr,
                 "usage: qvn_render_wav <in.wav> <out.wav> [block=512] [channels=N]%s\n"
                 "  block     samples per block, 1 to %u\n"
                 "  channels  output channels, 1 to %u (default: the input's)\n"
                 "  A parameter takes a value as the plug-in shows it, in any case (bit depths also\n"
                 "  without \" Bit\": bd=16 is \"16 Bit\"), or the value's index from 0:\n",
                 defaults.c_str(), maxBlockOrChannels, maxBlockOrChannels);
    for (const TKParamSpec& record : paramDefinitions)
        std::fprintf(stderr, "  %-9s %s: %s\n", record.dspKeys.front(), record.name, allowedValues(record).c_str());
}

std::optional<RenderWavOptions> parseRenderWavOptions(int argc, const char* const* argv)
{
    if (argc < 3)
    {
        printRenderWavUsage();
        return std::nullopt;
    }
    RenderWavOptions options;
    options.inputPath = argv[1];
    options.outputPath = argv[2];
    for (int i = 3; i < argc; ++i)
    {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
        {
            std::fprintf(stderr, "qvn_render_wav: \"%s\" is not key=value (run qvn_render_wav without arguments for its usage)\n", argument.c_str());
            return std::nullopt;
        }
        const std::string key = argument.substr(0, equals);
        const std::string value = argument.substr(equals + 1);
        if (key == "block" || key == "channels")
        {
            const std::optional<unsigned> number = parseWholeNumber(value);
            if (!number || *number < 1 || *number > maxBlockOrChannels)
            {
                std::fprintf(stderr, "qvn_render_wav: \"%s\": %s must be a whole number from 1 to %u\n",
                             argument.c_str(), key.c_str(), maxBlockOrChannels);
                return std::nullopt;
            }
            (key == "block" ? options.blockSize : options.outputChannels.emplace()) = *number;
        }
        else if (const TKParamSpec* record = parameterWithKey(key))
        {
            const std::optional<unsigned> index = choiceIndex(*record, value);
            if (!index)
            {
                printBadValue(argument, *record);
                return std::nullopt;
            }
            options.parameters[static_cast<unsigned>(record->index)] = record->minValue + static_cast<float>(*index);
        }
        else
        {
            std::fprintf(stderr, "qvn_render_wav: unknown option \"%s\" (run qvn_render_wav without arguments for its usage)\n", key.c_str());
            return std::nullopt;
        }
    }
    return options;
}
