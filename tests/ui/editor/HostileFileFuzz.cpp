// Damaged copies of a real file of each kind the plug-in reads (the preferences, the translations, the user
// presets, the plug-in state), each read the way the plug-in reads it and then written to where the plug-in
// writes. Nothing may crash, no file may take a second (five under AddressSanitizer), and what the user
// stored may not be lost: a file the reader rejects is never written over (a damaged preference or user
// preset file is first kept whole beside itself). Every third write of the preferences and the user presets meets a failing
// system call, after which the file must be as it was and the write not reported as done. Then as many saves
// of the user presets and the preferences, each under a fault of the writer's system calls drawn at random:
// the file stays the old text or becomes the new one.
//
// Usage: qvn_hostile_file_fuzz [--mutations N]
//            [--only preferences|translations|"user presets"|"plug-in state"|"preset saves"|"preference saves"]
//        qvn_hostile_file_fuzz --write <reader> <mutation> <file>   (the damaged copy of one mutation)
// Prints the figures of each reader; exits 1 when any check failed. A crash, a hang or a sanitizer's stop
// names its reader and mutation (or round) on stderr and copies the damaged copy to
// qvn_hostile_file_fuzz.failing-input in the current folder. Every damaged copy comes from a fixed seed and
// its mutation's number.

#include "FuzzMutator.h"
#include "FuzzFiles.h"
#include "WriterFaultFuzz.h"

#include "ui/editor/preferences/TKQUserPrefs.h"
#include "ui/drawing/TKDrawingJSON.h"

#include "base/DamagedFileCopies.h"
#include "base/FaultyFileSystemCalls.h"
#include "base/FuzzWatch.h"
#include "base/NestingLimitedJson.h"
#include "plugin/TKQAudioProcessor.h"
#include "plugin/TKQPreferenceStore.h"
#include "plugin/TKQPresetController.h"
#include "plugin/TKQPresetPaths.h"
#include "plugin/TKQStateBlob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr uint64_t seed = 0x9e3779b97f4a7c15ull;
#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer every read runs several times slower: the bound then catches only a read gone
// far beyond its normal cost.
constexpr double secondsAllowed = 5.0;
#else
constexpr double secondsAllowed = 1.0;
#endif
// A read still running after this long is a hang: the program stops and names the mutation.
constexpr int hangSeconds = 30;

bool parsesAsObject(const std::string& text, NumbersBeyondDouble numbers = NumbersBeyondDouble::damage)
{
    const auto parsed = parseNestingLimitedJson(text, numbers);
    return parsed.has_value() && parsed->is_object();
}

// The stores that write back what they read keep a number beyond a double as its text.
bool storeReadsAsObject(const std::string& text)
{
    return parsesAsObject(text, NumbersBeyondDouble::keepAsText);
}

// The preset store reads the text before the first NUL when only NULs follow it.
bool presetStoreReadsAsObject(const std::string& bytes)
{
    const size_t end = bytes.find('\0');
    if (end != std::string::npos && end > 0 && bytes.find_first_not_of('\0', end) == std::string::npos)
        return storeReadsAsObject(bytes.substr(0, end));
    return storeReadsAsObject(bytes);
}

// Every third write of a store meets one of the faults of a full disk, a failing device or a lock it
// cannot have, in turn; the others run on the system's calls.
std::optional<FaultyFileSystemCalls::Fault> writerFault(size_t run)
{
    if (run % 3 != 2)
        return std::nullopt;
    const auto faults = FaultyFileSystemCalls::storeFaults();
    return faults[(run / 3) % faults.size()];
}

// The calls a write runs on: ones that meet the fault, or the system's when there is none.
FaultyFileSystemCalls callsMeeting(const std::optional<FaultyFileSystemCalls::Fault>& fault)
{
    return fault ? FaultyFileSystemCalls(*fault) : FaultyFileSystemCalls();
}

// One reader under damaged copies of its real file.
struct Reader
{
    std::string name;
    std::string pristine;
    // Reads (and where the plug-in writes, writes) one damaged copy; false when a check failed, with why.
    std::function<bool(const std::string& damaged, std::string& why)> run;
    // Whether the reader refuses the copy as a whole.
    std::function<bool(const std::string& damaged)> rejects;
};

