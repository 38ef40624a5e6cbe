/*
 * Keeps preferences in process-wide maps and exchanges them with JSON files that other processes
 * may also write. The first access loads a file through domainFor; setValue then changes only
 * memory and marks the key. A synchronize with marked keys locks the file, rereads it, lays those
 * keys over what it read and writes the result. Keys stay marked until a write succeeds, so a held
 * or failed attempt can be repeated. Calls that touch the values take the mutex and the private
 * steps rely on it; the problem kept for an editor has a second mutex, taken inside the first.
 */
#include "plugin/TKQPreferenceStore.h"

#include "base/AtomicFileWriter.h"
#include "base/DamagedFileCopies.h"
#include "base/EntryProblem.h"
#include "base/FileContents.h"
#include "base/FileUpdateLock.h"
#include "base/JsonNumberText.h"
#include "base/NestingLimitedJson.h"
#include "base/UserHomeFolder.h"
#include "base/WriteDestination.h"
#include "product/ProductDefinition.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <utility>

namespace
{
// Empty without a home: a shared folder (the temporary one) would let another user plant the file.
std::filesystem::path configurationFolder()
{
    // A relative value such as "config" is passed over, because it would name another folder for
    // each working directory.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return xdg;
    if (const std::filesystem::path home = userHomeFolder(); !home.empty())
        return home / ".config";
    return {};
}

std::string writtenText(const std::map<std::string, nlohmann::json>& values)
{
    // Starting from an object makes an empty map print as {}; a default json would print null,
    // which readFile takes for damage.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values)
        object[key] = value;
    // Bytes that are not UTF-8 are replaced rather than losing the whole file.
    return JsonNumberText::dump(object, 4, nlohmann::json::error_handler_t::replace) + "\n";
}
} // namespace

TKQPreferenceStore& TKQPreferenceStore::shared()
{
    static TKQPreferenceStore store;
    return store;
}

std::filesystem::path TKQPreferenceStore::fileFor(const std::string& applicationId)
{
    const std::filesystem::path folder = configurationFolder();
    return folder.empty() ? folder : folder / "Quorvane" / (applicationId + ".json");
}

nlohmann::json TKQPreferenceStore::copyValue(const std::string& applicationId, const std::string& key)
{
    const std::lock_guard lock(mutex);
    const Domain& domain = domainFor(applicationId, fileFor(applicationId));
    const auto found = domain.values.find(key);
    // Returned as a copy, so the caller holds nothing that another thread could change once the
    // mutex is released.
    return found != domain.values.end() ? found->second : nlohmann::json();
}

void TKQPreferenceStore::setValue(const std::string& applicationId, const std::string& key, nlohmann::json value)
{
    const std::lock_guard lock(mutex);
    Domain& domain = domainFor(applicationId, fileFor(applicationId));
    domain.values[key] = std::move(value);
    // Marked even when the value equals the old one, so that this process's choice wins over the
    // file at the next merge.
    domain.unsavedKeys.insert(key);
}

std::string TKQPreferenceStore::keepDamagedBytes(const std::filesystem::path& file, const std::string& bytes, mode_t mode)
{
    // Another product that keeps writing what we cannot read leaves the same bytes each time: kept once.
    std::optional<std::filesystem::path> freeCopy;
    // Looks at the names in turn even after a free one was found, since the same bytes may sit
    // behind a gap: with number 0 free and number 1 holding them, nothing is written.
    for (int number = 0; number < keptDamagedCopies; ++number)
    {
        const auto copy = damagedCopyOf(file, number);
        const FileContents kept = readWholeFile(copy, largestDamagedFileBytes);
        if (kept.status == FileContents::Status::read && kept.bytes == bytes)
            return {};
        // A name whose entry is there but cannot be read is neither a match nor free, so it counts
        // as taken.
        if (kept.status == FileContents::Status::absent && !freeCopy)
            freeCopy = copy;
    }
    if (!freeCopy)
        return "it is damaged, and every name beside it for a copy (" + damagedCopyOf(file).filename().string() + " to "
               + damagedCopyOf(file, keptDamagedCopies - 1).filename().string() + ") is taken";
    // Kept copies are never overwritten: the first is the user's own file. A private file's copy
    // stays private.
    const WriteOutcome copied = writeFileAtomically(writeDestinationOf(*freeCopy), bytes, largestDamagedFileBytes, mode);
    return copied ? std::string() : "it is damaged, and its copy " + freeCopy->string() + " could not be written: " + reasonOf(*freeCopy, copied);
}

