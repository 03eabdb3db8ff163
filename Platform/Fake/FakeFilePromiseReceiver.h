#pragma once

// Promised files that the test delivers: receive() records the destination;
// deliver() writes one named file there (or reports an error) from the
// calling thread, as a drag source would from its own queue.

#include "Platform/FilePromiseReceiver.h"

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

class FakeFilePromiseReceiver final : public FilePromiseReceiver {
public:
    explicit FakeFilePromiseReceiver(std::vector<std::string> names) : names_(std::move(names)) {}

    std::size_t promisedCount() const override { return names_.size(); }
    void receive(const std::filesystem::path& destination, Report report) override {
        std::lock_guard lock(mutex_);
        destination_ = destination;
        report_ = std::move(report);
    }

    // Writes the promised file at `index` and reports it, or reports `error`.
    void deliver(std::size_t index, std::optional<std::string> error = std::nullopt) {
        Report report;
        std::filesystem::path file;
        {
            std::lock_guard lock(mutex_);
            report = report_;
            file = destination_ / names_.at(index);
        }
        if (error) {
            report(std::nullopt, error);
            return;
        }
        std::ofstream(file) << names_.at(index);
        report(file, std::nullopt);
    }

    std::filesystem::path destination() const {
        std::lock_guard lock(mutex_);
        return destination_;
    }

private:
    std::vector<std::string> names_;
    mutable std::mutex mutex_;
    std::filesystem::path destination_;
    Report report_;
};
