// Exact-output regression tests of the audio path: QVNPublicDSP runs a generated signal (fixed
// seed, no library maths) through a table of cases, and a hash of every output bit is compared
// with the one committed in PublicDSPRegressionHashes.txt for the vector backend in use. Any
// changed bit fails and names the case and the backend.
//
// Backends whose outputs agree share one hash in the file (the backends with FMA round the
// on/off crossfade differently from the others, so those cases have two). A backend the
// processor lacks is skipped, and its committed hashes are kept.
//
// Regenerating the hashes is a deliberate step, to be reviewed in the diff like code:
//   QVN_UPDATE_REGRESSION=1 build/tests/dsp/qvn_dsp_tests --gtest_filter='*PublicDSPRegression*'
// The same code path then writes the hashes it computed instead of comparing them.
#include "dsp/QVNPublicDSP.h"

#include "dsp/BackendClasses.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
enum Parameter : unsigned
{
    power = 0,
    bitDepth = 1,
    ditherAmount = 2,
    autoBlanking = 3,
    noiseShaping = 4
};

// Parameter values as the processor passes them (unsnapped): indices into the choice lists.
struct Settings
{
    float power = 1.0f;
    float bitDepth = 2.0f;     // 0..6: 8, 12, 16, 20, 24, 32 bits, "Pass Thru"
    float ditherAmount = 2.0f; // "None", "Low", "Optimal", "High"
    float autoBlanking = 1.0f;
    float noiseShaping = 0.0f; // "Optimal", "None", "Low", "Medium", "High"
};

// A parameter change applied before the block that contains sample `at`.
struct Change
{
    size_t at;
    unsigned parameter;
    float value;
};

// An input sample replaced by a special value (NaN, infinity, a hot sample).
struct Spike
{
    size_t at;
    uint32_t channel;
    float value;
};

struct RegressionCase
{
    std::string name;
    Settings settings;
    double sampleRate = 48000.0;
    std::vector<uint32_t> blocks { 512 }; // host block sizes, repeated; prepared for the largest
    size_t length = 8192;
    uint32_t inputs = 2;
    uint32_t outputs = 2;
    std::vector<Change> changes;
    std::vector<Spike> spikes;
};

// splitmix64: the same stream on every platform, unlike the standard distributions.
struct NoiseSource
{
    uint64_t state;

    float next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // 24 random bits as a value in [-1, 1).
        return static_cast<float>(static_cast<int32_t>(z >> 40) - (1 << 23)) / static_cast<float>(1 << 23);
    }
};

// Per channel: a short silence (the engine starts blanked), a loud passage of a triangle wave and
// low-passed noise, a passage far below 16-bit resolution, digital silence, and the loud passage
// again. Only additions and multiplications, so the input has the same bits everywhere.
std::vector<std::vector<float>> generateInput(const RegressionCase& c)
{
    std::vector<std::vector<float>> input(c.inputs, std::vector<float>(c.length));
    for (uint32_t ch = 0; ch < c.inputs; ++ch)
    {
        NoiseSource noise { 0x5EED0000ull + ch };
        const double increment = (441.0 + 110.0 * ch) / c.sampleRate;
        double phase = 0.25 * ch;
        float lowpassed = 0.0f;
        for (size_t i = 0; i < c.length; ++i)
        {
            phase += increment;
            phase -= static_cast<double>(static_cast<int64_t>(phase));
            const float triangle = static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
            lowpassed += 0.1f * (noise.next() - lowpassed);
            const float loud = 0.45f * triangle + 0.9f * lowpassed;

            const size_t part = i * 20 / c.length; // twentieths of the signal
            float sample = 0.0f;
            if (part == 0)
                sample = 0.0f;
            else if (part < 9)
                sample = loud;
            else if (part < 12)
                sample = 3.0e-6f * loud;
            else if (part < 16)
                sample = 0.0f;
            else
                sample = loud;
            input[ch][i] = sample;
        }
    }
    for (const Spike& spike : c.spikes)
        input[spike.channel % c.inputs][spike.at] = spike.value;
    return input;
}

