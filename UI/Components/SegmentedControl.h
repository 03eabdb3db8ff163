#pragma once

// A row of mutually exclusive text segments on a capsule, like a segmented
// picker: pressing a segment selects it and reports its index. The control
// takes the press and its release.

#include <QStringList>
#include <QWidget>

#include <functional>

class SegmentedControl : public QWidget {
    Q_OBJECT

public:
    SegmentedControl(QStringList items, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int selectedIndex() const { return selected_; }
    // Shows `index` as selected without reporting it.
    void setSelectedIndex(int index);
    const QStringList& items() const { return items_; }
    // The rectangle of segment `index`, in the control's coordinates.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStringList items_;
    std::function<void(int)> onSelect_;
    int selected_ = 0;
};
