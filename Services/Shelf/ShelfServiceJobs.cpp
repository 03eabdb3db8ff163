// Shelf jobs: which actions apply, the suggestions, running an action on a
// worker thread, its results, the undo list and the toast.

#include "Services/Shelf/ShelfService.h"

#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shelf/ShelfActionError.h"
#include "Services/Shelf/ShelfEngineDetail.h"
#include "Services/Shelf/ShelfJobWingSupport.h"
#include "Services/Shell/AppResources.h"
#include "Settings/SettingsStore.h"

#include "Platform/EngineUnavailable.h"
#include "Platform/Log.h"

#include "IslandCore/Island/ActivityPriority.h"
#include "IslandCore/Shelf/ShelfSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr double kToastSeconds = 4.0;
constexpr double kUndoSeconds = 20.0;
constexpr std::int64_t kSuggestionLimit = 3;
constexpr std::string_view kRecipePrefix = "recipe.";

// What a finished job hands back to the main thread.
struct Outcome {
    std::vector<ShelfActionResult> results;
    std::optional<std::string> failure;
};

}  // namespace

std::vector<ShelfFileKind> ShelfService::kinds(const std::vector<ShelfItem>& items) const {
    std::vector<ShelfFileKind> out;
    for (const auto& item : items) {
        for (const auto& leaf : item.leaves()) {
            switch (leaf.kind) {
            case ShelfItem::Kind::link: out.push_back(ShelfFileKind::link); break;
            case ShelfItem::Kind::image: out.push_back(ShelfFileKind::image); break;
            case ShelfItem::Kind::text: out.push_back(ShelfFileKind::text); break;
            case ShelfItem::Kind::file: {
                if (!leaf.path) {
                    out.push_back(ShelfFileKind::other);
                    break;
                }
                std::error_code ignored;
                const bool isDirectory = fs::is_directory(*leaf.path, ignored);
                out.push_back(backends_.catalog.kind(*leaf.path, isDirectory));
                break;
            }
            case ShelfItem::Kind::batch: break;
            }
        }
    }
    return out;
}

std::vector<bool> ShelfService::fileLeaves(const std::vector<ShelfItem>& items) const {
    std::vector<bool> out;
    for (const auto& item : items)
        for (const auto& leaf : item.leaves())
            if (leaf.kind != ShelfItem::Kind::batch)
                out.push_back(leaf.kind == ShelfItem::Kind::file || leaf.kind == ShelfItem::Kind::image);
    return out;
}

bool ShelfService::applies(const ShelfAction& action, const std::vector<ShelfFileKind>& kinds,
                           const std::vector<bool>& fileLeaves) const {
    for (const bool file : fileLeaves) {
        if (action.leaves == ShelfAction::Leaves::files && !file) return false;
        if (action.leaves == ShelfAction::Leaves::textAndLinkItems && file) return false;
    }
    if (kinds.empty() || static_cast<std::int64_t>(kinds.size()) < action.minimumItems) return false;
    return std::all_of(kinds.begin(), kinds.end(), [&](ShelfFileKind kind) { return action.kinds.contains(kind); });
}

std::vector<ShelfAction> ShelfService::applicableActions(const std::vector<ShelfItem>& items) const {
    const auto leafKinds = kinds(items);
    const auto files = fileLeaves(items);
    std::vector<ShelfAction> out;
    for (auto& action : backends_.catalog.all())
        if (applies(action, leafKinds, files)) out.push_back(std::move(action));
    const std::set<ShelfFileKind> distinct(leafKinds.begin(), leafKinds.end());
    if (distinct == std::set<ShelfFileKind>{ShelfFileKind::image}) {
        for (const auto& recipe : backends_.settings.shelfRecipes.value())
            if (auto action = backends_.catalog.recipeAction(recipe.id)) out.push_back(std::move(*action));
    }
    return out;
}

