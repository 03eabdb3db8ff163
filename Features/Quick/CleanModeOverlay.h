#pragma once

// What clean mode shows on every screen: a black cover with the sparkles,
// "Cleaning mode", how to unlock, five dots for the Escape presses so far and
// the time until it unlocks by itself. QtCleanModeOverlays puts one cover
// above everything on each screen (override-redirect, so no window manager
// moves or decorates it).

#include "Platform/Cancellable.h"
#include "Services/Quick/CleanModeOverlays.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class CleanModeController;
class MainQueue;

class CleanModeOverlay : public QWidget {
    Q_OBJECT

public:
    CleanModeOverlay(CleanModeController& controller, MainQueue& queue, QWidget* parent = nullptr);

    // The texts shown now, top to bottom, and how many dots are filled.
    QStringList texts() const;
    int filledDots() const { return filled_; }
    QString countdownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CleanModeController& controller_;
    MainQueue& queue_;
    int filled_ = 0;
    QTimer ticker_;
    std::vector<Cancellable> subscriptions_;
};

class QtCleanModeOverlays final : public CleanModeOverlays {
public:
    QtCleanModeOverlays(CleanModeController& controller, MainQueue& queue);
    ~QtCleanModeOverlays() override;

    void show() override;
    void hide() override;
    const std::vector<std::unique_ptr<CleanModeOverlay>>& windows() const { return windows_; }

private:
    CleanModeController& controller_;
    MainQueue& queue_;
    std::vector<std::unique_ptr<CleanModeOverlay>> windows_;
};
