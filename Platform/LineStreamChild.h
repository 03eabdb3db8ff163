#pragma once

// A long-lived child that talks in lines, as its owner sees it: started
// once, fed command lines, stopped. LineStreamProcess is the real one; a
// service that takes a Factory can be given scripted children in tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class LineStreamChild {
public:
    using LineHandler = std::function<void(const std::string& line)>;
    using ExitHandler = std::function<void(int32_t status)>;
    using RunningHandler = std::function<void(int32_t pid)>;

    struct Spec {
        std::filesystem::path executable;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;  // added to the parent's, a given entry wins
        int64_t maxLineBytes = 0;
        // Called on the main queue once the process runs, with its id: within
        // start(), or later for a child whose start waits (DeferredChildren);
        // never for a child that does not start.
        RunningHandler onRunning = {};
    };
    // Makes a child that is not started yet; the handlers run on the main queue.
    using Factory = std::function<std::unique_ptr<LineStreamChild>(Spec spec, LineHandler onLine, ExitHandler onExit)>;

    virtual ~LineStreamChild() = default;

    // Launches the child; the launch error, if any.
    [[nodiscard]] virtual std::error_code start() = 0;
    // Writes `line` and a newline to the child's input, when it still runs.
    virtual void send(std::string_view line) = 0;
    // Stops the child; its exit is not reported afterwards.
    virtual void stop() = 0;
    // The child's process id; 0 before it started.
    virtual int32_t pid() const = 0;
};
