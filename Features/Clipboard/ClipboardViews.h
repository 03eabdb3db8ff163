#pragma once

// The clipboard section's views: a row per history entry (thumbnail, title,
// source and age, pin button), the expanded island's two newest entries, and
// the full view with the search bar and the searchable list, driven by the
// arrow keys and Return.

#include "Platform/Cancellable.h"
#include "UI/Components/TextInputHold.h"

#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Forward declared: their headers bring in <compare>, which moc cannot read.
struct ClipboardEntry;
struct Date;
class ClipboardService;
class EmptyStateView;
class FeatureRegistry;
class IconButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SymbolView;
class ToolbarTextButton;
class Workspace;

// One entry: its thumbnail, title and subtitle on a line, the pin button
// while hovered or pinned. A click runs the row's action (the row takes its
// left press and release); the context menu pastes, copies, pins, deletes
// and adds to the shelf.
class ClipboardRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int thumbnailSize = 26;

    // `workspace` names the application an entry came from.
    ClipboardRow(const ClipboardEntry& entry, ClipboardService& service, Workspace& workspace, bool highlighted,
                 std::function<void()> action, QWidget* parent = nullptr);
    ~ClipboardRow() override;

    // What the row shows for an entry: the preview of its text, "Image", or
    // its file names; the source application's name and the relative age.
    static QString title(const ClipboardEntry& entry);
    static QString subtitle(const ClipboardEntry& entry, Date now, Workspace& workspace);
    // The context menu's items for an entry, in order (the divider left out).
    static QStringList menuItems(const ClipboardEntry& entry);

    const ClipboardEntry& entry() const { return *entry_; }
    QString titleText() const { return title_; }
    QString subtitleText() const { return subtitle_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isHovering() const { return hovering_; }
    IconButton* pinButton() const { return pin_; }
    // Runs a context-menu item by its text (as menuItems gives it) on the
    // row's entry as the history holds it at that moment; nothing once it is gone.
    void runMenuItem(const QString& item);
    // Whether a picture (rather than a kind symbol) is drawn as the thumbnail.
    bool showsPicture() const { return !picture_.isNull(); }

    QSize sizeHint() const override;
    // The row without its padding, as a short island shows it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void updatePin();

    std::unique_ptr<ClipboardEntry> entry_;
    ClipboardService& service_;
    bool highlighted_;
    std::function<void()> action_;
    bool hovering_ = false;
    QString title_;
    QString subtitle_;
    QPixmap picture_;
    IconButton* pin_;
};

// The hover peek: the two newest entries in stored order, or the empty state.
class ClipboardExpandedView : public QWidget {
    Q_OBJECT

public:
    ClipboardExpandedView(ClipboardService& service, Workspace& workspace, QWidget* parent = nullptr);
    std::vector<ClipboardRow*> rows() const;
    EmptyStateView* emptyState() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void showRowsThatFit();

    ClipboardService& service_;
    Workspace& workspace_;
    QVBoxLayout* layout_;
    std::vector<Cancellable> subscriptions_;
};

// The search field: holds the island open while it has the focus.
class ClipboardSearchField : public QLineEdit {
    Q_OBJECT

public:
    explicit ClipboardSearchField(QWidget* parent = nullptr);
    bool holdsIslandOpen() const { return hold_.isHeld(); }
    void releaseHold() { hold_.release(); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TextInputHold hold_;
};

// The opened section: search bar (field, "Paused", Pause/Resume, Clear) over
// the results, rows built in batches as the list scrolls.
//
// Each rise of the service's search-focus token moves the keyboard focus to
// the search field. `focusTaken` is the last token a view took: the views one
// section makes share it, so a view made just after the rise (the hot key
// opens the section and asks at once, before the view exists) still takes
// it. Without one the view takes only the rises that come after it.
class ClipboardFullView : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowBatch = 40;

    ClipboardFullView(ClipboardService& service, Workspace& workspace, QWidget* parent = nullptr,
                      std::shared_ptr<std::int64_t> focusTaken = nullptr);
    ~ClipboardFullView() override;

    ClipboardSearchField* searchField() const { return search_; }
    ToolbarTextButton* pauseButton() const { return pauseButton_; }
    ToolbarTextButton* clearButton() const { return clearButton_; }
    QWidget* pausedLabel() const { return paused_; }
    EmptyStateView* emptyState() const;
    // The rows built so far, in result order.
    std::vector<ClipboardRow*> rows() const;
    int highlighted() const { return highlighted_; }
    // The entries the search finds now.
    std::vector<ClipboardEntry> results() const;

    // Picks the highlighted result (Return; Option+Return as plain text).
    void chooseHighlighted(bool plain);
    // Moves the highlight; false when there are no results (the key passes on).
    bool move(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Indices into the history of what the search finds now (the service's index).
    std::vector<size_t> found() const;
    void rebuild();
    void buildMoreRows(int atLeast);
    void refreshPaused();
    void scrollToHighlight();

    ClipboardService& service_;
    Workspace& workspace_;
    ClipboardSearchField* search_;
    QWidget* paused_;
    ToolbarTextButton* pauseButton_;
    ToolbarTextButton* clearButton_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QVBoxLayout* layout_;
    EmptyStateView* empty_ = nullptr;
    std::vector<ClipboardEntry> shown_;
    std::vector<ClipboardRow*> rows_;
    int highlighted_ = 0;
    std::vector<Cancellable> subscriptions_;
};

namespace ClipboardViews {
// Registers the section's view factory over `service`; App/ calls it once at
// start-up. The service and the workspace must outlive the views.
void registerViews(FeatureRegistry& registry, ClipboardService& service, Workspace& workspace);
}  // namespace ClipboardViews
