/*
 * Joins the settings path without touching the disk.
 */
#include "target/settings/StandaloneSettingsFile.h"

std::filesystem::path standaloneSettingsFile(const std::filesystem::path& home, const std::string& applicationName)
{
    // Without this the path would be relative: .config/App.settings for "App".
    if (home.empty())
        return {};
    return home / ".config" / (applicationName + ".settings");
}