struct Figures
{
    int mutations = 0;
    int rejected = 0;
    int failures = 0;
    double slowestSeconds = 0.0;
    int slowestMutation = -1;

    // Runs mutation or round `number` and counts it; its time in seconds.
    double time(int number, const std::function<void()>& run)
    {
        const auto start = Clock::now();
        run();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

        ++mutations;
        if (seconds > slowestSeconds)
        {
            slowestSeconds = seconds;
            slowestMutation = number;
        }
        return seconds;
    }

    void fail(const std::string& why)
    {
        ++failures;
        std::cout << "FAIL " << FuzzWatch::currentCase << ": " << why << std::endl;
    }
};

std::string damagedCopy(const Reader& reader, int mutation)
{
    FuzzMutator mutator(seed ^ (std::hash<std::string>()(reader.name) << 1) ^ static_cast<uint64_t>(mutation));
    const auto kind = static_cast<FuzzMutator::Damage>(mutation % static_cast<int>(FuzzMutator::Damage::count));
    return mutator.damage(reader.pristine, kind);
}

Figures fuzz(const Reader& reader, int mutations)
{
    Figures figures;
    for (int mutation = 0; mutation < mutations; ++mutation)
    {
        const std::string damaged = damagedCopy(reader, mutation);
        const auto kind = static_cast<FuzzMutator::Damage>(mutation % static_cast<int>(FuzzMutator::Damage::count));
        const FuzzWatch::RunningInput running(
            reader.name + ", mutation " + std::to_string(mutation) + " (" + FuzzMutator::nameOf(kind) + ")", damaged);
        std::string why;
        bool ok = false;
        const double seconds = figures.time(mutation, [&] { ok = reader.run(damaged, why); });
        figures.rejected += reader.rejects(damaged) ? 1 : 0;
        if (!ok || seconds > secondsAllowed)
            figures.fail(ok ? "took " + std::to_string(seconds) + " s" : why);
    }
    return figures;
}

// Saves under faults, figured as the readers are (no save is rejected: a fault fails it or it goes through).
Figures fuzzSaves(const WriterFaultSaver& saver, int rounds)
{
    Figures figures;
    for (int round = 0; round < rounds; ++round)
    {
        const FuzzWatch::RunningInput running(saver.name + ", round " + std::to_string(round), std::string_view());
        std::string why;
        bool ok = false;
        figures.time(round, [&] { ok = saver.run(round, why); });
        if (!ok)
            figures.fail(why);
    }
    return figures;
}

// A home of its own for the whole run: HOME and the XDG folders point into it.
struct Sandbox
{
    Sandbox()
    {
        std::string pattern = (fs::temp_directory_path() / "qvn-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        root = pattern;
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "data-dirs").c_str(), 1);
        fs::create_directories(root / "home");
    }
    ~Sandbox() { fs::remove_all(root); }

    fs::path root;
};

