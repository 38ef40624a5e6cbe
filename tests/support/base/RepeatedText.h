#pragma once

#include <cstddef>
#include <string>

// `unit` repeated until the text holds at least `bytes` bytes; whole units, so letters of several bytes
// stay whole.
inline std::string repeatedText(const std::string& unit, size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += unit;
    return text;
}

// `unit` repeated and cut to exactly `bytes` bytes.
inline std::string textOfBytes(const std::string& unit, size_t bytes)
{
    std::string text = repeatedText(unit, bytes);
    text.resize(bytes);
    return text;
}
