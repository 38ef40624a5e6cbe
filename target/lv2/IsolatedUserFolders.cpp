// Linked into the LV2 description helper, which loads the plug-in at build time to write its
// .ttl files. A plug-in instance reads the user's presets and preferences when it is built, so
// without this the builder's own default preset would become the defaults every LV2 host sees.
// Before the helper's main runs, HOME and XDG_CONFIG_HOME point at a fresh empty folder, which
// is removed again when the helper exits.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
struct IsolatedUserFolders
{
    IsolatedUserFolders()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qvn-lv2-helper-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        folder = pattern;
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    }

    ~IsolatedUserFolders()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
};

const IsolatedUserFolders isolated;
} // namespace
