#pragma once

// The island's observable state: the island controller, the satellite layout
// and the placement code write it; the island's views read it and hold no
// island state of their own beyond hover flags. Every property announces
// each assigned value (before storing it, like Published), and
// objectWillChange() signals once before every assignment to any of them, so
// a view can subscribe once and redraw. Main thread only.
//
//   model.contentOpacity.set(0);
//   Cancellable c = model.objectWillChange().publisher().receiveOnMain()
//                       .sink([view](auto) { view->update(); });

#include "IslandCore/Foundation/Geometry.h"
#include "IslandCore/Island/IslandPresentation.h"
#include "IslandCore/Island/SatelliteButton.h"
#include "IslandCore/Island/SectionButtonPlacement.h"
#include "IslandCore/Island/SectionDescriptor.h"
#include "Platform/Published.h"
#include "Platform/Subject.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class IslandViewModel {
    Subject<std::monostate> objectWillChange_;  // declared first: the properties refer to it

public:
    // A published value that signals the model's objectWillChange before
    // each assignment.
    template <typename T>
    class Property {
    public:
        Property(const Subject<std::monostate>& willChange, T initial)
            : willChange_(willChange), published_(std::move(initial)) {}

        const T& value() const { return published_.value(); }
        void set(T newValue) {
            willChange_.send(std::monostate{});
            published_.set(std::move(newValue));
        }
        Publisher<T> publisher() const { return published_.publisher(); }
        [[nodiscard]] Cancellable sink(typename Publisher<T>::Subscriber subscriber) const {
            return published_.sink(std::move(subscriber));
        }

    private:
        const Subject<std::monostate>& willChange_;
        Published<T> published_;
    };

    IslandViewModel() = default;
    IslandViewModel(const IslandViewModel&) = delete;
    IslandViewModel& operator=(const IslandViewModel&) = delete;

    // Signals once before each assignment to any property.
    const Subject<std::monostate>& objectWillChange() const { return objectWillChange_; }

    // The presentation whose content is on show; it follows the island's
    // presentation at once on a reveal, otherwise after the old content faded out.
    Property<IslandPresentation> contentPresentation{objectWillChange_, IslandPresentation::compact};
    // The section whose content is on show.
    Property<std::optional<std::string>> section{objectWillChange_, std::nullopt};
    // The visible sections in display order.
    Property<std::vector<SectionDescriptor>> sections{objectWillChange_, {}};
    // Opacity of the whole island content, 0 to 1.
    Property<double> contentOpacity{objectWillChange_, 1.0};
    // Opened by a click: stays open until dismissed.
    Property<bool> isPinned{objectWillChange_, false};
    // Size of the screen's notch rectangle (hardware or virtual).
    Property<Size> notchSize{objectWillChange_, {}};
    // Window top edge to the top of the island outline.
    Property<double> topInset{objectWillChange_, 0.0};
    // Size of the island outline for contentPresentation.
    Property<Size> contentSize{objectWillChange_, {}};
    // The live activity shown in the compact wings, and the width of each wing (0 without one).
    Property<std::optional<std::string>> compactActivityID{objectWillChange_, std::nullopt};
    Property<double> compactWingWidth{objectWillChange_, 0.0};
    // Where the section buttons go: satellites at the sides, a tab row inside, or none.
    Property<SectionButtonPlacement> buttonPlacement{objectWillChange_, SectionButtonPlacement::sides};
    // The placed satellite buttons; empty unless the placement is sides.
    Property<std::vector<SatelliteButton>> satellites{objectWillChange_, {}};
    Property<bool> satellitesShown{objectWillChange_, false};
    // Diameter of a satellite button, in points.
    Property<double> satelliteSize{objectWillChange_, 30.0};
    // Symbol of the header's profile button.
    Property<std::string> profileSymbol{objectWillChange_, "circle.grid.2x2"};
    // Name of the active profile; none while the default profile applies.
    Property<std::optional<std::string>> profileName{objectWillChange_, std::nullopt};
    // Number of queued live activities and the index of the current one.
    Property<int64_t> activityCount{objectWillChange_, 0};
    Property<int64_t> activityIndex{objectWillChange_, 0};
    // Badge count per section id.
    Property<std::map<std::string, int64_t>> badges{objectWillChange_, {}};
};