// The maker-wide and the product's preference files as the editor leaves them, with the keys of the maker's
// other products in the shared one, damaged. Each mutation reads it in a configuration folder of its own (the
// store keeps what it read per file) and switches the tooltips, a maker-wide preference, as a user's click does.
Reader preferencesReader(const Sandbox& sandbox)
{
    const fs::path first = sandbox.root / "preferences" / "pristine";
    setenv("XDG_CONFIG_HOME", first.c_str(), 1);
    {
        TKQUserPrefs prefs;
        prefs.uiScale.set(140);
        prefs.tooltips.set(TKQUserPrefs::Tooltips::disabled);
        prefs.language.set(TKQLanguage::French);
    }
    const fs::path makerWide = TKQPreferenceStore::fileFor("com.quorvane");
    json shared = json::parse(readBytes(makerWide));
    auto ownKeys = std::make_shared<std::set<std::string>>();
    for (const auto& item : shared.items())
        ownKeys->insert(item.key());
    shared["com.quorvane.0042.Window"] = { { "x", 120 }, { "y", 80 }, { "maximised", false } };
    shared["LicenceChecked"] = 1765843200;
    shared["RecentFolders"] = { "/home/user/Music", "/home/user/Projects/Album" };

    Reader reader;
    reader.name = "preferences";
    reader.pristine = shared.dump(4);
    auto counter = std::make_shared<int>(0);
    const fs::path folder = sandbox.root / "preferences";
    reader.run = [folder, counter, ownKeys](const std::string& damaged, std::string& why) {
        const fs::path configuration = folder / std::to_string((*counter)++);
        setenv("XDG_CONFIG_HOME", configuration.c_str(), 1);
        const fs::path file = TKQPreferenceStore::fileFor("com.quorvane");
        writeBytes(file, damaged);
        const auto fault = writerFault(static_cast<size_t>(*counter));
        {
            FaultyFileSystemCalls calls = callsMeeting(fault);
            const ScopedFileSystemCalls installed(calls);
            TKQUserPrefs prefs;
            const bool tipsOn = prefs.tooltips.getValue() == TKQUserPrefs::Tooltips::enabled;
            prefs.tooltips.set(tipsOn ? TKQUserPrefs::Tooltips::disabled : TKQUserPrefs::Tooltips::enabled);
        }
        const std::string after = readBytes(file);
        const fs::path aside = damagedCopyOf(file);
        bool ok = true;
        if (fault)
        {
            ok = after == damaged;
            if (!ok)
                why = std::string("a write that met ") + fault->what + " changed the file";
        }
        else if (!storeReadsAsObject(damaged))
        {
            ok = after == damaged || (fs::exists(aside) && readBytes(aside) == damaged);
            if (!ok)
                why = "a rejected file was written over and its bytes are nowhere";
        }
        else
        {
            // Every key of another product keeps its value.
            const json before = *parseNestingLimitedJson(damaged, NumbersBeyondDouble::keepAsText);
            const auto now = parseNestingLimitedJson(after, NumbersBeyondDouble::keepAsText);
            ok = now.has_value() && now->is_object();
            for (const auto& item : before.items())
                if (ok && ownKeys->count(item.key()) == 0 && (!now->contains(item.key()) || (*now)[item.key()] != item.value()))
                {
                    ok = false;
                    why = "another product's key \"" + item.key() + "\" changed";
                }
            if (!now.has_value() || !now->is_object())
                why = "the file is no JSON object after the write";
        }
        fs::remove_all(configuration);
        return ok;
    };
    reader.rejects = [](const std::string& damaged) { return !storeReadsAsObject(damaged); };
    return reader;
}

// The translations the bundle ships, damaged in the user's data folder and merged into a fresh copy of the
// drawing, with the intact copy in the bundle to fall back on. The file is only ever read.
Reader translationsReader(const Sandbox& sandbox, TKDrawingJSON& drawing, std::shared_ptr<const json> pristineDrawing)
{
    const fs::path bundle = sandbox.root / "bundle";
    const fs::path relative = "v3.15.0/0093_i18n.gz";
    const std::string shipped = readBytes(QVN_TRANSLATIONS_FILE);
    writeBytes(bundle / "Contents" / "Resources" / relative, shipped);
    const fs::path file = sandbox.root / "data" / "Quorvane" / relative;

    Reader reader;
    reader.name = "translations";
    reader.pristine = decompressJSON(shipped.data(), shipped.size()).dump(1);
    reader.run = [&drawing, pristineDrawing, bundle, file](const std::string& damaged, std::string& why) {
        // Packed as the file is; every seventh copy is damaged after packing instead.
        juce::MemoryOutputStream packed;
        {
            juce::GZIPCompressorOutputStream gzip(packed, 1, 15 + 16);
            gzip.write(damaged.data(), damaged.size());
        }
        std::string bytes(static_cast<const char*>(packed.getData()), packed.getDataSize());
        if (std::hash<std::string>()(damaged) % 7 == 0 && !bytes.empty())
            bytes[bytes.size() / 2] ^= 0x5a;
        writeBytes(file, bytes);
        std::atomic_store(&drawing.json, pristineDrawing);
        mergeTranslations(drawing, bundle);
        const auto merged = drawing.document();
        if (merged == nullptr || !merged->is_object())
        {
            why = "the drawing is no object after the merge";
            return false;
        }
        if (readBytes(file) != bytes)
        {
            why = "the translations file was written";
            return false;
        }
        return true;
    };
    reader.rejects = [](const std::string& damaged) { return !parsesAsObject(damaged); };
    return reader;
}

