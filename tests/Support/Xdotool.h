#pragma once

// Drives a private X display like a user with xdotool (mouse moves, clicks,
// keys, window searches):
//
//   ASSERT_TRUE(Xdotool::run(desktop.display(), {"mousemove", "960", "10", "click", "1"}));

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Xdotool {

// Runs xdotool on `display` to its end; fails with the reason when it is not
// on PATH, could not start or did not exit with 0. Its output is not captured.
::testing::AssertionResult run(const std::string& display, std::vector<std::string> arguments);

}  // namespace Xdotool
