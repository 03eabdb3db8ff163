#pragma once

// What an empty shelf shows: a dashed rounded frame with a tray and an
// invitation to drop. While a drag is over the island or the panel it turns
// to the accent colour, fills its tray, says "Drop to stash" and grows to
// 1.02, moving there on the standard spring.

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class ShelfDropPrompt : public QWidget {
    Q_OBJECT

public:
    explicit ShelfDropPrompt(QWidget* parent = nullptr);

    void setTargeted(bool targeted);
    bool isTargeted() const { return targeted_; }

    QString text() const;
    const char* symbol() const;
    // The scale drawn now, and the one the spring moves to.
    double scale() const;
    double targetScale() const { return targeted_ ? 1.02 : 1.0; }
    // Ends the spring at once (for pictures and tests).
    void settle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress() const;

    bool targeted_ = false;
    // 0 = not targeted, 1 = targeted; the spring moves between `from_` and the target.
    double from_ = 0;
    QElapsedTimer clock_;
    bool animating_ = false;
    QTimer tick_;
};