// FNV-1a over the bits of every output sample, channel after channel.
uint64_t hashOf(const std::vector<std::vector<float>>& output)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const auto& channel : output)
        for (const float sample : channel)
        {
            uint32_t bits;
            std::memcpy(&bits, &sample, sizeof bits);
            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xFFu;
                hash *= 0x100000001B3ull;
            }
        }
    return hash;
}

QVNAbstractDSP::HostConfig configFor(const RegressionCase& c)
{
    QVNAbstractDSP::HostConfig config;
    config.maxBlockSize = static_cast<int32_t>(*std::max_element(c.blocks.begin(), c.blocks.end()));
    config.sampleRate = c.sampleRate;
    config.numInputChannels = c.inputs;
    config.numOutputChannels = c.outputs;
    return config;
}

std::vector<std::vector<float>> runCase(const RegressionCase& c)
{
    const auto input = generateInput(c);
    QVNPublicDSP wrapper(configFor(c));
    QVNAbstractDSP& dsp = *wrapper.getDSP();
    const Settings& s = c.settings;
    dsp.setParameterValue(power, s.power, false);
    dsp.setParameterValue(bitDepth, s.bitDepth, false);
    dsp.setParameterValue(ditherAmount, s.ditherAmount, false);
    dsp.setParameterValue(autoBlanking, s.autoBlanking, false);
    dsp.setParameterValue(noiseShaping, s.noiseShaping, false);

    QVNAudioBuffer<float> hostInput(c.inputs);
    QVNAudioBuffer<float> hostOutput(c.outputs);
    std::vector<std::vector<float>> output(c.outputs, std::vector<float>(c.length));
    size_t start = 0;
    for (size_t b = 0; start < c.length; ++b)
    {
        const auto n = static_cast<uint32_t>(std::min<size_t>(c.blocks[b % c.blocks.size()], c.length - start));
        for (const Change& change : c.changes)
            if (change.at >= start && change.at < start + n)
                dsp.setParameterValue(change.parameter, change.value, false);
        for (uint32_t ch = 0; ch < c.inputs; ++ch)
            hostInput.pointChannelAt(ch, const_cast<float*>(input[ch].data()) + start);
        for (uint32_t ch = 0; ch < c.outputs; ++ch)
            hostOutput.pointChannelAt(ch, output[ch].data() + start);
        wrapper.process(hostInput, hostOutput, n, false);
        start += n;
    }
    return output;
}

std::string settingsName(const Settings& s)
{
    std::ostringstream name;
    name << "bd" << s.bitDepth << "_da" << s.ditherAmount << "_ns" << s.noiseShaping << "_ab" << s.autoBlanking;
    if (s.power == 0.0f)
        name << "_off";
    return name.str();
}

