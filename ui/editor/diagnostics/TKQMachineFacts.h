#pragma once

#include <juce_core/juce_core.h>

#include <string>

// What the diagnostics report says about the machine. Linux has none of the system calls the report
// was first written against, so each fact is read from the files that hold it here; unreadable
// sources give empty text. Message thread only.
struct TKQMachineFacts
{
    juce::String processor; // the processor's brand, at most 64 bytes
    juce::String model;     // maker and product name of the machine
    juce::String os;        // "Linux <distribution> (<kernel release>)"
    int cores = 0;          // physical cores

    // Reads /proc/cpuinfo, /sys/class/dmi/id, /etc/os-release and uname.
    static TKQMachineFacts ofThisMachine();
};

// The first "model name" value of /proc/cpuinfo text, cut to 64 bytes; empty when there is none.
juce::String processorBrandFromCpuInfo(const std::string& cpuInfo);
// Vendor and product name joined by a space, each trimmed; empty when either is empty.
juce::String machineModelFrom(const std::string& vendor, const std::string& productName);
// "Linux " + PRETTY_NAME of /etc/os-release text (unquoted) + " (" + kernel release + ")".
juce::String operatingSystemFrom(const std::string& osRelease, const std::string& kernelRelease);
