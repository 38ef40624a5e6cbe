// The options AddressSanitizer's leak check and UBSan start with in every program of the build under
// QVN_ASAN_TESTS (linked into each executable). The sanitizer runtime asks the program for them before
// it reads ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS, so a variable set by hand still wins.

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