std::vector<RegressionCase> regressionCases()
{
    std::vector<RegressionCase> cases;

    // Every setting combination at one rate and block size.
    for (float bd = 0; bd <= 6; ++bd)
        for (float da = 0; da <= 3; ++da)
            for (float ns = 0; ns <= 4; ++ns)
            {
                RegressionCase c;
                c.settings = { 1.0f, bd, da, 1.0f, ns };
                c.name = "settings_" + settingsName(c.settings);
                cases.push_back(c);
            }
    for (float bd : { 0.0f, 2.0f, 4.0f })
        for (float ns : { 0.0f, 1.0f, 4.0f })
        {
            RegressionCase c;
            c.settings = { 1.0f, bd, 2.0f, 0.0f, ns };
            c.name = "settings_" + settingsName(c.settings);
            cases.push_back(c);
        }

    // Block sizes and sample rates, with shaping (whose filter follows the rate) and without.
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const uint32_t block : { 1u, 7u, 64u, 512u, 4096u })
            for (const float ns : { 1.0f, 3.0f })
            {
                RegressionCase c;
                c.settings = { 1.0f, 2.0f, 2.0f, 1.0f, ns };
                c.sampleRate = rate;
                c.blocks = { block };
                c.length = 6000;
                c.name = "rate" + std::to_string(static_cast<int>(rate)) + "_block" + std::to_string(block) + "_ns" + std::to_string(static_cast<int>(ns));
                cases.push_back(c);
            }

    // Host blocks that vary below the prepared size.
    {
        RegressionCase c;
        c.name = "varying_blocks";
        c.blocks = { 512, 100, 1, 333, 7, 64 };
        c.settings.noiseShaping = 4.0f;
        cases.push_back(c);
    }
    // Mono input spread to two outputs, and mono to mono.
    for (const uint32_t outputs : { 1u, 2u })
    {
        RegressionCase c;
        c.name = "mono_to_" + std::to_string(outputs);
        c.inputs = 1;
        c.outputs = outputs;
        c.settings.noiseShaping = 2.0f;
        c.changes = { { 3000, power, 0.0f } };
        cases.push_back(c);
    }

    // Auto blanking over a silence longer than the hold time, on and off, dithered and not.
    for (const float ab : { 0.0f, 1.0f })
        for (const float da : { 0.0f, 2.0f })
            for (const float ns : { 1.0f, 3.0f })
            {
                RegressionCase c;
                c.settings = { 1.0f, 2.0f, da, ab, ns };
                c.sampleRate = 44100.0;
                c.length = 44100 * 3; // 0.6 s of silence
                c.blocks = { 1024 };
                c.name = "blanking_" + settingsName(c.settings);
                cases.push_back(c);
            }
    {
        RegressionCase c;
        c.name = "blanking_switched_mid_stream";
        c.sampleRate = 44100.0;
        c.length = 44100 * 3;
        c.blocks = { 1024 };
        c.settings.noiseShaping = 3.0f;
        c.changes = { { 70000, autoBlanking, 0.0f }, { 100000, autoBlanking, 1.0f } };
        cases.push_back(c);
    }

    // "Master On/Off" changes mid-stream: off, back on inside the fade, off from the start, and
    // with other settings changing meanwhile.
    const std::vector<std::pair<std::string, std::vector<Change>>> powerScripts {
        { "power_off", { { 1500, power, 0.0f } } },
        { "power_off_on", { { 1500, power, 0.0f }, { 5000, power, 1.0f } } },
        { "power_off_on_inside_fade", { { 1500, power, 0.0f }, { 2200, power, 1.0f } } },
        { "power_off_on_off", { { 1500, power, 0.0f }, { 2200, power, 1.0f }, { 2800, power, 0.0f } } },
        { "power_on_from_off", { { 3000, power, 1.0f } } },
        { "power_with_setting_changes",
          { { 1000, bitDepth, 0.0f }, { 1500, power, 0.0f }, { 2600, noiseShaping, 4.0f }, { 4000, power, 1.0f }, { 5200, ditherAmount, 3.0f }, { 6000, bitDepth, 3.0f } } },
    };
    for (const auto& [name, script] : powerScripts)
        for (const uint32_t block : { 7u, 256u })
        {
            RegressionCase c;
            c.name = name + "_block" + std::to_string(block);
            c.blocks = { block };
            c.settings.noiseShaping = 3.0f;
            if (name == "power_on_from_off")
                c.settings.power = 0.0f;
            c.changes = script;
            cases.push_back(c);
        }
    {
        RegressionCase c;
        c.name = "settings_changed_mid_stream";
        c.blocks = { 256 };
        c.length = 16384;
        c.changes = { { 2000, noiseShaping, 2.0f }, { 4000, bitDepth, 0.0f }, { 6000, ditherAmount, 0.0f }, { 8000, noiseShaping, 1.0f }, { 10000, ditherAmount, 1.0f }, { 12000, bitDepth, 5.0f }, { 14000, bitDepth, 2.0f } };
        cases.push_back(c);
    }

    // Non-finite and hot input: the engine must recover afterwards, with shaping in use or with
    // an all-zero shaping filter ("None"), blanked or not.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<std::string, std::vector<Spike>>> spikeSets {
        { "nan", { { 2000, 0, nan } } },
        { "inf", { { 2000, 0, inf }, { 2001, 1, -inf } } },
        { "nan_in_silence", { { 5500, 0, nan }, { 5600, 1, inf } } },
        { "nan_run", { { 3000, 0, nan }, { 3001, 0, nan }, { 3002, 0, -inf }, { 3003, 1, nan } } },
        { "hot", { { 2500, 0, 1.5f }, { 2501, 1, -2.0f }, { 2502, 0, 3.0e38f } } },
    };
    for (const auto& [name, spikes] : spikeSets)
        for (const float ns : { 0.0f, 1.0f, 4.0f })
            for (const float ab : { 0.0f, 1.0f })
            {
                RegressionCase c;
                c.settings = { 1.0f, 2.0f, 2.0f, ab, ns };
                c.blocks = { 256 };
                c.spikes = spikes;
                c.name = name + "_" + settingsName(c.settings);
                cases.push_back(c);
            }
    for (const float da : { 0.0f, 3.0f })
    {
        RegressionCase c;
        c.settings = { 1.0f, 0.0f, da, 1.0f, 1.0f };
        c.spikes = spikeSets[3].second;
        c.name = "nan_run_" + settingsName(c.settings);
        cases.push_back(c);
    }

    // A single channel, which the engine runs on its own path: every rate, with the all-zero
    // filter and with shaping, sample by sample and in blocks; then non-finite input.
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
        for (const uint32_t block : { 1u, 512u })
            for (const float ns : { 1.0f, 3.0f })
            {
                RegressionCase c;
                c.settings = { 1.0f, 2.0f, 2.0f, 1.0f, ns };
                c.sampleRate = rate;
                c.blocks = { block };
                c.length = 6000;
                c.inputs = 1;
                c.outputs = 1;
                c.name = "mono_rate" + std::to_string(static_cast<int>(rate)) + "_block" + std::to_string(block) + "_ns" + std::to_string(static_cast<int>(ns));
                cases.push_back(c);
            }
    for (const auto& [name, spikes] : spikeSets)
        for (const float ns : { 0.0f, 1.0f, 4.0f })
        {
            RegressionCase c;
            c.settings = { 1.0f, 2.0f, 2.0f, 1.0f, ns };
            c.blocks = { 256 };
            c.inputs = 1;
            c.outputs = 1;
            c.spikes = spikes;
            c.name = "mono_" + name + "_" + settingsName(c.settings);
            cases.push_back(c);
        }

    // "None" and shaping in turn without a reset between them: the errors of the unshaped
    // passage (and a non-finite input in it) feed the filter that follows.
    const std::vector<std::pair<std::string, std::vector<Change>>> shapingScripts {
        { "none_then_shaped", { { 3000, noiseShaping, 0.0f } } },
        { "shaped_none_shaped", { { 2500, noiseShaping, 1.0f }, { 4500, noiseShaping, 4.0f } } },
    };
    for (const auto& [name, script] : shapingScripts)
        for (const uint32_t channels : { 1u, 2u })
            for (const uint32_t block : { 7u, 256u })
                for (const bool withNaN : { false, true })
                {
                    RegressionCase c;
                    c.settings.noiseShaping = name == "none_then_shaped" ? 1.0f : 0.0f;
                    c.blocks = { block };
                    c.inputs = channels;
                    c.outputs = channels;
                    c.changes = script;
                    if (withNaN)
                        c.spikes = { { 2600, 0, nan }, { 4000, 0, inf } };
                    c.name = name + (withNaN ? "_nan" : "") + "_ch" + std::to_string(channels) + "_block" + std::to_string(block);
                    cases.push_back(c);
                }
    return cases;
}