std::optional<ShelfAction> ShelfService::actionFor(const std::string& id) const {
    if (id.starts_with(kRecipePrefix))
        return backends_.catalog.recipeAction(std::string_view(id).substr(kRecipePrefix.size()));
    for (auto& action : backends_.catalog.all())
        if (action.id == id) return std::move(action);
    return std::nullopt;
}

std::vector<ShelfAction> ShelfService::suggestedActions(const std::vector<ShelfItem>& items) const {
    const auto leafKinds = kinds(items);
    const auto common = backends_.catalog.commonKind(leafKinds);
    if (!common) return {};
    const auto candidates = backends_.catalog.suggestionCandidates(*common);
    const auto ids = backends_.catalog.suggestions(candidates, *common, backends_.settings.shelfActionUsage.value(),
                                                   kSuggestionLimit);
    std::vector<ShelfAction> out;
    for (const auto& id : ids)
        if (auto action = actionFor(id); action && applies(*action, leafKinds, fileLeaves(items)))
            out.push_back(std::move(*action));
    return out;
}

void ShelfService::run(const ShelfAction& action, const std::vector<ShelfItem>& items) {
    const auto leafKinds = kinds(items);
    if (auto common = backends_.catalog.commonKind(leafKinds)) {
        auto usage = backends_.settings.shelfActionUsage.value();
        usage[std::string(toString(*common)) + ":" + action.id] += 1;
        backends_.settings.shelfActionUsage.set(std::move(usage));
    }

    std::optional<std::string> parameter;
    if (action.id == "rename") {
        TextPrompt::Request request;
        request.message = AppResources::localized("Copies with new names");
        request.informative = AppResources::localized(
            "Use {name} for the original name, {n} for a number and {date} for today. The originals are not changed.");
        request.initialText = "{name} {n}";
        request.acceptTitle = AppResources::localized("Make Copies");
        request.cancelTitle = AppResources::localized("Cancel");
        Cancellable hold = holdPopover();
        parameter = backends_.textPrompt.ask(request);
        hold.cancel();
        if (!parameter) return;
    }

    ShelfActionInput input;
    input.files = urls(items);
    for (const auto& item : items) {
        for (const auto& leaf : item.leaves()) {
            if (leaf.kind == ShelfItem::Kind::text && leaf.text) input.texts.push_back(*leaf.text);
            if (leaf.kind == ShelfItem::Kind::link && leaf.text)
                if (auto url = URL::parse(*leaf.text)) input.links.push_back(*url);
        }
    }
    input.progress = std::make_shared<ShelfJobProgress>();
    input.parameter = parameter;

    ShelfJob job{newID(), action.title, input.progress};
    auto jobs = jobs_.value();
    jobs.push_back(job);
    jobs_.set(std::move(jobs));
    updateJobActivity();

    AliveToken::Guard alive = alive_.guard();
    MainQueue* queue = &backends_.queue;
    const UUID jobID = job.id;
    workers_.start([this, alive, queue, jobID, run = action.run, input = std::move(input)] {
        auto outcome = std::make_shared<Outcome>();
        try {
            if (!run) throw ShelfActionError(AppResources::localized("This action is not available"));
            outcome->results = run(input);
        } catch (const ShelfActionCancelled&) {
            outcome->failure = AppResources::localized("Cancelled");
        } catch (const ShelfActionError& error) {
            outcome->failure = error.message;
        } catch (const EngineUnavailable&) {
            // The engines' module is missing or broken; its loader logged why, once.
            outcome->failure = AppResources::localized("This action is not available");
        } catch (const fs::filesystem_error& error) {
            // The raw text holds full paths and the library's wording: the
            // toast names the file, the log keeps the detail.
            Log::app().error("Shelf action failed: %{public}s", error.what());
            const std::string name = error.path1().filename().string();
            outcome->failure = name.empty()
                                   ? AppResources::localized("The action failed")
                                   : ShelfEngineDetail::localizedNaming("Couldn't read or write \u201c%@\u201d", name);
        } catch (const std::exception& error) {
            Log::app().error("Shelf action failed: %{public}s", error.what());
            outcome->failure = AppResources::localized("The action failed");
        } catch (...) {
            outcome->failure = AppResources::localized("The action failed");
        }
        queue->post([this, alive, jobID, outcome] {
            if (!alive) return;
            if (outcome->failure)
                showToast(*outcome->failure);
            else
                handle(outcome->results);
            finishJob(jobID);
        });
    });
}

