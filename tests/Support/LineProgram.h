#pragma once

// A program of ours that a test talks to in lines: started with its standard
// input and output on pipes, it says "ready" once it can take questions and
// answers each line it is sent with one line.
//
//   LineProgram fixture(fs::path(TestPaths::bin()) / "korvid-watch-fixture", {title}, environment);
//   ASSERT_TRUE(fixture.ready());
//   ASSERT_EQ(fixture.ask("label Build DONE"), "ok");

#include "Platform/Linux/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LineProgram {
public:
    // `answerLimit` is how long one answer (and the first "ready") may take.
    LineProgram(const std::filesystem::path& executable, std::vector<std::string> arguments,
                std::map<std::string, std::string> environment,
                std::chrono::seconds answerLimit = std::chrono::seconds(20));

    // Whether the program started and said "ready".
    bool ready() const { return ready_; }

    // Sends one line and returns the answer: "" when the line could not be
    // sent, what came before the end of the output or the limit otherwise.
    std::string ask(const std::string& line);

private:
    std::string readLine();

    std::unique_ptr<ChildProcess> child_;
    std::chrono::seconds answerLimit_;
    bool ready_ = false;
};
