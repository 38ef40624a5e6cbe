#pragma once

#include <filesystem>
#include <string>

// Where damaged versions of a file the user keeps are put aside before it is replaced or read anew:
// "<file>.damaged", then "<file>.damaged.1" and on, numbered in the order they were found. At most
// keptDamagedCopies are kept and none is ever overwritten, so the oldest (the user's own file) stays.
inline constexpr int keptDamagedCopies = 5;

inline std::filesystem::path damagedCopyOf(const std::filesystem::path& file, int number = 0)
{
    // Appended in steps: GCC 12 warns falsely about "." + a temporary string.
    std::string name = file.string() + ".damaged";
    if (number > 0)
    {
        name += '.';
        name += std::to_string(number);
    }
    return name;
}
