#pragma once

// Bookmarks whose fate the test decides. make() returns the bytes of the
// path; resolve() follows the path the test moved a bookmark to (healing a
// moved file), reports it stale when the test said so, and gives none for a
// bookmark the test broke or a path that was refused. recordedPath() is the
// path the bytes hold, whatever became of it; none for bytes the test made
// unreadable. Thread-safe.

#include "Platform/Bookmarks.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

class FakeBookmarks final : public Bookmarks {
public:
    std::optional<Data> make(const std::filesystem::path& path) override {
        std::lock_guard lock(mutex_);
        ++makeCount_;
        if (refused_.contains(path.string())) return std::nullopt;
        const std::string text = path.string();
        return Data(text.begin(), text.end());
    }

    std::optional<Resolved> resolve(const Data& bookmark) override {
        if (onResolve) onResolve();
        std::lock_guard lock(mutex_);
        const std::string original(bookmark.begin(), bookmark.end());
        if (broken_.contains(original)) return std::nullopt;
        auto moved = moves_.find(original);
        return Resolved{moved == moves_.end() ? original : moved->second, stale_.contains(original)};
    }

    std::optional<std::filesystem::path> recordedPath(const Data& bookmark) override {
        std::lock_guard lock(mutex_);
        const std::string original(bookmark.begin(), bookmark.end());
        if (unreadable_.contains(original)) return std::nullopt;
        return std::filesystem::path(original);
    }

    // The bookmark made for `from` now leads to `to`.
    void move(const std::filesystem::path& from, const std::filesystem::path& to) {
        std::lock_guard lock(mutex_);
        moves_[from.string()] = to.string();
    }
    void markStale(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        stale_.insert(path.string());
    }
    void breakBookmark(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        broken_.insert(path.string());
    }
    // The bookmark made for `path` leads nowhere and names no path: bytes
    // that are no bookmark.
    void makeUnreadable(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        broken_.insert(path.string());
        unreadable_.insert(path.string());
    }
    void refuse(const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        refused_.insert(path.string());
    }
    int makeCount() const {
        std::lock_guard lock(mutex_);
        return makeCount_;
    }

    // Runs at the start of every resolve, on the resolving thread (set it
    // before the resolving starts).
    std::function<void()> onResolve;

    static Data dataFor(const std::filesystem::path& path) {
        const std::string text = path.string();
        return Data(text.begin(), text.end());
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> moves_;
    std::set<std::string> stale_;
    std::set<std::string> broken_;
    std::set<std::string> unreadable_;
    std::set<std::string> refused_;
    int makeCount_ = 0;
};
