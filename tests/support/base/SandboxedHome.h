#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A new empty folder standing in for the user's home for the life of the object: HOME, XDG_CONFIG_HOME
// and XDG_DATA_HOME point at its home/, config/ and data/ (made on first use by whoever writes there).
// The earlier values come back and the folder goes when it ends.
class SandboxedHome
{
public:
    explicit SandboxedHome(const std::string& prefix) : folder(makeFolder(prefix))
    {
        for (const auto& [name, sub] : variables)
        {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            setenv(name, (folder / sub).c_str(), 1);
        }
    }

    ~SandboxedHome()
    {
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    SandboxedHome(const SandboxedHome&) = delete;
    SandboxedHome& operator=(const SandboxedHome&) = delete;

    const std::filesystem::path folder;

private:
    static std::filesystem::path makeFolder(const std::string& prefix)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder for " + prefix);
        return pattern;
    }

    static constexpr std::pair<const char*, const char*> variables[] = {
        { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" }
    };
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};
