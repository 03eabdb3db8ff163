#pragma once

// A section's view as the services see it: opaque. The view layer derives
// its own type from FeatureView (one that owns a widget) and registers, per
// module id, a factory that builds one; services only hand it along.
//
//   // in the views, once at start-up:
//   registry.setViewFactory("timer", [](FeatureModule& module, FeatureViewKind kind) {
//       return std::make_unique<WidgetView>(new TimerSectionView(static_cast<TimerModule&>(module), kind));
//   });

#include <functional>
#include <memory>

class FeatureModule;

// Which of a section's two views: the one of the hover peek (expanded) or
// the one of the opened island (full).
enum class FeatureViewKind { expanded, full };

class FeatureView {
public:
    virtual ~FeatureView() = default;
};

// A new view on every call; null draws the section empty.
using FeatureViewFactory = std::function<std::unique_ptr<FeatureView>(FeatureModule& module, FeatureViewKind kind)>;