std::optional<TKQPreferenceStore::Problem> TKQPreferenceStore::takeProblemToTell()
{
    const std::lock_guard lock(problemMutex);
    // Set only when there is a problem to hand over; from then on holdForAnEditor accepts no
    // other. A problem withdrawn before it was taken leaves room for a later one.
    if (problemToTell)
        problemTold = true;
    return std::exchange(problemToTell, std::nullopt);
}

std::optional<std::string> TKQPreferenceStore::problemOf(const std::string& applicationId)
{
    const std::lock_guard lock(mutex);
    // Asking loads a file not used before, so this call can itself be the one that finds the
    // problem.
    return domainFor(applicationId, fileFor(applicationId)).problem;
}

void TKQPreferenceStore::tellOfProblem(Domain& domain, const std::filesystem::path& file, const std::string& reason)
{
    // Updated ahead of the early return, so problemOf follows a changed cause although stderr gets
    // only the first.
    domain.problem = reason;
    if (domain.toldOfProblem)
        return;
    domain.toldOfProblem = true;
    std::fprintf(stderr, "%s: the preferences \"%s\" cannot be kept: %s. What is set in this run lasts only until it ends.\n",
                 displayNames.front().c_str(), file.c_str(), reason.c_str());
    holdForAnEditor(Problem { file, reason });
}

void TKQPreferenceStore::holdForAnEditor(Problem problem)
{
    // Reached with the values' mutex held. The order is mutex, then problemMutex; taking them the
    // other way round elsewhere could deadlock.
    const std::lock_guard lock(problemMutex);
    if (!problemTold && !problemToTell)
        problemToTell = std::move(problem);
}

void TKQPreferenceStore::withdrawProblem(const std::filesystem::path& file)
{
    const std::lock_guard lock(problemMutex);
    // A problem of another file stays, as this file's successful write says nothing about it.
    if (problemToTell && problemToTell->file == file)
        problemToTell.reset();
}

std::string TKQPreferenceStore::reasonOf(const std::filesystem::path& file, const WriteOutcome& outcome)
{
    if (outcome.kind == WriteOutcome::Kind::foreignLink)
        return foreignEntryClause(outcome.foreign);
    const std::string problem = entryProblem(file, outcome.error);
    return problem.empty() ? "it could not be written" : problem;
}

void TKQPreferenceStore::synchronize(const std::string& applicationId)
{
    const std::lock_guard lock(mutex);
    const auto file = fileFor(applicationId);
    Domain& domain = domainFor(applicationId, file);
    // Never waited for on the message thread: values another process's hold keeps out stay for later.
    if (!file.empty())
        synchronizeFile(domain, file, std::chrono::milliseconds(0));
}

bool TKQPreferenceStore::hasHeldFiles()
{
    const std::lock_guard lock(mutex);
    // Answers from the flags left by earlier synchronizes and tries no lock.
    return std::any_of(domains.begin(), domains.end(), [](const auto& entry) { return entry.second.heldByAnother && isInUse(entry.first, entry.second); });
}

bool TKQPreferenceStore::synchronizeHeldFiles()
{
    const std::lock_guard lock(mutex);
    bool held = false;
    for (auto& [file, domain] : domains)
        if (domain.heldByAnother && isInUse(file, domain))
        {
            synchronizeFile(domain, file, std::chrono::milliseconds(0));
            // Read after the call, because synchronizeFile sets the flag anew.
            held = held || domain.heldByAnother;
        }
    return held;
}

