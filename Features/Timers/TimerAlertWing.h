#pragma once

// The leading view of the "timer.alert" wing: a bell that swings between
// 0.9× at −12° and 1.15× at +12° for twelve 0.35 s swings when it comes on
// screen, then rests.

#include <QWidget>

class QVariantAnimation;

class TimerAlertWing : public QWidget {
    Q_OBJECT

public:
    explicit TimerAlertWing(QWidget* parent = nullptr);

    // The bell's scale and rotation (degrees) drawn now.
    double scale() const;
    double rotation() const;
    bool isSwinging() const;

    static constexpr int swings = 12;
    static constexpr int swingMilliseconds = 350;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // 0 = at rest before the first swing (0.9×, −12°), 1 = the other end.
    double phase_ = 0;
    QVariantAnimation* animation_;
};
