#pragma once

// A section's view as the island's views build it: a FeatureView that owns
// one widget. A feature's view factory returns one:
//
//   registry.setViewFactory("timer", [](FeatureModule& module, FeatureViewKind kind) {
//       return std::make_unique<WidgetView>(new TimerSectionView(static_cast<TimerModule&>(module), kind));
//   });

#include "Services/Island/FeatureView.h"

#include <QPointer>
#include <QWidget>

class WidgetView : public FeatureView {
public:
    // Takes `widget` (which must have no parent yet).
    explicit WidgetView(QWidget* widget) : widget_(widget) {}
    ~WidgetView() override { delete widget_.data(); }
    WidgetView(const WidgetView&) = delete;
    WidgetView& operator=(const WidgetView&) = delete;

    // The widget, until a parent that was given it destroyed it.
    QWidget* widget() const { return widget_.data(); }

private:
    QPointer<QWidget> widget_;
};
