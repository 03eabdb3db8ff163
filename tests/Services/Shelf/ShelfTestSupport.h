#pragma once

// The shelf service over Fakes, a temporary support folder and a virtual
// clock, for the shelf's service tests.

#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shelf/ShelfActionCatalog.h"
#include "Services/Shelf/ShelfService.h"
#include "Settings/SettingsStore.h"

#include "Platform/Fake/FakeBookmarks.h"
#include "Platform/Fake/FakeFileTypes.h"
#include "Platform/Fake/FakeFolderPicker.h"
#include "Platform/Fake/FakeTextPrompt.h"
#include "Platform/Fake/FakeThumbnails.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/LogCapture.h"
#include "Platform/Fake/VirtualMainQueue.h"

#include "IslandCore/Foundation/PathSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace ShelfTesting {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "shelf-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(std::string_view name) const { return path_ / name; }

private:
    fs::path path_;
};

inline fs::path writeFile(const fs::path& path, std::string_view bytes = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A moment given in the process's local time.
inline Date localDate(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return Date::fromSecondsSince1970(static_cast<double>(std::mktime(&t)));
}

inline std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A catalogue the test fills: its table, recipe actions and candidates, kinds
// by extension, and the usual ranking by use count.
class FakeShelfActionCatalog final : public ShelfActionCatalog {
public:
    std::vector<ShelfAction> all() const override { return actions; }
    std::optional<ShelfAction> recipeAction(std::string_view recipeID) const override {
        auto it = recipes.find(std::string(recipeID));
        if (it == recipes.end()) return std::nullopt;
        return it->second;
    }
    std::vector<std::string> suggestionCandidates(ShelfFileKind kind) const override {
        auto it = candidates.find(kind);
        return it == candidates.end() ? std::vector<std::string>{} : it->second;
    }
    ShelfFileKind kind(const std::string& path, bool isDirectory) const override {
        if (isDirectory) return ShelfFileKind::folder;
        const std::string extension = PathSupport::pathExtension(PathSupport::lastPathComponent(path));
        if (extension == "png" || extension == "jpg") return ShelfFileKind::image;
        if (extension == "pdf") return ShelfFileKind::pdf;
        if (extension == "txt") return ShelfFileKind::text;
        return ShelfFileKind::other;
    }
    std::optional<ShelfFileKind> commonKind(const std::vector<ShelfFileKind>& kinds) const override {
        if (kinds.empty() ||
            std::any_of(kinds.begin(), kinds.end(), [&](ShelfFileKind k) { return k != kinds.front(); }))
            return std::nullopt;
        return kinds.front();
    }
    std::vector<std::string> suggestions(const std::vector<std::string>& ids, ShelfFileKind kind,
                                         const std::map<std::string, std::int64_t>& usage,
                                         std::int64_t limit) const override {
        std::vector<std::string> sorted = ids;
        auto count = [&](const std::string& id) {
            auto it = usage.find(std::string(toString(kind)) + ":" + id);
            return it == usage.end() ? 0 : it->second;
        };
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&](const auto& a, const auto& b) { return count(a) > count(b); });
        if (static_cast<std::int64_t>(sorted.size()) > limit) sorted.resize(static_cast<size_t>(limit));
        return sorted;
    }

    std::vector<ShelfAction> actions;
    std::map<std::string, ShelfAction> recipes;
    std::map<ShelfFileKind, std::vector<std::string>> candidates;
};

inline ShelfAction action(std::string id, std::set<ShelfFileKind> kinds, ShelfAction::Run run = {},
                          std::int64_t minimumItems = 1) {
    ShelfAction out;
    out.id = id;
    out.title = id;
    out.symbol = "wand.and.stars";
    out.kinds = std::move(kinds);
    out.minimumItems = minimumItems;
    out.run = run ? std::move(run) : [](const ShelfActionInput&) { return std::vector<ShelfActionResult>{}; };
    return out;
}

// Everything a shelf service needs, made fresh for each test.
struct ShelfFixture {
    explicit ShelfFixture(Date start = Date::fromSecondsSince1970(1767225600.0)) : queue(start) {}

    // Over `realBookmarks` when given, else the fake ones.
    std::unique_ptr<ShelfService> makeService(Bookmarks* realBookmarks = nullptr) {
        Bookmarks& chosen = realBookmarks ? *realBookmarks : bookmarks;
        ShelfService::Backends backends{queue,
                                        settings,
                                        chosen,
                                        thumbnails,
                                        fileTypes,
                                        workspace,
                                        folderPicker,
                                        textPrompt,
                                        catalog,
                                        activities,
                                        interaction,
                                        support.path(),
                                        opened.path() / "Opened"};
        return std::make_unique<ShelfService>(backends);
    }
    ShelfService& service() {
        if (!service_) service_ = makeService();
        return *service_;
    }
    void resetService() { service_.reset(); }

    fs::path shelfFolder() const { return support / "Shelf"; }
    bool settle(const std::function<bool()>& condition) { return queue.runUntil(condition, 10.0); }

    LogCapture logs;
    TempFolder support;
    TempFolder opened;
    TempFolder files;
    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, support.path()};
    FakeBookmarks bookmarks;
    FakeThumbnails thumbnails;
    FakeFileTypes fileTypes;
    FakeWorkspace workspace;
    FakeFolderPicker folderPicker;
    FakeTextPrompt textPrompt;
    FakeShelfActionCatalog catalog;
    LiveActivityCenter activities{queue};
    IslandInteraction interaction;

private:
    std::unique_ptr<ShelfService> service_;
};

}  // namespace ShelfTesting
