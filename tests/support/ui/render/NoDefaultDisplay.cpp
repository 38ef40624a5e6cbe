#include <cstdlib>

// Without DISPLAY, JUCE falls back to display :0, and would attach to whatever X server another test
// started there (and die with it). Without a display these tests get one that cannot exist.
namespace
{
const bool noDefaultDisplay = [] {
    if (std::getenv("DISPLAY") == nullptr)
        setenv("DISPLAY", ":none", 1);
    return true;
}();
}
