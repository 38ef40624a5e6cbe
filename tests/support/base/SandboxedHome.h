#pragma once

#include "ScopedEnvironment.h"
#include "ScratchFolder.h"

#include <filesystem>
#include <string>

// A new empty folder standing in for the user's home for the life of the object: HOME, XDG_CONFIG_HOME
// and XDG_DATA_HOME point at its home/, config/ and data/ (made on first use by whoever writes there).
// The earlier values come back and the folder goes when it ends.
class SandboxedHome
{
public:
    explicit SandboxedHome(const std::string& prefix)
        : scratch(prefix),
          environment({ { "HOME", (scratch.path / "home").string() },
                        { "XDG_CONFIG_HOME", (scratch.path / "config").string() },
                        { "XDG_DATA_HOME", (scratch.path / "data").string() } })
    {
    }

    SandboxedHome(const SandboxedHome&) = delete;
    SandboxedHome& operator=(const SandboxedHome&) = delete;

private:
    const ScratchFolder scratch;
    const ScopedEnvironment environment;

public:
    const std::filesystem::path& folder = scratch.path;
};
