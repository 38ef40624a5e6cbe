// qvn_plugin_host's process on a 10-minute stereo file (48 kHz float WAV, 230 MB), run as a child
// process as a user runs it: the wall time and the child's peak resident memory (ru_maxrss). The
// previous build's host (its own tools/qvn_plugin_host and VST3 bundle, in the build folder that
// QVN_PREVIOUS_BUILD names) runs beside ours in the same program, on the same file.
#include "FloatWavWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
constexpr unsigned sampleRate = 48000;
constexpr std::uint64_t tenMinutes = std::uint64_t { sampleRate } * 600;

// The input, written once into a temporary folder that is removed at exit.
class LongFile
{
public:
    LongFile()
    {
        std::string pattern = (fs::temp_directory_path() / "qvn-host-process-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        folder = pattern;
        // A sine with a second of silence every ten, as music with pauses.
        std::vector<float> second(std::size_t { sampleRate } * 2);
        FloatWavWriter writer(folder / "ten-minutes.wav", 2, sampleRate, tenMinutes);
        for (std::uint64_t start = 0; start < tenMinutes; start += sampleRate)
        {
            const bool silent = start / sampleRate % 10 == 9;
            for (std::size_t i = 0; i < sampleRate; ++i)
                second[2 * i] = second[2 * i + 1] = silent ? 0.0f : 0.4f * std::sin(0.0571f * static_cast<float>(start + i));
            writer.writeFrames(second.data(), sampleRate);
        }
        writer.finish();
    }

    ~LongFile()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    LongFile(const LongFile&) = delete;
    LongFile& operator=(const LongFile&) = delete;

    fs::path folder;
};

const LongFile& longFile()
{
    static const LongFile file;
    return file;
}

struct Build
{
    std::string host;
    std::string bundle;
};

// Ours, or the previous build's: the same files at the same places in its build folder.
Build buildAt(const char* folder)
{
    const fs::path ours = QVN_BUILD_FOLDER;
    const fs::path root = folder != nullptr ? fs::path(folder) : ours;
    return { (root / fs::path(QVN_PLUGIN_HOST).lexically_relative(ours)).string(),
             (root / fs::path(QVN_VST3_BUNDLE).lexically_relative(ours)).string() };
}

struct ChildRun
{
    int status;
    double seconds;
    double peakMb;
};

ChildRun runProcess(const Build& build)
{
    const fs::path& folder = longFile().folder;
    std::vector<std::string> arguments { build.host, build.bundle, "process", "ten-minutes.wav", "out.wav", "--set", "Bit Depth=16" };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, build.host.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw std::runtime_error("cannot start " + build.host);
    int status = 0;
    rusage usage {};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    return { WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), elapsed.count(), static_cast<double>(usage.ru_maxrss) / 1024.0 };
}

std::string cpuName()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

void BM_HostProcessesTenMinutes(benchmark::State& state, const char* buildVariable)
{
    const char* folder = buildVariable != nullptr ? std::getenv(buildVariable) : nullptr;
    if (buildVariable != nullptr && folder == nullptr)
    {
        state.SkipWithError("QVN_PREVIOUS_BUILD names no build folder");
        return;
    }
    const Build build = buildAt(folder);
    longFile();
    double peakMb = 0.0;
    for (auto _ : state)
    {
        const ChildRun run = runProcess(build);
        if (run.status != 0)
        {
            state.SkipWithError(("the host ended with status " + std::to_string(run.status)).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakMb = std::max(peakMb, run.peakMb);
    }
    state.counters["peak_MB"] = peakMb;
    state.SetLabel(cpuName());
}

BENCHMARK_CAPTURE(BM_HostProcessesTenMinutes, previous, "QVN_PREVIOUS_BUILD")->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_HostProcessesTenMinutes, ours, nullptr)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
} // namespace
