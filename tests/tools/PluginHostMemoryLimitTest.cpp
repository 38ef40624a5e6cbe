// qvn_plugin_host's process under an address-space limit (prlimit), as on a shared machine with a
// memory limit: a long file leaves room to spare, as the host holds a few pieces of it at a time.
// Not under AddressSanitizer, which reserves terabytes of address space.
#include "FloatWavWriter.h"
#include "ToolCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr unsigned sampleRate = 48000;

void writeSine(const fs::path& file, unsigned channels, std::uint64_t frames)
{
    const std::uint64_t framesPerWrite = 48000;
    std::vector<float> samples(framesPerWrite * channels);
    FloatWavWriter writer(file, channels, sampleRate, frames);
    for (std::uint64_t start = 0; start < frames; start += framesPerWrite)
    {
        const std::uint64_t count = std::min(framesPerWrite, frames - start);
        for (std::uint64_t i = 0; i < count * channels; ++i)
            samples[i] = 0.25f * std::sin(0.01f * static_cast<float>(start * channels + i));
        writer.writeFrames(samples.data(), count);
    }
    writer.finish();
}

ToolResult runUnderLimit(const ToolTestFiles& files, unsigned limitMb)
{
    return runTool("/usr/bin/prlimit", { "--as=" + std::to_string(std::uint64_t { limitMb } << 20), "--", QVN_PLUGIN_HOST, QVN_VST3_BUNDLE,
                                         "process", "in.wav", "out.wav" },
                   files.folder());
}

// 115 MB of input under a limit of 400 MB, which four copies of it (as were held before) pass.
TEST(PluginHostMemoryLimit, HoldsNoCopyOfTheWholeFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here";
#endif
    constexpr std::uint64_t fiveMinutes = std::uint64_t { sampleRate } * 300;
    ToolTestFiles files;
    writeSine(files / "in.wav", 2, fiveMinutes);
    const ToolResult result = runUnderLimit(files, 400);

    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // The header, then every frame.
    EXPECT_EQ(fs::file_size(files / "out.wav"), 58 + fiveMinutes * 2 * 4);
    EXPECT_NE(result.out.find("channels 1-2: peak "), std::string::npos) << result.out;
}
} // namespace
