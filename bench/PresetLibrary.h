#pragma once

#include <cstddef>
#include <string>

// Words of filler text cut to exactly `bytes` bytes.
inline std::string loremText(size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += "lorem ipsum dolor sit amet ";
    text.resize(bytes);
    return text;
}

// The text of a user preset file with `count` presets, `perSection` to a section, each with a short note;
// the first preset's note is `firstNoteBytes` long when that is given.
inline std::string presetLibraryText(size_t count, size_t perSection = 1000, size_t firstNoteBytes = 0)
{
    std::string text = R"({"TS3X": {"sections": [)";
    for (size_t first = 0; first < count; first += perSection)
    {
        text += std::string(first ? "," : "") + R"({"section": "Section )" + std::to_string(first / perSection)
                + R"(", "presets": [)";
        for (size_t i = first; i < count && i < first + perSection; ++i)
        {
            std::string note = "a note about preset " + std::to_string(i);
            if (i == 0 && firstNoteBytes > 0)
                note = loremText(firstNoteBytes);
            text += std::string(i > first ? "," : "") + R"({"name": "Preset )" + std::to_string(i) + R"(", "note": ")"
                    + note + R"(", "uuid": "u-)" + std::to_string(i) + R"(", "values": {"0": 1, "1": )"
                    + std::to_string(i % 7) + R"(, "2": 2, "3": 1, "4": 0}})";
        }
        text += "]}";
    }
    return text + "]}}";
}
