#include "Services/Quick/QuickService.h"

#include "IslandCore/Foundation/DesktopEntry.h"
#include "IslandCore/Foundation/URL.h"
#include "IslandCore/Island/CloseBlocker.h"
#include "IslandCore/Quick/QuickSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"
#include "Platform/Bookmarks.h"
#include "Platform/Cancellable.h"
#include "Platform/FilePanels.h"
#include "Platform/HomeFolder.h"
#include "Platform/MainQueue.h"
#include "Platform/RandomUUID.h"
#include "Platform/Workspace.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/AppResources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

std::optional<DesktopEntry> readEntry(const fs::path& path) {
    if (path.extension() != ".desktop") return std::nullopt;
    const auto text = readFile(path);
    if (!text) return std::nullopt;
    auto entry = DesktopEntry::parse(*text);
    if (!entry) return std::nullopt;
    entry->id = path.stem().string();
    entry->path = path;
    return entry;
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::optional<URL> webLink(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto url = URL::parse(*text);
    if (!url || !url->scheme()) return std::nullopt;
    std::string scheme = *url->scheme();
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return url;
}

}  // namespace

QuickService::Backends QuickService::userBackends(MainQueue& queue, Bookmarks& bookmarks, Workspace& workspace,
                                                  FilePanels* panels) {
    const fs::path home = HomeFolder::path();
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const fs::path config =
        configHome && *configHome && fs::path(configHome).is_absolute() ? fs::path(configHome) : home / ".config";
    return Backends{queue,
                    bookmarks,
                    workspace,
                    panels,
                    AppPaths::support() / kFileName,
                    home,
                    "/usr/share/applications",
                    config / "user-dirs.dirs"};
}

const std::vector<std::vector<std::string>>& QuickService::defaultApplications() {
    static const std::vector<std::vector<std::string>> lists = {
        {"org.gnome.SystemMonitor", "gnome-system-monitor", "org.kde.plasma-systemmonitor", "org.kde.ksysguard",
         "xfce4-taskmanager"},
        {"org.gnome.Settings", "gnome-control-center", "systemsettings", "kdesystemsettings", "xfce-settings-manager"},
        {"org.gnome.Terminal", "org.gnome.Console", "org.kde.konsole", "xfce4-terminal", "debian-xterm"},
    };
    return lists;
}

const std::vector<QuickService::ScreenshotTool>& QuickService::screenshotTools() {
    static const std::vector<ScreenshotTool> tools = {
        {"GNOME Screenshot", {"org.gnome.Screenshot", "gnome-screenshot"}},
        {"Spectacle", {"org.kde.spectacle"}},
        {"Xfce Screenshooter", {"xfce4-screenshooter"}}};
    return tools;
}

std::string QuickService::missingScreenshotToolText() {
    std::string names;
    const auto& tools = screenshotTools();
    for (size_t i = 0; i < tools.size(); ++i) {
        if (i > 0) names += i + 1 == tools.size() ? " " + AppResources::localized("or") + " " : ", ";
        names += tools[i].name;
    }
    std::string text = AppResources::localized("No screenshot tool is installed. Install %@.");
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, names);
    return text;
}

QuickService::QuickService(Backends backends) : backends_(std::move(backends)), store_(backends_.file, kSizeLimit) {
    constexpr std::string_view instead = "the built-in pins are shown";
    std::optional<std::vector<QuickItem>> loaded;
    if (auto json = store_.read(instead)) {
        loaded = QuickItem::listFromJson(*json);
        if (!loaded) store_.reject("not a list of pinned items", instead);
    }
    items_.set(loaded ? std::move(*loaded) : defaults());
}

std::vector<QuickItem> QuickService::defaults() {
    std::vector<QuickItem> list;
    for (const auto& candidates : defaultApplications())
        for (const std::string& id : candidates)
            if (const auto entry = backends_.workspace.application(id)) {
                QuickItem item;
                item.id = randomUUID();
                item.kind = QuickItem::Kind::file;
                item.title = entry->name.empty() ? entry->id : entry->name;
                item.bookmark = backends_.bookmarks.make(entry->path);
                item.path = entry->path.string();
                list.push_back(std::move(item));
                break;
            }
    return list;
}

std::optional<QuickItem> QuickService::fileItem(const fs::path& location) {
    QuickItem item;
    item.id = randomUUID();
    item.kind = QuickItem::Kind::file;
    const auto entry = readEntry(location);
    item.title = QuickSupport::fileTitle(location, entry ? std::optional<std::string>(entry->name) : std::nullopt);
    item.bookmark = backends_.bookmarks.make(location);
    item.path = location.string();
    return item;
}

