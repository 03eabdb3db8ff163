#include "Services/Shelf/ShelfModule.h"

#include "Services/Shelf/ShelfPanelController.h"
#include "Services/Shelf/ShelfService.h"

void ShelfModule::setActive(bool active) {
    if (active) {
        if (shelf_) shelf_->load();
        if (panel_) panel_->start();
    } else if (panel_) {
        panel_->hide();
    }
}

std::optional<Publisher<int64_t>> ShelfModule::badgePublisher() const {
    if (!shelf_) return std::nullopt;
    return shelf_->items()
        .publisher()
        .map([](const std::vector<ShelfItem>& items) { return static_cast<int64_t>(items.size()); })
        .removeDuplicates();
}
