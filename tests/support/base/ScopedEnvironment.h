/*
 * Swaps environment variables in the constructor and replays the saved list in the destructor,
 * both through one setter where an empty optional means unset.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets environment variables (nullopt: unsets them) for the life of the object and puts the earlier
// values back when it ends.
class ScopedEnvironment
{
public:
    using Value = std::pair<const char*, std::optional<std::string>>;

    explicit ScopedEnvironment(std::initializer_list<Value> values)
    {
        for (const auto& [name, value] : values)
        {
            const char* before = std::getenv(name);
            // Copied before set runs, since setenv may invalidate the pointer from getenv; nullopt
            // marks a variable that was unset, not empty.
            saved.emplace_back(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
            set(name, value);
        }
    }

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved)
            set(name, value);
    }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void set(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    // Names are kept as bare pointers, so they must outlive the object, as string literals do.
    std::vector<Value> saved;
};