void QuickService::addFiles() {
    if (!backends_.panels) return;
    std::vector<fs::path> chosen;
    {
        Cancellable hold = IslandInteraction::shared().hold(CloseBlocker::popover);
        chosen = backends_.panels->chooseItems(backends_.applicationsFolder, AppResources::localized("Add"));
    }
    if (chosen.empty()) return;
    pin(chosen);
}

void QuickService::pin(const std::vector<fs::path>& locations) {
    std::vector<QuickItem> list = items_.value();
    for (const fs::path& location : locations) {
        const std::string path = location.string();
        if (std::any_of(list.begin(), list.end(), [&](const QuickItem& item) { return item.path == path; })) continue;
        if (auto item = fileItem(location)) list.push_back(std::move(*item));
    }
    items_.set(std::move(list));
    save();
}

bool QuickService::addLink(const std::string& text) {
    const auto link = ShelfSupport::linkURL(text);
    if (!link) return false;
    QuickItem item;
    item.id = randomUUID();
    item.kind = QuickItem::Kind::link;
    item.title = ShelfSupport::titleForLink(*link);
    item.url = link->absoluteString();
    std::vector<QuickItem> list = items_.value();
    list.push_back(std::move(item));
    items_.set(std::move(list));
    save();
    return true;
}

void QuickService::move(const QuickItem& item, int offset) {
    std::vector<QuickItem> list = items_.value();
    if (!QuickSupport::move(list, item, offset)) return;
    items_.set(std::move(list));
    save();
}

void QuickService::unpin(const QuickItem& item) {
    std::vector<QuickItem> list = items_.value();
    std::erase_if(list, [&item](const QuickItem& other) { return other.id == item.id; });
    items_.set(std::move(list));
    save();
}

QuickService::~QuickService() { saveRetry_.flush(); }

void QuickService::save() {
    nlohmann::json array = nlohmann::json::array();
    for (const QuickItem& item : items_.value()) array.push_back(item.toJson());
    // The retry dies with the service.
    saveRetry_.saved(store_.write(array, backends_.queue.now()), backends_.queue, [this] { save(); });
}

std::optional<fs::path> QuickService::targetPath(const QuickItem& item) const {
    if (item.kind != QuickItem::Kind::file) return std::nullopt;
    if (item.bookmark)
        if (const auto resolved = backends_.bookmarks.resolve(*item.bookmark)) return resolved->path;
    if (item.path && !item.path->empty()) return fs::path(*item.path);
    return std::nullopt;
}

std::optional<DesktopEntry> QuickService::entry(const QuickItem& item) const {
    const auto target = targetPath(item);
    return target ? readEntry(*target) : std::nullopt;
}

bool QuickService::hasTarget(const QuickItem& item) const {
    return item.kind == QuickItem::Kind::link ? webLink(item.url).has_value() : targetPath(item).has_value();
}

bool QuickService::open(const QuickItem& item) {
    if (item.kind == QuickItem::Kind::link) {
        const auto link = webLink(item.url);
        if (!link) return false;
        backends_.workspace.openURL(*link);
        return true;
    }
    const auto target = targetPath(item);
    if (!target) return false;
    if (const auto entry = readEntry(*target))
        backends_.workspace.launchApplication(*entry);
    else
        backends_.workspace.openFile(*target);
    return true;
}

std::optional<DesktopEntry> QuickService::screenshotTool() const {
    for (const ScreenshotTool& tool : screenshotTools())
        for (const std::string& id : tool.ids)
            if (auto entry = backends_.workspace.application(id)) return entry;
    return std::nullopt;
}

bool QuickService::openScreenshotTool() {
    const auto tool = screenshotTool();
    return tool && backends_.workspace.launchApplication(*tool);
}

std::optional<fs::path> QuickService::screenshotsFolder() const {
    const std::string dirs = readFile(backends_.userDirsFile).value_or(std::string());
    const fs::path pictures =
        QuickSupport::userDirectory(dirs, "XDG_PICTURES_DIR", backends_.home).value_or(backends_.home / "Pictures");
    const fs::path desktop =
        QuickSupport::userDirectory(dirs, "XDG_DESKTOP_DIR", backends_.home).value_or(backends_.home / "Desktop");
    for (const fs::path& folder : {pictures / "Screenshots", pictures, desktop})
        if (isDirectory(folder)) return folder;
    return std::nullopt;
}

bool QuickService::openScreenshotsFolder() {
    const auto folder = screenshotsFolder();
    return folder && backends_.workspace.openFile(*folder);
}
