#pragma once

// A small spinning arc in the secondary text colour: something is under way.
// It turns a twelfth of a circle every 50 ms, only while shown, and lets the
// mouse through to what lies under it.

#include <QTimer>
#include <QWidget>

class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    // The arc's line is an eighth of the diameter.
    explicit ActivitySpinner(int diameter = 16, QWidget* parent = nullptr);
    ActivitySpinner(int diameter, double lineWidth, QWidget* parent);
    bool isTurning() const { return tick_.isActive(); }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer tick_;
    double lineWidth_;
    int angle_ = 0;
};
