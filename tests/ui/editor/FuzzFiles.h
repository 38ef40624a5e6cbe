#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The fuzz run's plain file access: what a file holds now, and a file given exact bytes.
inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // A bare name (--write's file in the current folder) has no folder to make.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
