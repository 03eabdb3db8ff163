#pragma once

// A thin linear progress bar: a rounded track with the filled part in a
// tint, for a fraction from 0 to 1 (values outside are drawn at the nearer end).

#include <QColor>
#include <QWidget>

class WatchProgressBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 4;

    WatchProgressBar(int width, const QColor& track, QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    QColor tint() const { return tint_; }
    void setTint(const QColor& tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double value_ = 0;
    QColor tint_;
    QColor track_;
};
