#pragma once

// The progress of one shelf job, shared between the job (which shows it and
// may cancel it) and the action's work on a worker thread (which sets the
// total, advances the completed count and checks the cancel flag). Every
// member is safe from any thread.

#include <atomic>
#include <cstdint>

class ShelfJobProgress {
public:
    std::int64_t totalUnitCount() const { return total_.load(); }
    void setTotalUnitCount(std::int64_t total) { total_.store(total); }

    std::int64_t completedUnitCount() const { return completed_.load(); }
    void setCompletedUnitCount(std::int64_t completed) { completed_.store(completed); }
    void advance(std::int64_t units = 1) { completed_.fetch_add(units); }

    // completed / total while the total is 1 or more, else 0.
    double fractionCompleted() const {
        const std::int64_t total = totalUnitCount();
        return total >= 1 ? static_cast<double>(completedUnitCount()) / static_cast<double>(total) : 0.0;
    }

    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }
    // Throws ShelfActionCancelled once the job was cancelled.
    void throwIfCancelled() const;

private:
    std::atomic<std::int64_t> total_{0};
    std::atomic<std::int64_t> completed_{0};
    std::atomic<bool> cancelled_{false};
};
