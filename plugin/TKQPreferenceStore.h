#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

// The user's preference store: one JSON object per application id, kept in
// "<config folder>/Quorvane/<application id>.json" (the config folder is $XDG_CONFIG_HOME, else
// ~/.config). Values are held per process, so every instance in a host sees a value as soon as it
// is set; synchronize writes the values set here and takes in what other processes wrote.
//
// Threads: any; one mutex guards the process-wide values.
class TKQPreferenceStore
{
public:
    static TKQPreferenceStore& shared();

    // The stored value of the key, or null when there is none.
    nlohmann::json copyValue(const std::string& applicationId, const std::string& key);

    // Sets the value in memory; it reaches the file at the next synchronize.
    void setValue(const std::string& applicationId, const std::string& key, nlohmann::json value);

    // Rereads the file, lays the values set since the last synchronize over it and, when there were
    // any, replaces the file atomically. A failed write keeps them for the next synchronize.
    void synchronize(const std::string& applicationId);

    // The file of an application id, from the environment at the time of the call.
    static std::filesystem::path fileFor(const std::string& applicationId);

private:
    struct Domain
    {
        std::map<std::string, nlohmann::json> values;
        std::set<std::string> unsavedKeys;
        bool loaded = false;
    };

    // Keyed by file, so that a changed configuration folder starts from its own file.
    Domain& domainFor(const std::filesystem::path& file);

    static std::map<std::string, nlohmann::json> readFile(const std::filesystem::path& file);
    static bool writeFileAtomically(const std::filesystem::path& file, const std::map<std::string, nlohmann::json>& values);

    std::mutex mutex;
    std::map<std::filesystem::path, Domain> domains;
};
