#pragma once

// Tests that need a real component (an X server, a media player, a sound
// server) start it themselves. When it is missing, such a test fails with the
// reason in CI (CI=true), where scripts/setup has installed everything, and is
// skipped elsewhere:
//
//   KORVID_REQUIRE_COMPONENT(server.running(), "no private X server: " << server.failure());

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

inline bool korvidTestsRunInCI() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

#define KORVID_REQUIRE_COMPONENT(available, reason)           \
    do {                                                      \
        if (!(available)) {                                   \
            if (korvidTestsRunInCI()) GTEST_FAIL() << reason; \
            GTEST_SKIP() << reason;                           \
        }                                                     \
    } while (0)
