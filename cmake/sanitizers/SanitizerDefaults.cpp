// The options AddressSanitizer's leak check and UBSan start with in every program of the build under
// QVN_ASAN_TESTS (linked into each executable). The sanitizer runtime asks the program for them before
// it reads ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS, so a variable set by hand still wins.

#include <cstdlib>

#include <dlfcn.h>

#define QVN_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

// Leaks of the system libraries we call (lsan-system-libraries.supp says which and why); the list of
// suppressed leaks is not printed at every exit.
QVN_SANITIZER_HOOK const char* __lsan_default_options()
{
    return "suppressions=" QVN_LSAN_SUPPRESSIONS_FILE ":print_suppressions=0";
}

// A report names where the undefined operation was reached from, and stops the program.
QVN_SANITIZER_HOOK const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

#ifdef QVN_MESA_SOFTWARE_GL_DRIVER
// Mesa's GLX unloads its software driver when the display closes, before the leak check runs at exit, so
// the driver's own leaks would come from an unnamed module that no suppression can match. Loading it
// first with RTLD_NODELETE keeps it mapped and named. Only a process with an X display can reach GLX,
// and loading the driver costs a quarter of a second, so the others skip it; a missing driver is no error.
__attribute__((constructor)) static void keepSoftwareGLDriverMapped()
{
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0')
        dlopen(QVN_MESA_SOFTWARE_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
}
#endif
