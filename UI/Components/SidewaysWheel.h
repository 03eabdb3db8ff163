#pragma once

// Lets a row that scrolls only sideways (a scroll area whose content is wider
// than it, and no taller) take the vertical wheel: a notch down scrolls it to
// the right and a notch up to the left, by the step its own sideways wheel
// takes, with Shift held as without. Most mice have a vertical wheel only,
// and the common desktops turn it sideways over such a row.
//
// A wheel the row takes goes no further. One it has no use for (the row fits,
// or is at its end that way) goes on to the row's parents as usual, so a list
// round the row scrolls. A sideways wheel (buttons 6 and 7, a touchpad swiped
// sideways) scrolls the row as Qt does; a row that also scrolls up and down
// takes the wheel as Qt does. Main thread only.
//
//   auto* row = new QScrollArea(this);
//   SidewaysWheel::install(*row);

#include <QObject>

class QAbstractScrollArea;

class SidewaysWheel final : public QObject {
public:
    // Watches the wheel over `row`; the watch goes with the row.
    static void install(QAbstractScrollArea& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SidewaysWheel(QAbstractScrollArea& row);

    QAbstractScrollArea& row_;
};
