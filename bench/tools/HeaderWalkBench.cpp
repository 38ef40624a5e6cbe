// Opening an input whose header holds 64 MiB of nothing, as both tools do (AudioInputFile): empty WAV
// chunks, empty FLAC metadata blocks, or the zeros of a recording that died after its header (also
// 256 MiB of them). Each is refused; the walk reads in blocks, stops at what is no chunk and at a
// million chunks, so each should cost milliseconds. libsndfile alone opening the same files is the
// yardstick.
#include "AudioInputFile.h"
#include "tools/HeaderShapeFiles.h"

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr std::uint64_t mebibytes64 = std::uint64_t { 64 } << 20;

// The files, written once into a temporary folder that is removed at exit.
class ShapeFolder
{
public:
    ShapeFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "qvn-header-walk-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
        writeWavOfEmptyChunks(path / "empty-chunks.wav", mebibytes64 / 8);
        writeFlacOfEmptyBlocks(path / "empty-blocks.flac", mebibytes64 / 4);
        writeWavHeaderThenZeros(path / "zeros.wav", mebibytes64);
        writeFlacHeaderThenZeros(path / "zeros.flac", mebibytes64);
        writeWavHeaderThenZeros(path / "zeros-256.wav", 4 * mebibytes64);
    }

    ~ShapeFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }

    ShapeFolder(const ShapeFolder&) = delete;
    ShapeFolder& operator=(const ShapeFolder&) = delete;

    std::string operator/(const char* name) const { return (path / name).string(); }

private:
    fs::path path;
};

const ShapeFolder& shapes()
{
    static const ShapeFolder folder;
    return folder;
}

void BM_ToolOpensInput(benchmark::State& state, const char* name)
{
    const std::string file = shapes() / name;
    bool refused = false;
    for (auto _ : state)
    {
        try
        {
            AudioInputFile input(file);
            benchmark::DoNotOptimize(input.channels());
        }
        catch (const std::runtime_error&)
        {
            refused = true;
        }
    }
    state.SetLabel(refused ? "refused" : "read");
}

void BM_LibsndfileOpensInput(benchmark::State& state, const char* name)
{
    const std::string file = shapes() / name;
    for (auto _ : state)
    {
        SF_INFO info {};
        SNDFILE* opened = sf_open(file.c_str(), SFM_READ, &info);
        benchmark::DoNotOptimize(opened);
        if (opened != nullptr)
            sf_close(opened);
    }
}

BENCHMARK_CAPTURE(BM_ToolOpensInput, wav_of_64mib_empty_chunks, "empty-chunks.wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibsndfileOpensInput, wav_of_64mib_empty_chunks, "empty-chunks.wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolOpensInput, flac_of_64mib_empty_blocks, "empty-blocks.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibsndfileOpensInput, flac_of_64mib_empty_blocks, "empty-blocks.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolOpensInput, wav_header_then_64mib_zeros, "zeros.wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibsndfileOpensInput, wav_header_then_64mib_zeros, "zeros.wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolOpensInput, flac_header_then_64mib_zeros, "zeros.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibsndfileOpensInput, flac_header_then_64mib_zeros, "zeros.flac")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolOpensInput, wav_header_then_256mib_zeros, "zeros-256.wav")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibsndfileOpensInput, wav_header_then_256mib_zeros, "zeros-256.wav")->Unit(benchmark::kMillisecond);
} // namespace
