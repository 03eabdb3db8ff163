#pragma once

// A small spinning arc in the secondary text colour: something is under way.
// It turns only while shown.

#include <QTimer>
#include <QWidget>

class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    explicit ActivitySpinner(int diameter = 16, QWidget* parent = nullptr);
    bool isTurning() const { return tick_.isActive(); }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer tick_;
    int angle_ = 0;
};
