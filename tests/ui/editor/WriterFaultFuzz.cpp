/*
 * Saves through two writers while their file system calls fail or fall short, and checks that the
 * file is left whole. presetSaver and preferenceSaver first make one clean save to learn the old
 * text, the new text and the names that belong in the folder, then return a run function for the
 * rounds. Each round puts the old text back, draws a fault from the saver's name and the round
 * number, installs it around the save and hands the result to checkDisk. A failing round returns
 * false and explains itself in why.
 */
#include "WriterFaultFuzz.h"

#include "FuzzFiles.h"

#include "base/FaultyFileSystemCalls.h"
#include "base/HostileEntries.h"
#include "plugin/TKQAudioProcessor.h"
#include "plugin/TKQPreferenceStore.h"
#include "plugin/TKQPresetController.h"
#include "plugin/TKQPresetPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <utility>

namespace
{
namespace fs = std::filesystem;
using HostileEntries::namesIn;
using Step = FaultyFileSystemCalls::Step;

// Fixed, so that a failing round can be repeated from its saver name, round number and text size.
// std::hash may differ between standard libraries, and the draws with it.
constexpr uint64_t seed = 0x2545f4914f6cdd1dull;

// The calls of one save with the fault of its round, and what the fault lets the file be afterwards.
struct DrawnFault
{
    FaultyFileSystemCalls calls;
    std::string what;
    // The rename may have happened before the fault: a failed save may leave the new text in place.
    bool failsAfterRename = false;
};

DrawnFault drawFault(const std::string& saver, int round, size_t newSize)
{
    static constexpr std::pair<Step, const char*> steps[] = {
        { Step::lockFileOpen, "opening the lock file" },
        { Step::lockFileWriteOpen, "opening the lock file for writing" },
        { Step::lock, "locking" },
        { Step::temporaryLock, "locking the temporary" },
        { Step::everyLock, "every flock" },
        { Step::folderOpen, "opening the folder" },
        { Step::temporaryOpen, "creating the temporary" },
        { Step::modeChange, "setting the mode" },
        { Step::write, "every write" },
        { Step::sizeCheck, "the size check" },
        { Step::fileSync, "syncing the temporary" },
        { Step::rename, "the rename" },
        { Step::folderSync, "syncing the folder" },
        { Step::close, "closing the temporary" },
    };
    static constexpr int errors[] = { ENOSPC, EIO, EDQUOT, EROFS, EACCES, EXDEV, ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL };
    // A fresh generator per call makes a round independent of the ones before it.
    std::mt19937_64 random(seed ^ (std::hash<std::string>()(saver) << 1) ^ static_cast<uint64_t>(round));
    DrawnFault fault;
    // The kinds take turns: round 5 leaves remainder 1 and gets short writes, round 7 leaves 3 and
    // gets a failing step.
    switch (round % 4)
    {
    case 0:
        // From 0 to newSize inclusive: at 0 not a byte fits, at newSize the whole new text just
        // does.
        fault.calls.roomLeft = random() % (newSize + 1);
        fault.what = "a disk that fills after " + std::to_string(fault.calls.roomLeft) + " bytes";
        break;
    case 1:
        // 1 to 64 bytes, never 0, so a writer that loops over short writes still moves forward.
        fault.calls.largestWrite = 1 + random() % 64;
        fault.what = "writes of at most " + std::to_string(fault.calls.largestWrite) + " bytes";
        break;
    case 2:
        fault.calls.largestWrite = 1 + random() % (newSize + 1);
        // The return value hides the loss, so the writer has to notice it some other way, such as
        // by the file's size.
        fault.calls.writesClaimAll = true;
        fault.what = "writes that take half of at most " + std::to_string(fault.calls.largestWrite)
                      + " bytes and claim them all";
        break;
    default:
    {
        const auto& [step, stepName] = steps[random() % std::size(steps)];
        fault.calls.failing = step;
        fault.calls.error = errors[random() % std::size(errors)];
        // These two steps count as coming after the rename, when the new text is already in place.
        // If a save reports failure under another fault, checkDisk insists on the old text.
        fault.failsAfterRename = step == Step::folderSync || step == Step::close;
        fault.what = std::string(stepName) + " failing with " + std::strerror(fault.calls.error);
        break;
    }
    }
    return fault;
}

// The checks every saver makes after its save: the file is the old text or the new one as the save's
// outcome allows, and the folder holds what a clean save leaves there.
bool checkDisk(const fs::path& file, const std::string& before, const std::string& after, bool reported,
               const DrawnFault& fault, const std::set<std::string>& cleanNames, std::string& why)
{
    const std::string now = readBytes(file);
    bool ok = true;
    // A file cut short or mixed from both texts ends here, whatever the save reported.
    if (now != before && now != after)
    {
        ok = false;
        why = "the file is neither the old text nor the new one (" + std::to_string(now.size()) + " bytes)";
    }
    else if (reported && now != after)
    {
        ok = false;
        why = "a save reported as done left the old text";
    }
    else if (!reported && now == after && before != after && !fault.failsAfterRename)
    {
        // Equal texts are exempt, because then the content cannot tell whether a write took place.
        ok = false;
        why = "a save reported as failed before its rename left the new text";
    }
    for (const auto& name : namesIn(file.parent_path()))
        if (cleanNames.count(name) == 0)
        {
            ok = false;
            why = "left beside the file: " + name;
            // Removed so that the same leftover is not counted again in later rounds.
            fs::remove_all(file.parent_path() / name);
        }
    if (!ok)
        why += ", under " + fault.what;
    return ok;
}
} // namespace

