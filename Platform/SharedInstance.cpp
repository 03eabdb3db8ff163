#include "Platform/SharedInstance.h"

#include <cstdio>
#include <cstdlib>

namespace SharedInstanceSupport {

void stopMissing(const char* what) {
    std::fprintf(stderr, "%s: used before the application installed one\n", what);
    std::abort();
}

}  // namespace SharedInstanceSupport