void ShelfService::finishJob(const UUID& jobID) {
    auto jobs = jobs_.value();
    std::erase_if(jobs, [&](const ShelfJob& job) { return job.id == jobID; });
    jobs_.set(std::move(jobs));
    updateJobActivity();
}

void ShelfService::cancelJob(const UUID& jobID) {
    for (const auto& job : jobs_.value())
        if (job.id == jobID) job.cancel();
}

void ShelfService::handle(const std::vector<ShelfActionResult>& results) {
    std::vector<ShelfItem> collected;
    for (const auto& result : results) {
        if (const auto* files = std::get_if<ShelfActionResult::Files>(&result.value)) {
            std::vector<ShelfItem> fileItems;
            for (const auto& url : files->urls) fileItems.push_back(ownedFileItem(url));
            for (auto& item : grouped(std::move(fileItems))) collected.push_back(std::move(item));
        } else if (const auto* text = std::get_if<ShelfActionResult::Text>(&result.value)) {
            collected.push_back(textItem(text->text));
        } else if (const auto* link = std::get_if<ShelfActionResult::Link>(&result.value)) {
            collected.push_back(linkItem(link->url));
        } else if (const auto* message = std::get_if<ShelfActionResult::Message>(&result.value)) {
            showToast(message->text);
        }
    }
    if (collected.empty()) return;

    add(collected);
    ItemIDs ids;
    for (const auto& item : collected) ids.insert(item.id);
    undoIDs_.set(ids);
    for (const auto& item : collected) loadThumbnail(item);
    afterDelay(kUndoSeconds, [this, ids] {
        if (undoIDs_.value() == ids) undoIDs_.set({});
    });
}

void ShelfService::undo() {
    remove(undoIDs_.value());
    undoIDs_.set({});
}

void ShelfService::showToast(const std::string& text) {
    toast_.set(text);
    afterDelay(kToastSeconds, [this, text] {
        if (toast_.value() == text) toast_.set(std::nullopt);
    });
}

void ShelfService::updateJobActivity() {
    auto& center = backends_.activities;
    if (jobs_.value().empty()) {
        if (center.activity(kJobActivityID)) center.end(kJobActivityID);
        return;
    }
    // The wings follow the first job's progress, looked at every 0.3 s.
    AliveToken::Guard alive = alive_.guard();
    auto firstFraction = [this, alive]() -> std::optional<double> {
        if (!alive || jobs_.value().empty()) return std::nullopt;
        return ShelfJobWingSupport::fraction(*jobs_.value().front().progress);
    };
    auto activity = std::make_shared<LiveActivity>();
    activity->id = kJobActivityID;
    activity->sectionID = "shelf";
    activity->wingWidth = 48;
    activity->leading = [firstFraction] {
        return WingContent::ring(firstFraction(), WingTint::accent(), "wand.and.stars");
    };
    activity->trailing = [firstFraction] {
        return WingContent::text(ShelfJobWingSupport::text(firstFraction()), WingTint::primaryText());
    };
    MainQueue* queue = &backends_.queue;
    activity->contentChanged = Publisher<std::monostate>([queue](Publisher<std::monostate>::Subscriber subscriber) {
        return queue->scheduleRepeating(0.3, 0, [subscriber] { subscriber(std::monostate{}); });
    });
    center.post(activity, ActivityPriority::ongoing);
}

Cancellable ShelfService::holdPopover() { return backends_.interaction.hold(CloseBlocker::popover); }
