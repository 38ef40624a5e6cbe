/*
 * Gathers the processor, model, system and core count for the diagnostics report from Linux text
 * sources. ofThisMachine() does the reading, and the three parsers work on plain text, so they can
 * be run on sample strings. A source that cannot be read arrives as an empty string: processor and
 * model then stay empty, while the system line is still built, with a gap where the name would be.
 */
#include "ui/editor/diagnostics/TKQMachineFacts.h"

#include <fstream>
#include <sstream>
#include <sys/utsname.h>

namespace
{
std::string readWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open leaves the stream in a failed state, which this test turns into empty text.
    return in ? text.str() : std::string();
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value of "key: value" or "key=value" when line starts with the key.
bool valueOf(const std::string& line, const std::string& key, char separator, std::string& value)
{
    if (line.compare(0, key.size(), key) != 0)
        return false;
    // The separator must follow the key, blanks aside: "model name : X" gives "X", while the key
    // "model" is refused on that line because the rest starts with "n".
    const auto rest = trimmed(line.substr(key.size()));
    if (rest.empty() || rest.front() != separator)
        return false;
    value = trimmed(rest.substr(1));
    return true;
}

// The cut never splits a UTF-8 sequence, so the text stays valid.
juce::String utf8Prefix(const std::string& text, size_t maxBytes)
{
    // A two-byte character at bytes 63 and 64 would be split by a 64-byte limit: byte 64 is a
    // continuation byte, so the cut moves back to 63 and drops the character whole.
    size_t length = std::min(text.size(), maxBytes);
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
            --length;
    return juce::String::fromUTF8(text.data(), static_cast<int>(length));
}
} // namespace

juce::String processorBrandFromCpuInfo(const std::string& cpuInfo)
{
    std::istringstream lines(cpuInfo);
    std::string line, value;
    while (std::getline(lines, line))
        if (valueOf(line, "model name", ':', value))
            return utf8Prefix(value, 64);
    return {};
}

juce::String machineModelFrom(const std::string& vendor, const std::string& productName)
{
    const auto maker = trimmed(vendor);
    const auto name = trimmed(productName);
    if (maker.empty() || name.empty())
        return {};
    return juce::String::fromUTF8((maker + " " + name).c_str());
}

juce::String operatingSystemFrom(const std::string& osRelease, const std::string& kernelRelease)
{
    std::istringstream lines(osRelease);
    std::string line, name;
    while (std::getline(lines, line))
        if (valueOf(line, "PRETTY_NAME", '=', name))
            break;
    // Quotes come off only as a matching pair; the size test keeps a lone quote from counting as
    // both ends.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front())
        name = name.substr(1, name.size() - 2);
    return juce::String::fromUTF8(("Linux " + name + " (" + trimmed(kernelRelease) + ")").c_str());
}

TKQMachineFacts TKQMachineFacts::ofThisMachine()
{
    TKQMachineFacts facts;
    facts.processor = processorBrandFromCpuInfo(readWholeFile("/proc/cpuinfo"));
    facts.model = machineModelFrom(readWholeFile("/sys/class/dmi/id/sys_vendor"),
                                   readWholeFile("/sys/class/dmi/id/product_name"));
    utsname system {};
    facts.os = operatingSystemFrom(readWholeFile("/etc/os-release"), uname(&system) == 0 ? system.release : "");
    facts.cores = juce::SystemStats::getNumPhysicalCpus();
    return facts;
}