std::string hex(uint64_t hash)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// case -> backend -> hash
using HashTable = std::map<std::string, std::map<std::string, uint64_t>>;

// One line per case: the case name, then hash=backend,backend,... for each distinct hash.
HashTable readHashes(std::FILE* file)
{
    HashTable table;
    std::rewind(file);
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr)
    {
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name) || name[0] == '#')
            continue;
        std::string group;
        while (fields >> group)
        {
            const auto equals = group.find('=');
            const uint64_t hash = std::strtoull(group.substr(0, equals).c_str(), nullptr, 16);
            std::istringstream backends(group.substr(equals + 1));
            std::string backend;
            while (std::getline(backends, backend, ','))
                table[name][backend] = hash;
        }
    }
    return table;
}

void writeHashes(std::FILE* file, const HashTable& table, const std::vector<RegressionCase>& cases)
{
    std::string text = "# Output hashes of the QVNPublicDSP regression cases; see PublicDSPRegressionTest.cpp.\n"
                       "# <case> <hash>=<backend>[,<backend>...] ...\n";
    for (const RegressionCase& c : cases)
    {
        const auto found = table.find(c.name);
        if (found == table.end())
            continue;
        std::map<uint64_t, std::string> groups;
        for (const BackendClass& backend : backendClasses)
        {
            const auto hash = found->second.find(backend.name);
            if (hash == found->second.end())
                continue;
            std::string& members = groups[hash->second];
            members += (members.empty() ? "" : ",") + std::string(backend.name);
        }
        text += c.name;
        for (const auto& [hash, members] : groups)
            text += " " + hex(hash) + "=" + members;
        text += "\n";
    }
    ASSERT_EQ(::ftruncate(fileno(file), 0), 0);
    std::rewind(file);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::fflush(file);
}

