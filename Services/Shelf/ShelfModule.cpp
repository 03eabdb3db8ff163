#include "Services/Shelf/ShelfModule.h"

#include "Services/Shelf/ShelfPanelController.h"
#include "Services/Shelf/ShelfService.h"

void ShelfModule::setActive(bool active) {
    ShelfPanelController* panel = ShelfPanelController::installed();
    if (active) {
        if (ShelfService* shelf = ShelfService::installed()) shelf->load();
        if (panel) panel->start();
    } else if (panel) {
        panel->hide();
    }
}

std::optional<Publisher<int64_t>> ShelfModule::badgePublisher() const {
    ShelfService* shelf = ShelfService::installed();
    if (!shelf) return std::nullopt;
    return shelf->items()
        .publisher()
        .map([](const std::vector<ShelfItem>& items) { return static_cast<int64_t>(items.size()); })
        .removeDuplicates();
}
