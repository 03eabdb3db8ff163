// The island controller's satellite section buttons: placement, hit and
// hover areas, and the drag preview and drop.

#include "Services/Island/IslandController.h"

#include "IslandCore/Island/SectionOrderSupport.h"
#include "Platform/Log.h"
#include "Services/Island/FeatureRegistry.h"
#include "Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

std::string describe(const std::vector<SatelliteButton>& buttons) {
    std::string out;
    for (const SatelliteButton& b : buttons) {
        if (!out.empty()) out += ' ';
        out += b.id() + "@" + std::string(toString(b.side)) + "(" + std::to_string(static_cast<long long>(b.center.x)) +
               "," + std::to_string(static_cast<long long>(b.center.y)) + ")";
    }
    return out;
}

}  // namespace

Rect IslandController::overlayIslandRect() const {
    const Rect s = host_->silhouetteRect();
    return Rect(s.minX(), host_->panelFrame().height() - s.maxY(), s.width(), s.height());
}

void IslandController::updateSatellites() {
    if (!host_ || !host_->metrics()) return;
    const double size = host_->layout().satellites.size;
    const bool sides = settings_.buttonPlacement.value() == SectionButtonPlacement::sides;
    bool shown = false;
    bool recompute = true;
    if (islandIsOpen() && sides) {
        shown = true;
    } else {
        dragBaseline_.reset();
        dragPreviewKey_.reset();
        // Placed satellites keep their positions while they hide.
        recompute = model_.satellites.value().empty() || !sides;
    }

    if (recompute) {
        // One button per section, however often a profile lists it.
        std::vector<std::string> order;
        for (const SectionDescriptor& d : model_.sections.value())
            if (std::find(order.begin(), order.end(), d.id) == order.end()) order.push_back(d.id);
        std::vector<SatelliteButton> buttons;
        if (sides) buttons = satelliteButtons(order, settings_.sectionSides.value());
        if (buttons != model_.satellites.value()) {
            Log::island().debug("satellites island=%{public}s %{public}s", IslandProbe::describe(overlayIslandRect()),
                                describe(buttons));
            model_.satellites.set(std::move(buttons));
        }
        model_.satelliteSize.set(size);
    }

    if (shown != model_.satellitesShown.value()) {
        if (shown && !reduceMotion()) {
            backends_.queue.postAfter(0.06, weakly([](IslandController& c) {
                                          if (!c.islandIsOpen()) return;
                                          c.model_.satellitesShown.set(true);
                                          c.host_->refreshOverlayHitRects();
                                      }));
        } else {
            model_.satellitesShown.set(shown);
        }
    }
    host_->refreshOverlayHitRects();
}

std::vector<SatelliteButton> IslandController::satelliteButtons(const std::vector<std::string>& order,
                                                                const SatelliteReorder::SideMap& sides) const {
    if (!host_) return {};
    std::vector<SectionDescriptor> sections;
    for (const std::string& id : order)
        for (const SectionDescriptor& d : model_.sections.value())
            if (d.id == id) {
                sections.push_back(d);
                break;
            }
    std::vector<std::string> ids;
    for (const SectionDescriptor& d : sections) ids.push_back(d.id);
    const std::vector<SatelliteSide> placedSides = SatelliteLayout::sides(ids, sides);
    const double topOffset = host_->metrics() ? host_->metrics()->notchHeight() + 6 : 38;
    const SatelliteLayout& layout = host_->layout().satellites;
    const std::vector<SatelliteLayout::Placed> placed = layout.place(placedSides, overlayIslandRect(), topOffset);
    std::vector<SatelliteButton> buttons;
    for (size_t i = 0; i < sections.size() && i < placed.size(); ++i)
        buttons.push_back(SatelliteButton{sections[i], placed[i].side, static_cast<int64_t>(i), placed[i].center});
    return buttons;
}

std::vector<Rect> IslandController::satelliteHitRects() const {
    if (!model_.satellitesShown.value()) return {};
    const double r = model_.satelliteSize.value() / 2 + 2;
    std::vector<Rect> rects;
    for (const SatelliteButton& b : model_.satellites.value())
        rects.push_back(Rect(b.center.x - r, b.center.y - r, 2 * r, 2 * r));
    return rects;
}

std::vector<Rect> IslandController::satelliteScreenBounds() const {
    if (!islandIsOpen() || settings_.buttonPlacement.value() != SectionButtonPlacement::sides || !host_) return {};
    std::vector<SatelliteLayout::Placed> placed;
    for (const SatelliteButton& b : model_.satellites.value()) placed.push_back({b.side, b.center});
    const Rect panel = host_->panelFrame();
    std::vector<Rect> rects;
    for (const Rect& area : host_->layout().satellites.hoverAreas(placed, overlayIslandRect()))
        rects.push_back(Rect(panel.minX() + area.minX(), panel.maxY() - area.maxY(), area.width(), area.height()));
    return rects;
}

std::optional<std::pair<std::vector<std::string>, SatelliteReorder::SideMap>> IslandController::dropTarget(
    const std::string& id, Point location) const {
    if (!host_) return std::nullopt;
    const Rect island = overlayIslandRect();
    SatelliteSide target = SatelliteSide::under;
    if (location.x < island.minX())
        target = SatelliteSide::left;
    else if (location.x > island.maxX())
        target = SatelliteSide::right;

    const std::vector<SatelliteButton>& baseline = dragBaseline_ ? *dragBaseline_ : model_.satellites.value();
    const double s = model_.satelliteSize.value();
    std::optional<std::string> anchor;
    for (const SatelliteButton& b : baseline) {
        if (b.id() == id || b.side != target) continue;
        bool after = false;
        if (target == SatelliteSide::under) {
            after = location.y + s / 2 + 3 < b.center.y ||
                    (std::abs(location.y - b.center.y) <= s / 2 + 3 && location.x < b.center.x);
        } else {
            after = location.y < b.center.y;
        }
        if (after) {
            anchor = b.id();
            break;
        }
    }
    std::vector<std::string> order;
    for (const SatelliteButton& b : baseline) order.push_back(b.id());
    return SatelliteReorder::move(id, order, settings_.sectionSides.value(), target, anchor);
}

void IslandController::satelliteDragMoved(const std::string& id, Point location) {
    if (!dragBaseline_) dragBaseline_ = model_.satellites.value();
    const auto target = dropTarget(id, location);
    if (!target) return;
    const auto& [order, sides] = *target;
    std::string key;
    for (const std::string& entry : order) key += (key.empty() ? "" : ",") + entry;
    const auto side = sides.find(id);
    key += "|" + std::string(toString(side != sides.end() ? side->second : SatelliteSide::under));
    if (key == dragPreviewKey_) return;
    dragPreviewKey_ = key;
    std::vector<SatelliteButton> buttons = satelliteButtons(order, sides);
    Log::island().debug("satellite preview %{public}s", describe(buttons));
    // The overlay animates moved buttons with the standard spring; Linux has no haptic feedback.
    model_.satellites.set(std::move(buttons));
}

void IslandController::satelliteDropped(const std::string& id, Point location) {
    const auto target = dropTarget(id, location);
    if (target) {
        const std::vector<std::string> full =
            SectionOrderSupport::merged(settings_.sectionOrder.value(), registry_.ids());
        settings_.sectionSides.set(target->second);
        settings_.sectionOrder.set(SatelliteReorder::merge(target->first, full));
    }
    dragBaseline_.reset();
    dragPreviewKey_.reset();
}
