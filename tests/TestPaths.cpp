#include "tests/TestPaths.h"

namespace TestPaths {

const char* source() { return KORVID_SOURCE_DIR; }
const char* bin() { return KORVID_BIN_DIR; }
const char* lib() { return KORVID_LIB_DIR; }
const char* fixtures() { return KORVID_FIXTURES_DIR; }
const char* lsanOptions() { return "suppressions=" KORVID_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0"; }

}  // namespace TestPaths
