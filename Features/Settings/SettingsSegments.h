#pragma once

// A segmented picker for the settings window: a row of joined buttons of
// which exactly one (or none, for a value no segment stands for) is chosen.

#include <QStringList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

class SettingsSegments final : public QWidget {
    Q_OBJECT

public:
    explicit SettingsSegments(const QStringList& items, QWidget* parent = nullptr);

    int currentIndex() const;
    // Chooses `index` (none for -1) without emitting activated().
    void setCurrentIndex(int index);
    QAbstractButton* button(int index) const;
    int count() const;

Q_SIGNALS:
    // The user chose the segment `index`.
    void activated(int index);

private:
    QButtonGroup* group_;
};
