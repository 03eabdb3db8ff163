#pragma once

// The Claude Code working wing's own views: a pulsing sparkle on the left,
// and on the right the time since the earliest working session began its
// turn ("2 · 3:05" while two work), redrawn every second and whenever the
// service's sessions change.

class MainQueue;
#include "Platform/Cancellable.h"

#include <QWidget>

#include <memory>

class ClaudeActivityService;
class QTimer;
class WingText;

class ClaudeWorkingIcon : public QWidget {
    Q_OBJECT

public:
    static constexpr double symbolSize = 13;
    // One pulse: from full opacity down to the lowest and back, in seconds.
    static constexpr double pulsePeriod = 1.2;
    static constexpr double lowestOpacity = 0.35;
    static QColor tint();

    explicit ClaudeWorkingIcon(QWidget* parent = nullptr);
    // The opacity of the pulse now.
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_;
    double phase_ = 0;
    double opacity_ = 1;
};

class ClaudeElapsedText : public QWidget {
    Q_OBJECT

public:
    // `queue` gives the clock and delivers the service's changes.
    ClaudeElapsedText(ClaudeActivityService& service, MainQueue& queue, QWidget* parent = nullptr);
    // Reads the service again; the timer and the service's changes call it.
    void update();
    QString text() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ClaudeActivityService& service_;
    MainQueue& queue_;
    WingText* text_;
    QTimer* timer_;
    Cancellable subscription_;
};

namespace ClaudeWingViews {

// Registers the two views as the wing renderers of the service's custom
// kinds; the elapsed time reads `service` while the returned owner is kept
// (and shows nothing after).
[[nodiscard]] std::shared_ptr<const void> registerRenderers(ClaudeActivityService& service);

}  // namespace ClaudeWingViews
