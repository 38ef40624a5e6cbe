#pragma once

#include <cstdint>
#include <random>
#include <string>

// Damages the text of a file as disks, editors, other programs and hostile hands do, one change at a time.
// Every damage comes from its seed alone, so any damaged copy of a run can be made again.
class FuzzMutator
{
public:
    enum class Damage
    {
        flippedBytes,     // a few bytes changed at random places
        truncated,        // cut off at a random length
        spliced,          // a piece of the text copied over another place
        nestingAdded,     // a value wrapped in many levels of arrays or objects (elements in XML)
        numberOutOfRange, // a number replaced by one beyond its type or a double
        wrongType,        // a value replaced by one of another type
        count
    };

    explicit FuzzMutator(uint64_t seed) : random(seed) {}

    // A damaged copy of text: JSON text is damaged value by value where the damage needs values, any other
    // text byte by byte.
    std::string damage(const std::string& text, Damage kind);

    static const char* nameOf(Damage kind);

private:
    size_t below(size_t bound);
    std::string flipBytes(std::string text);
    std::string truncate(const std::string& text);
    std::string splice(const std::string& text);
    std::string addNesting(const std::string& text);
    std::string numberOutOfRange(const std::string& text);
    std::string wrongType(const std::string& text);

    std::mt19937_64 random;
};
