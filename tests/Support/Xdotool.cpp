#include "tests/Support/Xdotool.h"

#include "Platform/Linux/ChildProcess.h"
#include "tests/TestComponents.h"

::testing::AssertionResult Xdotool::run(const std::string& display, std::vector<std::string> arguments) {
    const auto program = TestComponents::findProgram("xdotool");
    if (!program) return ::testing::AssertionFailure() << "xdotool is not installed";
    ChildProcessOptions options;
    options.executable = *program;
    options.arguments = std::move(arguments);
    options.environment = {{"DISPLAY", display}};
    std::error_code error;
    auto tool = ChildProcess::spawn(options, error);
    if (!tool) return ::testing::AssertionFailure() << "xdotool did not start: " << error.message();
    if (const int status = tool->reap(); status != 0)
        return ::testing::AssertionFailure() << "xdotool exited with " << status;
    return ::testing::AssertionSuccess();
}