// The user preset file as the preset forms leave it, reread and then saved into (a user's Save), as the
// preset browser and its forms do.
Reader presetsReader(juce::TKQAudioProcessor& processor)
{
    auto& presets = *processor.presetController;
    const TKQPresetController::PresetValues values { 1, 4, 1, 0, 2 };
    presets.savePreset("Bright Lo-Fi", "For the drum bus", "https://www.quorvane.com/tessaline/3.15.0?bd=4", "u-1", values);
    presets.savePreset("Twelve Bit", "", "", "u-2", { 1, 3, 2, 1, 0 });
    presets.savePreset("Mastering 16", "Noise shaping high\nfor the final bounce", "", "u-3", { 1, 2, 2, 1, 3 });
    presets.savePreset("Crushed", juce::String::fromUTF8("Zerst\xc3\xb6rt \xe2\x80\x93 \xc3\xa0 la 8 bit"), "", "u-4", { 1, 0, 0, 0, 0 });
    presets.setFavorite(2);
    const fs::path file = TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName().toStdString();

    Reader reader;
    reader.name = "user presets";
    reader.pristine = readBytes(file);
    auto runs = std::make_shared<size_t>(0);
    reader.run = [&presets, file, values, runs](const std::string& damaged, std::string& why) {
        writeBytes(file, damaged);
        presets.reloadPresets();
        const auto fault = writerFault((*runs)++);
        bool written = false;
        {
            FaultyFileSystemCalls calls = callsMeeting(fault);
            const ScopedFileSystemCalls installed(calls);
            written = presets.savePreset("Fuzz Save", "", "", "u-fuzz", values);
        }
        const std::string after = readBytes(file);
        bool ok = true;
        if (fault && (written || after != damaged))
        {
            ok = false;
            why = std::string("a save that met ") + fault->what + (written ? " was reported as saved" : " changed the file");
        }
        // An empty file holds nothing to lose: a save may write it. A rejected one only once its bytes are beside it.
        else if (!damaged.empty() && !presetStoreReadsAsObject(damaged) && after != damaged && readBytes(damagedCopyOf(file)) != damaged)
        {
            ok = false;
            why = "a rejected file was written over without its bytes kept beside it";
        }
        else if (written && !storeReadsAsObject(after))
        {
            ok = false;
            why = "a reported write left no JSON object";
        }
        else if (!written && after != damaged)
        {
            ok = false;
            why = "a failed write changed the file";
        }
        // The copy a save keeps of a damaged file goes, so that the next damaged copy is kept at the same name.
        fs::remove(damagedCopyOf(file));
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path() != file && entry.path() != file.string() + ".lock")
            {
                ok = false;
                why = "a file was left beside the user file: " + entry.path().filename().string();
                fs::remove_all(entry.path());
            }
        return ok;
    };
    reader.rejects = [](const std::string& damaged) { return !presetStoreReadsAsObject(damaged); };
    return reader;
}

// The state a host keeps in its project: parameters, a MIDI map, locks and the advanced pane, in JUCE's
// binary XML wrapper. Half the copies damage the XML inside an intact wrapper, half the whole blob.
Reader stateReader(juce::TKQAudioProcessor& processor)
{
    processor.parameters[1]->setValueNotifyingHost(4.0f / 6.0f);
    processor.parameters[4]->setValueNotifyingHost(3.0f / 4.0f);
    processor.pluginState.setMidiMapEntry({ 1, 7 }, 1);
    processor.pluginState.setMidiMapEntry({ 2, 74 }, 4);
    processor.pluginState.setParameterLockStates({ false, true, false, false, true });
    processor.pluginState.setAttribute("AdvancedPaneOpen", "1");
    juce::MemoryBlock blob;
    processor.getStateInformation(blob);
    auto pristineBlob = std::make_shared<juce::MemoryBlock>(blob);

    Reader reader;
    reader.name = "plug-in state";
    // The XML text behind the wrapper's magic number and length.
    reader.pristine = std::string(static_cast<const char*>(blob.getData()) + 8);
    reader.run = [&processor, pristineBlob](const std::string& damaged, std::string& why) {
        processor.setStateInformation(pristineBlob->getData(), static_cast<int>(pristineBlob->getSize()));
        std::array<float, 5> before {};
        for (size_t i = 0; i < before.size(); ++i)
            before[i] = processor.parameters[i]->getValue();

        juce::MemoryBlock copy(pristineBlob->getData(), 8);
        const bool wrapped = std::hash<std::string>()(damaged) % 2 == 0;
        if (wrapped)
        {
            const auto length = static_cast<uint32_t>(damaged.size());
            copy.copyFrom(&length, 4, 4);
            copy.append(damaged.data(), damaged.size() + 1);
        }
        else
        {
            copy.setSize(0);
            copy.append(damaged.data(), damaged.size());
        }
        const bool refused = TKQStateBlob::unwrap(copy.getData(), static_cast<int>(copy.getSize())) == nullptr;
        processor.setStateInformation(copy.getData(), static_cast<int>(copy.getSize()));
        if (refused)
            for (size_t i = 0; i < before.size(); ++i)
                if (processor.parameters[i]->getValue() != before[i])
                {
                    why = "a refused state changed parameter " + std::to_string(i);
                    return false;
                }
        return true;
    };
    reader.rejects = [](const std::string& damaged) {
        const auto length = static_cast<uint32_t>(damaged.size());
        juce::MemoryBlock copy;
        const uint32_t magic = 0x21324356;
        copy.append(&magic, 4);
        copy.append(&length, 4);
        copy.append(damaged.data(), damaged.size() + 1);
        return TKQStateBlob::unwrap(copy.getData(), static_cast<int>(copy.getSize())) == nullptr;
    };
    return reader;
}
} // namespace