bool TKQPreferenceStore::synchronizeUnwritten(std::chrono::milliseconds longestWait)
{
    const std::lock_guard lock(mutex);
    // One bound for all files: a holder that never lets go of two files costs no more than of one.
    const auto deadline = std::chrono::steady_clock::now() + longestWait;
    bool held = false;
    for (auto& [file, domain] : domains)
        if (!domain.unsavedKeys.empty() && isInUse(file, domain))
        {
            // What remains of the common bound: with 1000 ms in all and 700 ms spent on the first
            // file, the second may wait 300 ms. Past the deadline the difference is negative and
            // is raised to 0, so the remaining files are still tried without waiting.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            synchronizeFile(domain, file, std::max(left, std::chrono::milliseconds(0)));
            held = held || domain.heldByAnother;
        }
    return held;
}

void TKQPreferenceStore::synchronizeFile(Domain& domain, const std::filesystem::path& file, std::chrono::milliseconds longestWait)
{
    // Another process's synchronize in between would be lost: reading, merging and writing take turns.
    // The lock's walk is the one the read and the write go through.
    std::optional<FileUpdateLock> fileLock;
    if (!domain.unsavedKeys.empty())
        fileLock.emplace(file, longestWait, MissingFolders::make);
    // False as well when there was nothing to write, since no lock was tried then. It is set
    // before the early return below, so an unreadable file does not keep an old flag.
    domain.heldByAnother = fileLock && fileLock->outcome() == FileUpdateLock::Outcome::busy;

    // A file held by another is read all the same, so its values are taken in even while the ones
    // set here must wait.
    FileSnapshot snapshot = fileLock ? readFile(fileLock->destination()) : readFile(writeDestinationOf(file));
    if (snapshot.state == FileSnapshot::State::foreignLink)
        tellOfForeignLink(domain, file, snapshot.foreignLink);
    if (snapshot.state == FileSnapshot::State::unreadable)
        tellOfProblem(domain, file, reasonOf(file, WriteOutcome::failedWith(snapshot.error)));
    // Leaves values and unsavedKeys untouched, so the next synchronize starts with the same keys.
    if (snapshot.state == FileSnapshot::State::unreadable || snapshot.state == FileSnapshot::State::foreignLink)
        return;

    // A damaged file holds nothing this process can read: what it knows stands in for it.
    auto merged = snapshot.state == FileSnapshot::State::damaged ? domain.values : std::move(snapshot.values);
    // Only keys set here override the file. With a=1 and b=2 known, b=3 set here and a=5 written
    // by another process, the merge gives a=5 and b=3. A key that is gone from the file goes from
    // memory too unless it is unsaved; an absent file counts as empty.
    for (const auto& key : domain.unsavedKeys)
        merged[key] = domain.values[key];

    if (fileLock && fileLock->allowsWriting())
    {
        // Other products' keys may be in a damaged file: its bytes go aside first, or it stays.
        const std::string notKept = snapshot.state == FileSnapshot::State::damaged
                                        ? keepDamagedBytes(file, snapshot.damagedBytes, snapshot.damagedMode)
                                        : std::string();
        // After a failed write the keys stay unsaved, so that a later synchronize writes them.
        const WriteOutcome written = notKept.empty() ? writeFileAtomically(fileLock->destination(), writtenText(merged), maximumFileBytes)
                                                     : WriteOutcome::failedWith(0);
        // When the bytes could not be put aside, written is a failure without a real error number,
        // so notKept is tested before its kind to report the true reason.
        if (written)
        {
            domain.unsavedKeys.clear();
            // toldOfProblem stays set, so a problem that returns shows in problemOf but is not
            // printed again.
            domain.problem.reset();
            withdrawProblem(file);
        }
        else if (!notKept.empty())
            tellOfProblem(domain, file, notKept);
        else if (written.kind == WriteOutcome::Kind::foreignLink)
            tellOfForeignLink(domain, file, written.foreign);
        else
            tellOfProblem(domain, file, reasonOf(fileLock->destination().path, written));
    }
    // Reached also when the write failed or was not allowed: the process goes on with the merged
    // values, and the keys still marked are laid over the file again next time.
    domain.values = std::move(merged);
}

