#pragma once

// The notifications section's list over the notification mirror:
// the mirrored notifications newest first (two in the compact view), or why
// there are none: the mirror is off, the session bus refused to be watched,
// or nothing arrived yet. The wing's application icon is drawn here too.

#include "Platform/Cancellable.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class FeatureRegistry;
class EmptyStateView;
class NotificationMirrorService;

namespace NotificationViews {

// Gives the notifications module its views and registers the wing icon
// renderer ("notification.icon"); App/ calls it once at start-up.
void registerViews(FeatureRegistry& registry, NotificationMirrorService& mirror);

// The icon of a theme name or an absolute path; null when there is none.
QIcon applicationIcon(const std::optional<std::string>& icon);

}  // namespace NotificationViews

class NotificationListView : public QWidget {
    Q_OBJECT
public:
    NotificationListView(NotificationMirrorService& mirror, bool compact, QWidget* parent = nullptr);

    // What is shown now.
    EmptyStateView* emptyState() const;
    // Row texts: title, time and detail line of each row, in order.
    struct RowTexts {
        QString title;
        QString time;
        QString detail;
    };
    std::vector<RowTexts> rows() const;
    bool showsHeader() const;
    void clear();

    void rebuild();

protected:
    void showEvent(QShowEvent* event) override;

private:
    NotificationMirrorService& mirror_;
    bool compact_;
    QWidget* content_ = nullptr;
    std::vector<Cancellable> subscriptions_;
};
