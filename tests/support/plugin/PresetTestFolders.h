#pragma once

#include "base/FaultyFileSystemCalls.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>

// A fresh home folder (HOME points at it while the object lives) and a plug-in bundle folder,
// both under one temporary folder per test.
class PresetTestFolders
{
public:
    PresetTestFolders()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path()
               / ("qvn_presets_" + std::to_string(::getpid()) + "_" + test->test_suite_name() + "_" + test->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "home");
        std::filesystem::create_directories(root / "bundle" / "Contents" / "Resources");
        if (const char* home = std::getenv("HOME"))
            savedHome = home;
        ::setenv("HOME", (root / "home").c_str(), 1);
    }

    ~PresetTestFolders()
    {
        refusing.reset();
        ::setenv("HOME", savedHome.c_str(), 1);
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    PresetTestFolders(const PresetTestFolders&) = delete;
    PresetTestFolders& operator=(const PresetTestFolders&) = delete;

    std::filesystem::path userFolder() const { return root / "home" / "Music" / "Quorvane"; }
    std::filesystem::path userFile() const { return userFolder() / "QvnUserPresets.json"; }
    std::filesystem::path factoryFile() const { return root / "bundle" / "Contents" / "Resources" / "TKPresets.json"; }
    juce::File bundle() const { return juce::File((root / "bundle").string()); }

    void writeUser(const std::string& text) const
    {
        std::filesystem::create_directories(userFolder());
        write(userFile(), text);
    }
    void writeFactory(const std::string& text) const { write(factoryFile(), text); }

    static std::string read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Makes every later write of the user file fail; the file itself stays readable. Folder
    // permissions stop other users; root, who ignores them, meets EACCES creating the temporary as
    // they do (through FileSystemCalls, until unblockUserWrites or the end). A missing file's folder
    // is a plain file instead.
    void blockUserWrites() const
    {
        if (std::filesystem::exists(userFile()))
        {
            std::filesystem::permissions(userFolder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            refusingCalls.failing = FaultyFileSystemCalls::Step::temporaryOpen;
            refusingCalls.error = EACCES;
            refusing.emplace(refusingCalls);
        }
        else
        {
            std::filesystem::create_directories(userFolder().parent_path());
            write(userFolder(), "not a folder");
        }
    }

    // Undoes blockUserWrites over an existing file.
    void unblockUserWrites() const
    {
        refusing.reset();
        std::filesystem::permissions(userFolder(), std::filesystem::perms::owner_all);
    }

private:
    static void write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path root;
    std::string savedHome;
    mutable FaultyFileSystemCalls refusingCalls;
    mutable std::optional<ScopedFileSystemCalls> refusing;
};
