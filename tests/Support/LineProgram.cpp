#include "tests/Support/LineProgram.h"

#include <poll.h>
#include <unistd.h>

LineProgram::LineProgram(const std::filesystem::path& executable, std::vector<std::string> arguments,
                         std::map<std::string, std::string> environment, std::chrono::seconds answerLimit)
    : answerLimit_(answerLimit) {
    ChildProcessOptions options;
    options.executable = executable;
    options.arguments = std::move(arguments);
    options.environment = std::move(environment);
    options.input = ChildProcessOptions::Stream::pipe;
    options.output = ChildProcessOptions::Stream::pipe;
    std::error_code error;
    child_ = ChildProcess::spawn(options, error);
    ready_ = child_ && readLine() == "ready";
}

std::string LineProgram::ask(const std::string& line) {
    if (!child_) return {};
    const std::string text = line + "\n";
    if (::write(child_->input().get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    return readLine();
}

std::string LineProgram::readLine() {
    // Byte by byte, so nothing of the next answer is read ahead.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + answerLimit_;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{child_->output().get(), POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char c = 0;
        const ssize_t n = ::read(child_->output().get(), &c, 1);
        if (n == 0) return line;
        if (n < 0) continue;
        if (c == '\n') return line;
        line += c;
    }
    return line;
}
