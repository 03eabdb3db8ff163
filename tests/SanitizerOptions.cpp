// The sanitizer settings of every test program, read by the sanitizer
// runtimes at start-up; ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS in the
// environment still override them. Unused in a build without sanitizers.

#include "tests/TestPaths.h"

extern "C" {
const char* __asan_default_options();
const char* __lsan_default_options();
const char* __ubsan_default_options();

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0:strict_string_checks=1";
}

// Leaks inside Qt and the system libraries are listed in lsan.supp.
__attribute__((used, visibility("default"))) const char* __lsan_default_options() { return TestPaths::lsanOptions(); }

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
}
