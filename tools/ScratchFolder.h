#pragma once

#include <filesystem>
#include <string>

// A fresh folder of this process's own under the temporary directory, removed with everything in
// it when the object goes, or by removeAllScratchFolders() on an exit that skips destructors (a
// lost X connection). JUCE's LV2 host writes the LV2 core bundles into a temp_XXXXXXXX
// folder and removes it only from its destructor; pointing TMPDIR here while it is made puts that
// folder where this process can always find it. Message thread only.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

    // While it lives, TMPDIR names the folder (and is restored after).
    class AsTemporaryDirectory
    {
    public:
        explicit AsTemporaryDirectory(const ScratchFolder& scratch);
        ~AsTemporaryDirectory();

        AsTemporaryDirectory(const AsTemporaryDirectory&) = delete;
        AsTemporaryDirectory& operator=(const AsTemporaryDirectory&) = delete;

    private:
        bool hadValue;
        std::string previous;
    };

private:
    std::filesystem::path folder;
};

// Removes every scratch folder still alive; for exits that do not unwind.
void removeAllScratchFolders();
