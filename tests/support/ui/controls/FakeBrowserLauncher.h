#pragma once

#include "base/ScratchFolder.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <cstdlib>
#include <optional>

// xdg-open stand-in first on PATH: writes each argument on a line of its own, then "end". The test's
// working folder is the same scratch folder, so a command a shell ran from a link would leave its file there.
// The folder is made by mkdtemp: tests in other processes run side by side with launchers of their own.
class FakeBrowserLauncher
{
public:
    FakeBrowserLauncher()
    {
        const juce::File script = folder.getChildFile("xdg-open");
        script.replaceWithText("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + output().getFullPathName()
                                   + "\"; done\nprintf 'end\\n' >> \"" + output().getFullPathName() + "\"\n",
                               false, false, "\n");
        script.setExecutePermission(true);
        oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
        setenv("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
        oldWorkingFolder = juce::File::getCurrentWorkingDirectory();
        folder.setAsCurrentWorkingDirectory();
    }

    ~FakeBrowserLauncher()
    {
        oldWorkingFolder.setAsCurrentWorkingDirectory();
        setenv("PATH", oldPath.toRawUTF8(), 1);
    }

    juce::File output() const { return folder.getChildFile("argv.txt"); }
    juce::File scratch(const char* name) const { return folder.getChildFile(name); }

    // The arguments of one finished run, waiting a bounded time for its last line.
    std::optional<juce::StringArray> waitForRun() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end)
        {
            juce::StringArray lines;
            lines.addLines(output().loadFileAsString());
            lines.removeEmptyStrings();
            if (lines.contains("end"))
            {
                lines.removeString("end");
                return lines;
            }
            juce::Thread::sleep(5);
        }
        return std::nullopt;
    }

private:
    ScratchFolder scratchFolder { "qvn-links" };
    juce::File folder { juce::String(scratchFolder.path.string()) };
    juce::File oldWorkingFolder;
    juce::String oldPath;
};
