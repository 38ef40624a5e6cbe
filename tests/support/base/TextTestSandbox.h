#pragma once

#include <filesystem>
#include <string>

// A data folder of the test's own, so the installed text fonts and translations of the machine
// never count: XDG_DATA_HOME points into it and XDG_DATA_DIRS at an empty folder.
class TextTestSandbox
{
public:
    TextTestSandbox();
    ~TextTestSandbox();
    // Installs a file as <data>/Quorvane/<relative>.
    void install(const std::filesystem::path& source, const std::string& relative) const;
    const std::filesystem::path& dataHome() const { return home; }

private:
    std::filesystem::path root;
    std::filesystem::path home;
};

// Made when the test program loads, before any test looks for a font or a translations file.
extern const TextTestSandbox processSandbox;
