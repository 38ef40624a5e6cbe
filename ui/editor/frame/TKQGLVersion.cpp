#include "ui/editor/frame/TKQGLVersion.h"

#include <charconv>
#include <cstring>

double glVersionNumber(const char* versionText)
{
    if (versionText == nullptr)
        return 0.0;
    // from_chars stops at the first blank as atof does, but ignores the process locale: a host running
    // with a decimal comma would otherwise read "3.3" as 3.
    double version = 0.0;
    std::from_chars(versionText, versionText + std::strlen(versionText), version);
    return version;
}

bool glVersionSupportsEditor(const char* versionText) { return glVersionNumber(versionText) >= 3.2; }