int main(int argc, char** argv)
{
    int mutations = 10000;
    std::string only;
    std::vector<std::string> write;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--mutations" && i + 1 < argc)
            mutations = std::atoi(argv[++i]);
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--write" && i + 3 < argc)
            write = { argv[i + 1], argv[i + 2], argv[i + 3] }, i += 3;
        else
        {
            std::cerr << "usage: qvn_hostile_file_fuzz [--mutations N] [--only <reader>] | --write <reader> <mutation> <file>\n";
            return 2;
        }
    }

    FuzzWatch::start("qvn_hostile_file_fuzz", hangSeconds);

    Sandbox sandbox;
    juce::ScopedJuceInitialiser_GUI messageThread;
    auto processor = std::make_unique<juce::TKQAudioProcessor>();
    TKDrawingJSON drawing;
    const auto pristineDrawing = drawing.document();

    std::vector<Reader> readers;
    readers.push_back(preferencesReader(sandbox));
    readers.push_back(translationsReader(sandbox, drawing, pristineDrawing));
    readers.push_back(presetsReader(*processor));
    readers.push_back(stateReader(*processor));
    std::vector<WriterFaultSaver> savers;
    savers.push_back(presetSaver(*processor));
    savers.push_back(preferenceSaver(sandbox.root / "preference saves"));

    if (!write.empty())
    {
        for (const auto& reader : readers)
            if (reader.name == write[0])
            {
                writeBytes(write[2], damagedCopy(reader, std::atoi(write[1].c_str())));
                return 0;
            }
        std::cerr << "no reader " << write[0] << "\n";
        return 2;
    }

    if (!only.empty() && std::none_of(readers.begin(), readers.end(), [&](const Reader& r) { return r.name == only; })
        && std::none_of(savers.begin(), savers.end(), [&](const WriterFaultSaver& s) { return s.name == only; }))
    {
        std::cerr << "no reader " << only << "\n";
        return 2;
    }

    int failures = 0;
    std::printf("%-14s %10s %9s %9s %12s\n", "reader", "mutations", "rejected", "failures", "slowest ms");
    for (const auto& reader : readers)
    {
        if (!only.empty() && reader.name != only)
            continue;
        const Figures figures = fuzz(reader, mutations);
        failures += figures.failures;
        std::printf("%-14s %10d %9d %9d %12.1f (mutation %d)\n", reader.name.c_str(), figures.mutations, figures.rejected,
                    figures.failures, figures.slowestSeconds * 1000.0, figures.slowestMutation);
        std::fflush(stdout);
    }
    for (const auto& saver : savers)
    {
        if (!only.empty() && saver.name != only)
            continue;
        const Figures figures = fuzzSaves(saver, mutations);
        failures += figures.failures;
        std::printf("%-14s %10d %9s %9d %12.1f (round %d)\n", saver.name.c_str(), figures.mutations, "-", figures.failures,
                    figures.slowestSeconds * 1000.0, figures.slowestMutation);
        std::fflush(stdout);
    }
    processor.reset();
    return failures == 0 ? 0 : 1;
}
