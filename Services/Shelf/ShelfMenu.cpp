#include "Services/Shelf/ShelfMenu.h"

#include "Platform/Pasteboard.h"
#include "Platform/ShareTargets.h"
#include "Platform/Workspace.h"
#include "Services/Shelf/ShelfService.h"
#include "Services/Shell/AppResources.h"

#include <map>

namespace ShelfMenu {

namespace {

ShelfMenuEntry command(std::string_view title, std::string symbol, std::function<void()> run) {
    return {ShelfMenuEntry::Kind::command, AppResources::localized(title), std::move(symbol), std::move(run), {}, {}};
}

}  // namespace

std::vector<ShelfMenuEntry> make(const std::vector<ShelfItem>& targets, const Context& context) {
    ShelfService* service = &context.service;
    Pasteboard* pasteboard = &context.pasteboard;
    Workspace* workspace = &context.workspace;
    ShareTargets* share = &context.share;

    std::vector<ShelfItem> leaves;
    for (const auto& target : targets)
        for (const auto& leaf : target.leaves()) leaves.push_back(leaf);
    const std::vector<std::filesystem::path> files = service->urls(targets);
    const ShelfItem* single = targets.size() == 1 ? &targets.front() : nullptr;

    std::vector<ShelfMenuEntry> menu;
    menu.push_back(command("Open", "arrow.up.forward.app", [service, targets] { service->open(targets); }));
    if (!files.empty()) {
        menu.push_back(command("Show in File Manager", "folder", [service, workspace, targets] {
            for (const auto& file : service->urls(targets)) workspace->revealFile(file);
        }));
        menu.push_back(command("Preview", "eye", [files, preview = context.preview] {
            if (preview) preview(files);
        }));
    }
    menu.push_back(command("Copy", "doc.on.doc", [service, pasteboard, targets] {
        pasteboard->write(service->pasteboardContents(targets));
    }));
    if (!files.empty()) {
        ShelfMenuEntry sharing{
            ShelfMenuEntry::Kind::submenu, AppResources::localized("Share…"), "square.and.arrow.up", {}, {}, {}};
        if (share->canEmail())
            sharing.children.push_back(command("Email…", "", [share, files] { share->email(files); }));
        for (const auto& application : share->applicationsFor(files))
            sharing.children.push_back({ShelfMenuEntry::Kind::command,
                                        application.name.empty() ? application.id : application.name,
                                        "",
                                        [share, application, files] { share->open(application, files); },
                                        {},
                                        application.icon});
        if (!sharing.children.empty()) menu.push_back(std::move(sharing));
    }

    const std::vector<ShelfAction> actions = service->applicableActions(targets);
    if (!actions.empty()) {
        menu.push_back(ShelfMenuEntry::separator());
        // Each group stands where its first action comes; later ones join its submenu.
        std::map<std::string, std::size_t> groups;
        for (const auto& action : actions) {
            ShelfMenuEntry entry{ShelfMenuEntry::Kind::command,
                                 action.title,
                                 action.symbol,
                                 [service, action, targets] { service->run(action, targets); },
                                 {},
                                 {}};
            if (!action.group) {
                menu.push_back(std::move(entry));
                continue;
            }
            auto found = groups.find(*action.group);
            if (found == groups.end()) {
                found = groups.emplace(*action.group, menu.size()).first;
                menu.push_back({ShelfMenuEntry::Kind::submenu, *action.group, action.symbol, {}, {}, {}});
            }
            menu[found->second].children.push_back(std::move(entry));
        }
    }

    if (single && single->kind == ShelfItem::Kind::text) {
        menu.push_back(ShelfMenuEntry::separator());
        const ShelfItem item = *single;
        menu.push_back(
            command("Save as Text File", "doc.text", [service, item] { service->saveTextAsFile(item, false); }));
        menu.push_back(
            command("Save as Markdown File", "doc.richtext", [service, item] { service->saveTextAsFile(item, true); }));
    }

    if (!files.empty()) {
        ShelfMenuEntry sendTo{
            ShelfMenuEntry::Kind::submenu, AppResources::localized("Send to"), "folder.badge.plus", {}, {}, {}};
        const auto folders = service->destinations();
        for (const auto& folder : folders) {
            std::string name = folder.filename().string();
            if (name.empty()) name = folder.string();
            sendTo.children.push_back({ShelfMenuEntry::Kind::command,
                                       name,
                                       "folder",
                                       [service, files, folder] { service->send(files, folder); },
                                       {},
                                       {}});
        }
        if (!folders.empty()) sendTo.children.push_back(ShelfMenuEntry::separator());
        sendTo.children.push_back(command("Add Destination…", "plus", [service] { service->addDestination(); }));
        menu.push_back(std::move(sendTo));
    }

    menu.push_back(ShelfMenuEntry::separator());
    if (single && single->kind == ShelfItem::Kind::batch) {
        const UUID id = single->id;
        menu.push_back(command("Ungroup", "square.on.square.dashed", [service, id] { service->ungroup(id); }));
    }
    ShelfService::ItemIDs ids;
    for (const auto& target : targets) ids.insert(target.id);
    menu.push_back(command(targets.size() >= 2 && leaves.size() >= 2 ? "Remove Selected" : "Remove", "xmark",
                           [service, ids] { service->remove(ids); }));
    menu.push_back(command("Clear Shelf", "trash", [service] { service->clearAll(); }));
    return menu;
}

}  // namespace ShelfMenu
