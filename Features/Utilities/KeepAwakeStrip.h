#pragma once

// The keep-awake controls at the bottom of the full home section: a "Keep
// awake" label that lights up while the machine is kept awake, then one chip
// per mode the user picks here (off, the 15 minute, 1 and 2 hour presets,
// indefinitely, while on power). Choosing a chip stores the mode; the
// keep-awake service follows the setting. When the service could not take a
// hold (the mode is off again), the label reads "Keep awake failed" in the
// warning colour, with the reason as its tooltip.

#include "Platform/Cancellable.h"

#include <QWidget>

#include <functional>

#include <vector>

class KeepAwakeService;
class QLabel;
class QTimer;
class SymbolView;
class KeepAwakeChip;

class KeepAwakeStrip : public QWidget {
public:
    explicit KeepAwakeStrip(KeepAwakeService& service, QWidget* parent = nullptr);
    ~KeepAwakeStrip() override;

    // The chips, in order: Off, 15m, 1h, 2h, ∞, ⚡︎.
    const std::vector<KeepAwakeChip*>& chips() const { return chips_; }
    QLabel* title() const { return title_; }
    SymbolView* symbol() const { return symbol_; }

    // Reads the mode and the service again (tests call it after a change).
    void refresh();

private:
    KeepAwakeService& service_;
    QLabel* title_ = nullptr;
    SymbolView* symbol_ = nullptr;
    std::vector<KeepAwakeChip*> chips_;
    QTimer* ticker_ = nullptr;
    std::vector<Cancellable> subscriptions_;
};

// One capsule chip: accent-filled with black text when selected, else the
// control colour with the primary text colour. A click (the chip takes its
// left press and release) runs its action.
class KeepAwakeChip : public QWidget {
public:
    KeepAwakeChip(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return title_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    void click();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString title_;
    std::function<void()> action_;
    bool selected_ = false;
};
