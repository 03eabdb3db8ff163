#include "Platform/RandomUUID.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

UUID randomUUID() {
    UUID id;
    size_t filled = 0;
    while (filled < id.bytes.size()) {
        const ssize_t n = getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            std::abort();  // the kernel always has this; nothing sensible can follow without it
        }
    }
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0f) | 0x40);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3f) | 0x80);
    return id;
}