WriterFaultSaver presetSaver(juce::TKQAudioProcessor& processor)
{
    // Held by reference in the returned saver, so the processor must outlive it.
    auto& presets = *processor.presetController;
    const fs::path file = TKQPresetPaths::resolveUserPath(TKQPresetPaths::userPresetPath).getFullPathName().toStdString();
    const TKQPresetController::PresetValues values { 1, 2, 1, 1, 3 };
    const auto save = [&presets, values] { return presets.savePreset("Faulted Save", "", "", "u-faulted", values).wasWritten(); };

    // The old text as the preset forms left it, and the new one a clean save makes of it.
    const std::string before = readBytes(file);
    // Runs with no fault installed. The fixed id and values matter: a later save from the old text
    // must yield these same bytes.
    save();
    const std::string after = readBytes(file);
    const std::set<std::string> cleanNames = namesIn(file.parent_path());

    WriterFaultSaver saver;
    saver.name = "preset saves";
    saver.run = [&presets, file, before, after, cleanNames, save](int round, std::string& why) {
        writeBytes(file, before);
        // Without the reload the controller would go on from the presets of the save before, not
        // from the old text just put back.
        presets.reloadPresets();
        DrawnFault fault = drawFault("preset saves", round, after.size());
        bool reported = false;
        {
            // The inner scope ends the fault before checkDisk reads the file and removes
            // leftovers.
            const ScopedFileSystemCalls installed(fault.calls);
            reported = save();
        }
        return checkDisk(file, before, after, reported, fault, cleanNames, why);
    };
    return saver;
}

WriterFaultSaver preferenceSaver(const fs::path& folder)
{
    const std::string applicationId = "com.quorvane";
    const auto configure = [folder, applicationId](const std::string& name) {
        // Has to be set before fileFor is asked for the path. It stays set, so the round's
        // synchronize calls work on the same file.
        setenv("XDG_CONFIG_HOME", (folder / name).c_str(), 1);
        return TKQPreferenceStore::fileFor(applicationId);
    };
    // The old text holds another product's keys; the new one adds a key of ours.
    const std::string before = R"({"UIScale": 140, "com.quorvane.0042.Window": {"x": 120, "y": 80}, "LicenceChecked": 1765843200})";
    const fs::path cleanFile = configure("clean");
    writeBytes(cleanFile, before);
    auto& store = TKQPreferenceStore::shared();
    store.setValue(applicationId, "Tooltips", 1);
    store.synchronize(applicationId);
    const std::string after = readBytes(cleanFile);
    const std::set<std::string> cleanNames = namesIn(cleanFile.parent_path());
    fs::remove_all(folder / "clean");

    WriterFaultSaver saver;
    saver.name = "preference saves";
    saver.run = [configure, applicationId, before, after, cleanNames, folder](int round, std::string& why) {
        const fs::path file = configure(std::to_string(round));
        writeBytes(file, before);
        auto& store = TKQPreferenceStore::shared();
        // Set before the fault is installed, so that the fault is in place only for synchronize.
        store.setValue(applicationId, "Tooltips", 1);
        DrawnFault fault = drawFault("preference saves", round, after.size());
        {
            const ScopedFileSystemCalls installed(fault.calls);
            store.synchronize(applicationId);
        }
        // Synchronize reports nothing: whether the value was kept shows in the next, clean one.
        const bool written = readBytes(file) == after;
        // Since written is read from the file itself, checkDisk is left to judge whether the text
        // is whole and what lies beside it.
        bool ok = checkDisk(file, before, after, written, fault, cleanNames, why);
        // The value is not set a second time: the store must still hold it from before the fault.
        // Where the first save succeeded, this one must leave the new text as it is.
        store.synchronize(applicationId);
        // Testing ok first keeps the reason checkDisk gave.
        if (ok && readBytes(file) != after)
        {
            ok = false;
            why = "the value of a failed save was not written by the next one, under " + fault.what;
        }
        fs::remove_all(folder / std::to_string(round));
        return ok;
    };
    return saver;
}
