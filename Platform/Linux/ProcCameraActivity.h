#pragma once

// Camera use from the process table: a camera is in use while some process
// holds a file descriptor whose link names a /dev/video* node. The table is
// read again only after inotify reported an open or close of a node that
// existed at start, or a new node appearing; otherwise the last answer
// stands. Only processes whose descriptors this user may read are seen.
//
// Without inotify the table is read on every question.

#include "Platform/AliveToken.h"
#include "Platform/CameraActivity.h"
#include "Platform/Linux/UniqueFd.h"
#include "Platform/Subject.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

class ProcCameraActivity final : public CameraActivity {
public:
    using Post = std::function<void(std::function<void()>)>;

    // `post` runs work on the main queue. The roots are for tests.
    explicit ProcCameraActivity(Post post, std::filesystem::path procRoot = "/proc",
                                std::filesystem::path devRoot = "/dev");
    ~ProcCameraActivity() override;
    ProcCameraActivity(const ProcCameraActivity&) = delete;
    ProcCameraActivity& operator=(const ProcCameraActivity&) = delete;

    bool inUse() override;
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

    // Reads the process table now: whether some descriptor links to a video node.
    static bool scan(const std::filesystem::path& procRoot, const std::filesystem::path& devRoot);
    // Whether inotify watches the nodes (else every question reads the table).
    bool isWatching() const { return thread_.joinable(); }
    // How many times inUse() read the table (for the benchmark and tests).
    int scans() const { return scans_; }

private:
    void watch();

    Post post_;
    std::filesystem::path procRoot_;
    std::filesystem::path devRoot_;
    UniqueFd inotify_;
    UniqueFd stopRead_, stopWrite_;
    std::atomic<bool> dirty_{true};
    bool cached_ = false;
    int scans_ = 0;
    AliveToken alive_;
    Subject<std::monostate> changed_;
    std::thread thread_;
};