TKQPreferenceStore::Domain& TKQPreferenceStore::domainFor(const std::string& applicationId, const std::filesystem::path& file)
{
    if (file.empty())
        return inMemory[applicationId];
    // std::map does not move its entries, so the returned reference survives the adding of other
    // domains. The caller must hold the mutex for as long as it uses it.
    Domain& domain = domains[file];
    if (!domain.loaded)
    {
        FileSnapshot snapshot = readFile(writeDestinationOf(file));
        if (snapshot.state == FileSnapshot::State::foreignLink)
            tellOfForeignLink(domain, file, snapshot.foreignLink);
        if (snapshot.state == FileSnapshot::State::unreadable)
            tellOfProblem(domain, file, reasonOf(file, WriteOutcome::failedWith(snapshot.error)));
        domain.values = std::move(snapshot.values);
        // Set whatever the read found. An unreadable or damaged file starts with no values here,
        // and only a synchronize reads it again.
        domain.loaded = true;
        domain.applicationId = applicationId;
    }
    return domain;
}

bool TKQPreferenceStore::isInUse(const std::filesystem::path& file, const Domain& domain)
{
    // fileFor looks at the environment anew: once XDG_CONFIG_HOME changes from /a to /b, a domain
    // filed under /a no longer matches.
    return fileFor(domain.applicationId) == file;
}

TKQPreferenceStore::FileSnapshot TKQPreferenceStore::readFile(const WriteDestination& destination)
{
    // Read under the larger bound, so a file of 2 MiB arrives whole: it is too big to be parsed,
    // but its bytes can still be copied aside.
    FileContents contents = readWholeFile(destination, largestDamagedFileBytes);
    FileSnapshot snapshot;
    switch (contents.status)
    {
        case FileContents::Status::absent:
            return snapshot;
        case FileContents::Status::unreadable:
            snapshot.state = FileSnapshot::State::unreadable;
            snapshot.error = contents.error;
            return snapshot;
        case FileContents::Status::foreignLink:
            snapshot.state = FileSnapshot::State::foreignLink;
            snapshot.foreignLink = std::move(contents.foreign);
            return snapshot;
        case FileContents::Status::read:
            break;
    }
    // Another product's number beyond a double spoils only its own key: it is written back as it was.
    // A file over the bound is damaged unparsed: its parse would cost far beyond a real file's.
    const auto parsed = contents.bytes.size() <= maximumFileBytes ? parseNestingLimitedJson(contents.bytes, NumbersBeyondDouble::keepAsText)
                                                                   : std::nullopt;
    // Valid JSON that is no object, such as [1, 2], is damage too, because the values are an
    // object's members.
    if (!parsed || !parsed->is_object())
    {
        snapshot.state = FileSnapshot::State::damaged;
        snapshot.damagedBytes = std::move(contents.bytes);
        snapshot.damagedMode = contents.mode;
        return snapshot;
    }
    snapshot.state = FileSnapshot::State::intact;
    for (const auto& [key, value] : parsed->items())
        snapshot.values[key] = value;
    return snapshot;
}

// The caller picks the bound: preference text gets maximumFileBytes, so that readFile will parse
// it again, and a damaged copy gets the larger one its bytes were read under.
WriteOutcome TKQPreferenceStore::writeFileAtomically(const WriteDestination& destination, const std::string& text, size_t maximumBytes,
                                                      std::optional<mode_t> mode)
{
    return AtomicFileWriter::replaceContents(destination, text, maximumBytes, AtomicFileWriter::TemporaryNaming::dottedSuffix, mode);
}

void TKQPreferenceStore::tellOfForeignLink(Domain& domain, const std::filesystem::path& file, const ForeignEntry& entry)
{
    const std::string reason = reasonOf(file, WriteOutcome::refusedAt(entry));
    domain.problem = reason;
    // Kept apart from toldOfProblem, so one file can be reported once for a link and once for
    // another problem.
    if (domain.toldOfForeignLink)
        return;
    domain.toldOfForeignLink = true;
    holdForAnEditor(Problem { file, reason });
    std::fprintf(stderr, "%s: the preferences \"%s\" are not used: %s They are kept in memory for this run and nothing is written.\n",
                 displayNames.front().c_str(), file.c_str(), foreignEntryText(entry).c_str());
}
