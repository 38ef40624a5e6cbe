#pragma once

#include "base/ForeignEntry.h"

#include <cerrno>
#include <filesystem>

// How a write of a per-user file ended, as the one who asked for it tells the user: written; refused
// because another process holds the file's update lock, or because a link on the way may be another
// user's; or failed with the errno of the step that failed. Any thread.
struct WriteOutcome
{
    enum class Kind
    {
        written,
        busy,        // another process kept the file's update lock past the wait: trying later may succeed
        foreignLink, // a link on the way that someone else owns or could have put there: not followed
        failed,
    };

    Kind kind = Kind::failed;
    int error = 0;              // failed: the errno of the step that failed; 0 where no call failed
    std::filesystem::path link; // foreignLink: the link not followed (foreign.entry)
    ForeignEntry foreign;       // foreignLink: the entry not taken as the user's, and why (foreignEntryText)

    static WriteOutcome written() { return { Kind::written, 0, {}, {} }; }
    static WriteOutcome failedWith(int error) { return { Kind::failed, error, {}, {} }; }
    static WriteOutcome refusedAt(const ForeignEntry& entry) { return { Kind::foreignLink, EACCES, entry.entry, entry }; }

    bool wasWritten() const { return kind == Kind::written; }
    explicit operator bool() const { return wasWritten(); }
};
