#pragma once

// Collects the lines an adapter writes, for tests that run it in-process.

#include "nowplaying-adapter/adapter/LineWriter.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

class CapturedOutput {
public:
    LineWriter::Sink sink() {
        return [this](std::string_view bytes) {
            std::lock_guard lock(mutex_);
            if (refuse) return false;
            text_.append(bytes);
            return true;
        };
    }

    // The lines written so far, without their line feeds.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text_.substr(start, end - start));
        return out;
    }

    std::vector<nlohmann::json> objects() {
        std::vector<nlohmann::json> out;
        for (const auto& line : lines()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    bool refuse = false;  // the sink fails, as a closed pipe does

private:
    std::mutex mutex_;
    std::string text_;
};
