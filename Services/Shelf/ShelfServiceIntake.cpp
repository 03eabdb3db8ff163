// The shelf's intake: pasteboards, drops, file promises and the local API,
// and the way back out (file URLs and pasteboard contents of items).

#include "Services/Shelf/ShelfService.h"

#include "Services/Shell/AppResources.h"

#include "Platform/Log.h"
#include "Platform/RandomUUID.h"

#include "IslandCore/Foundation/PathSupport.h"
#include "IslandCore/Shelf/ShelfSupport.h"

#include <mutex>

namespace fs = std::filesystem;

namespace {

bool somethingAt(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string lowered(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isWebLink(const URL& url) {
    if (!url.scheme()) return false;
    const std::string scheme = lowered(*url.scheme());
    return scheme == "http" || scheme == "https";
}

}  // namespace

ShelfItem ShelfService::fileItem(const fs::path& path) const {
    ShelfItem item;
    item.id = newID();
    item.kind = ShelfItem::Kind::file;
    item.addedAt = backends_.queue.now();
    item.title = PathSupport::lastPathComponent(path.string());
    item.bookmark = backends_.bookmarks.make(path);
    item.path = path.string();
    item.ownedCopy = false;
    return item;
}

ShelfItem ShelfService::ownedFileItem(const fs::path& path) const {
    ShelfItem item = fileItem(path);
    item.ownedCopy = true;
    if (backends_.fileTypes.isImage(path.filename().string())) item.kind = ShelfItem::Kind::image;
    return item;
}

ShelfItem ShelfService::textItem(const std::string& text) const {
    if (auto link = ShelfSupport::linkURL(text)) return linkItem(*link);
    ShelfItem item;
    item.id = newID();
    item.kind = ShelfItem::Kind::text;
    item.addedAt = backends_.queue.now();
    item.title = ShelfSupport::titleForText(text, 60);
    item.text = text;
    return item;
}

ShelfItem ShelfService::linkItem(const URL& url) const {
    ShelfItem item;
    item.id = newID();
    item.kind = ShelfItem::Kind::link;
    item.addedAt = backends_.queue.now();
    item.title = ShelfSupport::titleForLink(url);
    item.text = url.absoluteString();
    return item;
}

std::vector<ShelfItem> ShelfService::grouped(std::vector<ShelfItem> items) const {
    if (items.size() < 2) return items;
    ShelfItem batch;
    batch.id = newID();
    batch.kind = ShelfItem::Kind::batch;
    batch.addedAt = backends_.queue.now();
    batch.title = AppResources::localizedCount("%d item", "%d items", static_cast<std::int64_t>(items.size()));
    batch.children = std::move(items);
    return {std::move(batch)};
}

std::vector<ShelfItem> ShelfService::itemsFrom(const PasteboardContents& contents) {
    if (const auto files = contents.filePaths(); !files.empty()) {
        std::vector<ShelfItem> items;
        for (const auto& file : files) items.push_back(fileItem(file));
        return grouped(std::move(items));
    }
    if (contents.png) {
        if (auto file = storeOwned(*contents.png, "Image.png")) return {ownedFileItem(*file)};
    }
    std::vector<ShelfItem> links;
    for (const auto& url : contents.urls) {
        if (isWebLink(url)) links.push_back(linkItem(url));
    }
    if (!links.empty()) return grouped(std::move(links));
    if (contents.text && !ShelfSupport::isBlank(*contents.text)) return {textItem(*contents.text)};
    return {};
}

bool ShelfService::accept(const PasteboardContents& contents) {
    if (!contents.filePaths().empty()) {
        add(itemsFrom(contents));
        return true;
    }
    if (!contents.filePromises.empty()) {
        receivePromises(contents.filePromises);
        return true;
    }
    auto items = itemsFrom(contents);
    const bool any = !items.empty();
    add(items);
    return any;
}

void ShelfService::receivePromises(const std::vector<std::shared_ptr<FilePromiseReceiver>>& receivers) {
    const fs::path destination = shelfFolder() / ("Received-" + randomUUID().toString().substr(0, 8));
    std::error_code ignored;
    fs::create_directories(destination, ignored);

    struct Arrivals {
        std::mutex mutex;
        std::vector<fs::path> files;
        std::size_t outstanding = 0;
    };
    auto arrivals = std::make_shared<Arrivals>();
    for (const auto& receiver : receivers) arrivals->outstanding += std::max<std::size_t>(receiver->promisedCount(), 1);

    busyJobs_.set(busyJobs_.value() + 1);

    AliveToken::Guard alive = alive_.guard();
    MainQueue* queue = &backends_.queue;
    auto finish = [this, alive, queue, arrivals] {
        queue->post([this, alive, arrivals] {
            if (!alive) return;
            busyJobs_.set(busyJobs_.value() - 1);
            std::vector<ShelfItem> items;
            for (const auto& file : arrivals->files) items.push_back(ownedFileItem(file));
            add(grouped(std::move(items)));
        });
    };
    for (const auto& receiver : receivers) {
        const std::size_t promised = std::max<std::size_t>(receiver->promisedCount(), 1);
        auto reported = std::make_shared<std::size_t>(0);
        receiver->receive(destination, [arrivals, finish, promised, reported](std::optional<fs::path> file,
                                                                              std::optional<std::string> error) {
            bool allIn = false;
            {
                std::lock_guard lock(arrivals->mutex);
                if (*reported >= promised) return;  // more reports than promises: ignore the extra
                ++*reported;
                if (error || !file)
                    Log::app().error("File promise failed: %{public}s", error.value_or("no file"));
                else
                    arrivals->files.push_back(*file);
                allIn = --arrivals->outstanding == 0;
            }
            if (allIn) finish();
        });
    }
}

std::int64_t ShelfService::addFromAPI(const std::optional<std::string>& text, const std::optional<std::string>& link,
                                      const std::optional<std::vector<std::string>>& files) {
    std::vector<ShelfItem> items;
    if (text) items = {textItem(*text)};
    if (link) {
        if (auto url = URL::parse(*link)) items = {linkItem(*url)};
    }
    if (files) {
        std::vector<ShelfItem> fileItems;
        for (const auto& path : *files) {
            // Only absolute paths, in their standard form: a request names files, not places relative to us.
            if (path.empty() || path.front() != '/') continue;
            const fs::path standard(PathSupport::standardized(path));
            if (somethingAt(standard)) fileItems.push_back(fileItem(standard));
        }
        items = grouped(std::move(fileItems));
    }
    if (items.empty()) return 0;
    add(items);
    return static_cast<std::int64_t>(items.size());
}

std::vector<fs::path> ShelfService::urls(const std::vector<ShelfItem>& items) const {
    std::vector<fs::path> out;
    for (const auto& item : items)
        for (const auto& path : item.filePaths())
            if (somethingAt(path)) out.emplace_back(path);
    return out;
}

PasteboardContents ShelfService::pasteboardContents(const std::vector<ShelfItem>& items) const {
    PasteboardContents out;
    std::vector<std::string> texts;
    for (const auto& item : items) {
        for (const auto& leaf : item.leaves()) {
            switch (leaf.kind) {
            case ShelfItem::Kind::file:
            case ShelfItem::Kind::image:
                if (leaf.path && somethingAt(*leaf.path)) out.urls.push_back(URL::fileURL(*leaf.path));
                break;
            case ShelfItem::Kind::text:
                if (leaf.text) texts.push_back(*leaf.text);
                break;
            case ShelfItem::Kind::link:
                if (leaf.text)
                    if (auto url = URL::parse(*leaf.text)) out.urls.push_back(*url);
                break;
            case ShelfItem::Kind::batch: break;
            }
        }
    }
    if (!texts.empty()) {
        std::string joined;
        for (size_t i = 0; i < texts.size(); ++i) joined += (i ? "\n" : "") + texts[i];
        out.text = std::move(joined);
    }
    return out;
}
