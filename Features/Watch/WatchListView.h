#pragma once

// The watch section: the user's region watches with their live state, in the
// compact island (at most two rows, those that fit whole, no header, no
// buttons) and the full one (a header with "New Watch…", every row with its
// buttons: watch again, pause or resume, edit, delete). Everything shown is derived afresh from
// the watch service's watches and statuses whenever either changes.

#include "Features/Music/ElidedLabel.h"
#include "Platform/Cancellable.h"
#include "Services/Watch/WatchService.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class EmptyStateView;
class FeatureRegistry;
class WatchEditorWindowController;
class IconButton;
class QLabel;
class QVBoxLayout;
class QScrollArea;
class SymbolView;
class ToolbarTextButton;
class WatchProgressBar;

// One watch: symbol, name over detail line, progress, status text and, in the
// full view, its buttons.
class WatchRow : public QWidget {
    Q_OBJECT

public:
    WatchRow(WatchService& service, const UUID& id, bool compact, std::function<void(const RegionWatch&)> edit,
             QWidget* parent = nullptr);

    void display(const RegionWatch& watch, const std::optional<WatchService::Status>& status);

    const UUID& id() const { return id_; }
    SymbolView* symbol() const { return symbol_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* detailLabel() const { return detail_; }
    QLabel* statusLabel() const { return status_; }
    WatchProgressBar* progressBar() const { return progress_; }
    // The buttons shown now, in order.
    std::vector<IconButton*> buttons() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    WatchService& service_;
    QString detailText_;
    UUID id_;
    std::optional<RegionWatch> watch_;
    SymbolView* symbol_;
    ElidedLabel* name_;
    QLabel* detail_;
    QLabel* status_;
    WatchProgressBar* progress_;
    IconButton* rearm_ = nullptr;
    IconButton* toggle_ = nullptr;
    IconButton* edit_ = nullptr;
    IconButton* delete_ = nullptr;
};

class WatchListView : public QWidget {
    Q_OBJECT

public:
    // Opens the editor on a watch, or on none for a new one.
    using OpenEditor = std::function<void(const std::optional<RegionWatch>&)>;

    // Without `openEditor` the buttons that open the editor do nothing.
    WatchListView(WatchService& service, bool compact, OpenEditor openEditor = {}, QWidget* parent = nullptr);

    // The row's leading symbol and second line.
    static std::string symbol(const RegionWatch& watch, const std::optional<WatchService::Status>& status);
    static std::string detail(const RegionWatch& watch, const std::optional<WatchService::Status>& status);

    bool isCompact() const { return compact_; }
    std::vector<WatchRow*> rows() const { return rows_; }
    QWidget* header() const { return header_; }
    ToolbarTextButton* newButton() const { return newButton_; }
    EmptyStateView* emptyState() const { return empty_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showRowsThatFit();

    WatchService& service_;
    bool compact_;
    OpenEditor openEditor_;
    QWidget* header_ = nullptr;
    ToolbarTextButton* newButton_ = nullptr;
    EmptyStateView* empty_;
    QScrollArea* scroll_;
    QVBoxLayout* rowsLayout_;
    std::vector<WatchRow*> rows_;
    bool refreshQueued_ = false;
    std::vector<Cancellable> subscriptions_;
};

namespace WatchSectionViews {
// Registers the section's view factory over `service`, its lists opening
// `editor`; App/ calls it once at start-up. Both must outlive the views.
void registerViews(FeatureRegistry& registry, WatchService& service, WatchEditorWindowController& editor);
}  // namespace WatchSectionViews
