#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The numbers of audio file headers in either byte order: WAV's little-endian, RIFX's, AIFF's and
// FLAC's big-endian. count is at most 8.

// The count bytes at bytes as an unsigned number.
inline std::uint64_t littleEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value |= std::uint64_t { bytes[i] } << (8 * i);
    return value;
}

inline std::uint64_t bigEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Writes value's low count bytes to into.
inline void putLittleEndian(std::uint64_t value, std::size_t count, std::uint8_t* into)
{
    for (std::size_t i = 0; i < count; ++i)
        into[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Value's low count bytes, for a header assembled as a string.
inline std::string littleEndianBytes(std::uint64_t value, std::size_t count)
{
    std::string bytes(count, '\0');
    putLittleEndian(value, count, reinterpret_cast<std::uint8_t*>(bytes.data()));
    return bytes;
}

inline std::string bigEndianBytes(std::uint64_t value, std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[count - 1 - i] = static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}