bool updating()
{
    const char* flag = std::getenv("QVN_UPDATE_REGRESSION");
    return flag != nullptr && std::strcmp(flag, "1") == 0;
}

using PublicDSPRegression = WithBackendClass;
} // namespace

TEST_P(PublicDSPRegression, OutputMatchesTheCommittedHashes)
{
    const BackendClass& backend = GetParam();

    const auto cases = regressionCases();
    std::map<std::string, uint64_t> computed;
    for (const RegressionCase& c : cases)
        computed[c.name] = hashOf(runCase(c));

    // Other backends may update the same file from parallel runs: read, merge and write under a lock.
    std::FILE* file = std::fopen(QVN_REGRESSION_HASHES_FILE, updating() ? "a+" : "r");
    ASSERT_NE(file, nullptr) << "cannot open " << QVN_REGRESSION_HASHES_FILE;
    flock(fileno(file), LOCK_EX);
    HashTable committed = readHashes(file);
    if (updating())
    {
        for (const auto& [name, hash] : computed)
            committed[name][backend.name] = hash;
        writeHashes(file, committed, cases);
    }
    flock(fileno(file), LOCK_UN);
    std::fclose(file);
    if (updating())
        return;

    for (const RegressionCase& c : cases)
    {
        const auto forCase = committed.find(c.name);
        if (forCase == committed.end() || forCase->second.count(backend.name) == 0)
        {
            ADD_FAILURE() << "no committed hash for case " << c.name << " on " << backend.name
                          << "; run with QVN_UPDATE_REGRESSION=1 to record it";
            continue;
        }
        const uint64_t expected = forCase->second.at(backend.name);
        EXPECT_EQ(computed[c.name], expected) << "output of case " << c.name << " changed on " << backend.name
                                              << ": hash " << hex(computed[c.name]) << ", committed " << hex(expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PublicDSPRegression, ::testing::ValuesIn(backendClasses), backendClassName);
