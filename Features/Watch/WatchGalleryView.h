#pragma once

// The template gallery, the first screen for a new watch: "What should
// Korvid watch for?", a grid of cards (the built-in templates, the user's own
// marked "Yours", then "Start from scratch") in columns of at least 180
// points, and a footer with "Cancel". A card's context menu duplicates any
// template and renames or deletes the user's own; renaming happens in a sheet.

#include <QAbstractButton>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class WatchEditorModel;
struct WatchTemplate;

// One card: symbol (and "Yours"), title, detail; a click anywhere runs its action.
class WatchTemplateCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumCardWidth = 180;
    static constexpr int minimumCardHeight = 100;

    WatchTemplateCard(std::string symbol, const QString& title, const QString& detail, bool mine,
                      QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    QString detail() const { return detail_; }
    bool isMine() const { return mine_; }
    // The context menu's items, in order, and running one by its text. An
    // item's work finds its template again by id (it may be gone by then); it
    // runs only while `guard`, what it reaches, exists.
    QStringList menuItems() const;
    void runMenuItem(const QString& item);
    void setMenu(std::vector<std::pair<QString, std::function<void()>>> items, QObject* guard) {
        menu_ = std::move(items);
        menuGuard_ = guard;
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height the card needs at a width: its texts wrap, never squeezed.
    int heightFor(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The heights of the title (two lines at most) and detail (three) at a width.
    std::pair<int, int> textHeights(int width) const;

    QLabel* titleLabel_;
    QLabel* detailLabel_;
    std::string symbol_;
    QString detail_;
    bool mine_;
    std::vector<std::pair<QString, std::function<void()>>> menu_;
    QObject* menuGuard_ = nullptr;
};

// "Rename Template": a name field and "Cancel" / "Rename" (disabled while blank).
class WatchRenameSheet : public QDialog {
    Q_OBJECT

public:
    explicit WatchRenameSheet(WatchEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    QLineEdit* field() const { return field_; }
    QPushButton* renameButton() const { return rename_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    WatchEditorModel& model_;
    QLineEdit* field_;
    QPushButton* rename_;
    QPushButton* cancel_;
};

class WatchGalleryView : public QWidget {
    Q_OBJECT

public:
    explicit WatchGalleryView(WatchEditorModel& model, QWidget* parent = nullptr);

    void refresh();
    // The cards in grid order; the last is "Start from scratch".
    std::vector<WatchTemplateCard*> cards() const { return cards_; }
    int columns() const { return columns_; }
    WatchRenameSheet* renameSheet() const { return sheet_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void arrange();

    WatchEditorModel& model_;
    QScrollArea* scroll_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    QPushButton* cancel_;
    std::vector<WatchTemplateCard*> cards_;
    std::vector<std::string> shownIDs_;
    std::vector<std::string> shownNames_;
    bool built_ = false;
    int columns_ = 0;
    WatchRenameSheet* sheet_ = nullptr;
};
