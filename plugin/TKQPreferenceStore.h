#pragma once

#include "base/WriteOutcome.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

struct WriteDestination;

// The user's preference store: one JSON object per application id, kept in
// "<config folder>/Quorvane/<application id>.json" (the config folder is $XDG_CONFIG_HOME, else
// ~/.config). Values are held per process, so every instance in a host sees a value as soon as it
// is set; synchronize writes the values set here and takes in what other processes wrote. Without a
// config folder (no absolute $XDG_CONFIG_HOME and no home) the values live in memory for the run.
//
// The maker-wide file is shared with other products, so nothing in it is lost: a file that is
// there but cannot be read is never written (values set here live in memory for the run), and a
// damaged one (no JSON object, nested too deep, a member named twice) is copied whole to
// "<file>.damaged", with the file's mode, before it is replaced; later damaged versions go to
// "<file>.damaged.1" and on (damagedCopyOf). A version already kept is not copied again; once all
// keptDamagedCopies are taken by other versions a damaged file stays as it is.
// A number beyond a double is no damage: it is kept as its text and written back as it was.
//
// A file whose values cannot be kept (it cannot be read, or written: a full disk, a mode or owner that
// refuses this user, a FIFO or socket at its name, a damaged file no copy of which could be kept, a link
// on the way that is another user's) is told once per file on stderr, and the first such problem of the
// run is held for an editor to show (takeProblemToTell), as a host shows no stderr.
//
// Threads: any; one mutex guards the process-wide values (held while synchronizeUnwritten waits).
class TKQPreferenceStore
{
public:
    static TKQPreferenceStore& shared();

    // The stored value of the key, or null when there is none.
    nlohmann::json copyValue(const std::string& applicationId, const std::string& key);

    // Sets the value in memory; it reaches the file at the next synchronize.
    void setValue(const std::string& applicationId, const std::string& key, nlohmann::json value);

    // Rereads the file, lays the values set since the last synchronize over it and, when there were
    // any, replaces the file atomically (a link stays and its target is replaced; the mode is kept),
    // all under the file's update lock, so that another process's values in between are kept. The
    // lock is tried once and never waited for: while another process holds it, and after a failed
    // write (or a text over maximumFileBytes), and while a link on the way is another user's, the
    // values stay for a later synchronize (a held file is tried again by TKQPreferenceRetry); where no
    // lock can be had (FileUpdateLock) the file is written unlocked. Over a damaged file the values this
    // process holds are laid instead; an unreadable file is left as it is and the values stay in memory.
    // A link on the way that someone else owns or could have put there (WriteDestination) is neither read
    // nor written: the values stay in memory, and stderr says so once per file.
    void synchronize(const std::string& applicationId);

    // Whether the last synchronize of any file found it held by another process.
    bool hasHeldFiles();
    // Synchronizes again, without waiting, the files whose last synchronize found them held by another
    // process. Whether any is still held. Only files of the configuration folder in use count here and
    // below: one the environment no longer names is left as synchronize leaves it.
    bool synchronizeHeldFiles();
    // Synchronizes every file whose values are not all written yet, waiting for another process's
    // hold at most longestWait in all. Whether any is still held. Nothing is read when all is written.
    bool synchronizeUnwritten(std::chrono::milliseconds longestWait);

    // A file whose values this run cannot keep, and why ("Permission denied", "No space left on device").
    struct Problem
    {
        std::filesystem::path file;
        std::string reason;

        bool operator==(const Problem&) const = default;
    };
    // The first problem of the run, once: what an editor tells the user. Nothing before there is one, after
    // it was taken, and once a later synchronize of its file wrote it after all. Never waits for a synchronize.
    std::optional<Problem> takeProblemToTell();
    // Why the file of the application id cannot keep its values now; nothing while it can (since its last
    // successful write) or before anything was found wrong.
    std::optional<std::string> problemOf(const std::string& applicationId);

    // The file of an application id, from the environment at the time of the call; empty when there
    // is no config folder.
    static std::filesystem::path fileFor(const std::string& applicationId);

    // Preference files hold a few KiB. A larger file is damaged (bound as the Standalone's settings file
    // is), so that reading it costs what a real file of its size costs; up to largestDamagedFileBytes its
    // bytes are copied aside as any damaged file's, a larger one is left alone as unreadable.
    static constexpr size_t maximumFileBytes = 1024 * 1024;
    static constexpr size_t largestDamagedFileBytes = 16 * 1024 * 1024;

private:
    struct Domain
    {
        std::map<std::string, nlohmann::json> values;
        std::set<std::string> unsavedKeys;
        bool heldByAnother = false; // at the last synchronize that had values to write
        bool loaded = false;
        bool toldOfForeignLink = false;
        bool toldOfProblem = false;
        std::optional<std::string> problem;
        std::string applicationId;
    };

    // What the file held when it was read.
    struct FileSnapshot
    {
        enum class State
        {
            absent,
            intact,
            damaged,
            unreadable,
            foreignLink,
        };
        State state = State::absent;
        std::map<std::string, nlohmann::json> values; // intact only
        ForeignEntry foreignLink;                     // the entry not taken as the user's, and why
        int error = 0;                                // unreadable: the errno of the read, 0 for no regular file
        std::string damagedBytes;
        mode_t damagedMode = 0;
    };

    // Keyed by file, so that a changed configuration folder starts from its own file; by application
    // id in memory without a file.
    Domain& domainFor(const std::string& applicationId, const std::filesystem::path& file);

    // Whether the environment still names the file for the domain's application id.
    static bool isInUse(const std::filesystem::path& file, const Domain& domain);
    void synchronizeFile(Domain& domain, const std::filesystem::path& file, std::chrono::milliseconds longestWait);
    static FileSnapshot readFile(const WriteDestination& destination);
    void tellOfForeignLink(Domain& domain, const std::filesystem::path& file, const ForeignEntry& entry);
    // stderr, once per file, and the run's problem for an editor when it has none yet.
    void tellOfProblem(Domain& domain, const std::filesystem::path& file, const std::string& reason);
    // The run's problem for an editor, when it has none yet and none was told.
    void holdForAnEditor(Problem problem);
    // A write of the file succeeded: a problem of it not yet told in an editor is past.
    void withdrawProblem(const std::filesystem::path& file);
    // Why the bytes are in no kept copy; empty when one holds them (made now or before).
    static std::string keepDamagedBytes(const std::filesystem::path& file, const std::string& bytes, mode_t mode);
    static WriteOutcome writeFileAtomically(const WriteDestination& destination, const std::string& text, size_t maximumBytes,
                                            std::optional<mode_t> mode = std::nullopt);
    // Why a write of the file ended as it did, in words.
    static std::string reasonOf(const std::filesystem::path& file, const WriteOutcome& outcome);

    std::mutex mutex;
    std::map<std::filesystem::path, Domain> domains;
    std::map<std::string, Domain> inMemory;

    // Apart from the values' mutex, which a synchronize holds while it waits for another process.
    std::mutex problemMutex;
    std::optional<Problem> problemToTell;
    bool problemTold = false;
};
