#pragma once

// A child process for the tests: argument vector, extra environment, its
// standard input and output on pipes, reads with a deadline. The child is
// killed and reaped when the object goes away.

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class TestProcess {
public:
    using Clock = std::chrono::steady_clock;

    // `environment`: variables to set (a value of nullopt removes the variable).
    TestProcess(std::vector<std::string> arguments,
                const std::map<std::string, std::optional<std::string>>& environment);
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    bool write(const std::string& bytes);
    void closeInput();

    // The next line without its line feed (the output's last line may have
    // none); none at end of output or when the deadline passes.
    std::optional<std::string> readLine(Clock::duration timeout);
    // Every remaining line until the output ends (or the deadline passes).
    std::vector<std::string> readAll(Clock::duration timeout);

    // The exit status, or none when the child has not exited in time (or was killed by a signal).
    std::optional<int> wait(Clock::duration timeout);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool outputEnded_ = false;
    std::optional<int> status_;
};

// Runs a program to its end and returns its standard output; none when it
// could not run or did not finish in time.
struct RunResult {
    int status;
    std::string output;
};
std::optional<RunResult> runProgram(std::vector<std::string> arguments,
                                    const std::map<std::string, std::optional<std::string>>& environment,
                                    TestProcess::Clock::duration timeout);
