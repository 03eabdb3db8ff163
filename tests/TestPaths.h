#pragma once

// Where a test finds the source tree, the programs and libraries built beside
// it, and the fixtures. The folders are compiled into tests/TestPaths.cpp
// alone: as definitions on every test source they would make each compile
// differ between two clones of the tree, and a compiler cache could share
// none of them. Each answer is a string literal, so constants at namespace
// scope may use it during static initialisation.

namespace TestPaths {

// The repository's root.
const char* source();
// The build's bin/ and lib/ folders (Korvid, the helper programs, the modules).
const char* bin();
const char* lib();
// tests/fixtures.
const char* fixtures();
// LSAN_OPTIONS for a program a test starts under the sanitizers: the
// suppressions every test program has (tests/lsan.supp).
const char* lsanOptions();

}  // namespace TestPaths
