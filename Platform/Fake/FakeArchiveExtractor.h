#pragma once

// An archive extractor over scripted archives: extracting one writes the
// given files (name → contents) into the destination, or ends with the
// given outcome. Unknown archives fail. Safe from any thread.

#include "Platform/ArchiveExtractor.h"

#include <fstream>
#include <map>
#include <mutex>
#include <string>

class FakeArchiveExtractor final : public ArchiveExtractor {
public:
    void setArchive(const std::filesystem::path& archive, std::map<std::string, std::string> files,
                    Outcome outcome = Outcome::extracted) {
        std::lock_guard lock(mutex_);
        archives_[archive] = {std::move(files), outcome};
    }

    Outcome extractZip(const std::filesystem::path& archive, const std::filesystem::path& destination,
                       const std::function<bool()>& cancelled) override {
        std::lock_guard lock(mutex_);
        if (cancelled && cancelled()) return Outcome::cancelled;
        auto found = archives_.find(archive);
        if (found == archives_.end()) return Outcome::failed;
        for (const auto& [name, contents] : found->second.files) std::ofstream(destination / name) << contents;
        return found->second.outcome;
    }

private:
    struct Archive {
        std::map<std::string, std::string> files;
        Outcome outcome;
    };
    std::mutex mutex_;
    std::map<std::filesystem::path, Archive> archives_;
};
