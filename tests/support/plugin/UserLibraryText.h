#pragma once

#include <cstddef>
#include <string>

// The text of a user preset file of `count` presets, `perSection` to a section ("Section <n>"), named
// "Preset <i>" with uuids "u-<i>". Every seventh preset has a note that wraps onto several lines of the
// browser, so rows differ in height as in a real library and a row's place depends on the heights above it.
inline std::string userLibraryText(size_t count, size_t perSection)
{
    std::string text = R"({"TS3X": {"sections": [)";
    for (size_t first = 0; first < count; first += perSection)
    {
        text += std::string(first ? "," : "") + R"({"section": "Section )" + std::to_string(first / perSection)
                + R"(", "presets": [)";
        for (size_t i = first; i < count && i < first + perSection; ++i)
        {
            const std::string note = i % 7 == 3 ? "a note long enough to wrap onto more lines of the list, about where this "
                                                  "preset came from and what it is for, number "
                                                      + std::to_string(i)
                                                : "";
            text += std::string(i > first ? "," : "") + R"({"name": "Preset )" + std::to_string(i) + R"(", "note": ")"
                    + note + R"(", "uuid": "u-)" + std::to_string(i) + R"(", "values": {"1": )" + std::to_string(i % 7) + "}}";
        }
        text += "]}";
    }
    return text + "]}}";
}
