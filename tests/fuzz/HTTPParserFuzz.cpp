// libFuzzer target for the local API's request parser; scripts/fuzz builds
// and runs it. Any broken property aborts with its description.

#include "tests/IslandCore/API/HTTPParserProperties.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string fault = HTTPParserProperties::fault(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!fault.empty()) {
        std::fprintf(stderr, "HTTP parser property broken: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
