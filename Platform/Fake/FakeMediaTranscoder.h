#pragma once

// A media transcoder over scripted files: probing gives the info set for a
// path (none otherwise); an export reports the given progress steps, asking
// `cancelled` before each, writes a line naming the export into the
// destination and ends with the set outcome (done by default). A failed or
// cancelled export leaves its partial line behind, as a real one may.
// Records every request. Safe from any thread.

#include "Platform/MediaTranscoder.h"

#include <fstream>
#include <map>
#include <mutex>
#include <vector>

class FakeMediaTranscoder final : public MediaTranscoder {
public:
    void setInfo(const std::filesystem::path& path, MediaInfo info) {
        std::lock_guard lock(mutex_);
        infos_[path] = info;
    }
    void setOutcome(Outcome outcome) {
        std::lock_guard lock(mutex_);
        outcome_ = outcome;
    }
    void setProgressSteps(std::vector<MediaProgress> steps) {
        std::lock_guard lock(mutex_);
        steps_ = std::move(steps);
    }
    // Called as each export starts (before its first progress step).
    void setOnStart(std::function<void(const MediaRequest&)> onStart) {
        std::lock_guard lock(mutex_);
        onStart_ = std::move(onStart);
    }
    std::vector<MediaRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    std::optional<MediaInfo> probe(const std::filesystem::path& source,
                                   const std::function<bool()>& cancelled) override {
        if (cancelled && cancelled()) return std::nullopt;
        std::lock_guard lock(mutex_);
        auto found = infos_.find(source);
        if (found == infos_.end()) return std::nullopt;
        return found->second;
    }

    Outcome transcode(const MediaRequest& request, const std::function<void(const MediaProgress&)>& progress,
                      const std::function<bool()>& cancelled) override {
        std::vector<MediaProgress> steps;
        Outcome outcome;
        std::function<void(const MediaRequest&)> onStart;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            steps = steps_;
            outcome = outcome_;
            onStart = onStart_;
        }
        if (onStart) onStart(request);
        static const char* names[] = {"compressedVideo", "audioOnly", "gif"};
        std::ofstream(request.destination, std::ios::trunc) << names[static_cast<int>(request.kind)] << "\n";
        for (const auto& step : steps) {
            if (cancelled && cancelled()) return Outcome::cancelled;
            if (progress) progress(step);
        }
        if (cancelled && cancelled()) return Outcome::cancelled;
        return outcome;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, MediaInfo> infos_;
    Outcome outcome_ = Outcome::done;
    std::vector<MediaProgress> steps_;
    std::vector<MediaRequest> requests_;
    std::function<void(const MediaRequest&)> onStart_;
};
