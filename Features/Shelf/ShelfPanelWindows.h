#pragma once

// The floating shelf's windows on the desktop: the panel (a dark rounded
// card holding a header and the shelf's strip, over a drop target) and the
// peek handle (a small round tray with the item count). Both are frameless
// top-level windows above all others on every workspace that never take the
// focus. Where no compositor runs they are drawn opaque and shown without
// fading.

#include "Services/Shelf/ShelfPanelWindow.h"

#include "Platform/Cancellable.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class PanelWindows;
class SettingsStore;
class ShelfService;
class ActivitySpinner;
class ShelfContentView;
class QLabel;
class ToolbarTextButton;
class Workspace;

// The panel's content: header ("Shelf", the count, a spinner while files
// arrive, "Clear", close) and the strip.
class ShelfPanelView : public QWidget {
    Q_OBJECT

public:
    ShelfPanelView(ShelfService& service, SettingsStore& settings, Workspace& workspace, std::function<void()> onClose,
                   bool opaque, QWidget* parent = nullptr);

    void refresh();
    QString countText() const;
    ToolbarTextButton* clearButton() const { return clear_; }
    ShelfContentView* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShelfService& service_;
    bool opaque_;
    std::vector<Cancellable> subscriptions_;
    QLabel* count_;
    ActivitySpinner* spinner_;
    ToolbarTextButton* clear_;
    ShelfContentView* content_;
};

// The peek handle's picture.
class ShelfPeekView : public QWidget {
    Q_OBJECT

public:
    explicit ShelfPeekView(ShelfService& service, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShelfService& service_;
    std::vector<Cancellable> subscriptions_;
};

class ShelfPanelWindows final : public ShelfPanelWindow {
public:
    // `close` is what the panel's close button does (the controller's hide).
    ShelfPanelWindows(ShelfService& service, SettingsStore& settings, Workspace& workspace, PanelWindows& panels,
                      std::function<void()> onClose);
    ~ShelfPanelWindows() override;

    void build() override;
    void showPanel(const Rect& frame, bool fadeIn) override;
    void fadePanelOut(std::function<void()> faded) override;
    void orderPanelOut() override;
    void showPeek(const Rect& frame) override;
    void hidePeek() override;

    QWidget* panel() const { return panel_.data(); }
    QWidget* peek() const { return peek_.data(); }

private:
    QWidget* makeWindow(const QString& title);

    ShelfService& service_;
    SettingsStore& settings_;
    Workspace& workspace_;
    PanelWindows& panels_;
    std::function<void()> close_;
    bool compositing_ = true;
    QPointer<QWidget> panel_;
    QPointer<QWidget> peek_;
    QPointer<QPropertyAnimation> fade_;
};
