#pragma once

// Whether a view speaks of this desktop: none of the other desktop's words
// and key glyphs ("notch", "System Settings", "trackpad", "menu bar",
// "Finder", "MacBook", "macOS", ⌘, ⌥, ⌃) in any text it shows: labels,
// buttons, every choice of a picker, placeholders, tooltips, accessible
// names, window titles, actions and menus, the rows of lists, and every
// piece of text drawn by hand.
//
//   const ViewFit::Findings findings = ViewWords::check(window);
//   EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
//
// Hidden widgets count too: they show their text in another state. The
// gallery checks every view it builds this way.

#include "tests/UI/Gallery/ViewFit.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace ViewWords {

// A text the view shows, and where it was found ("QLabel text", "tooltip", …).
struct ShownText {
    QString text;
    QString where;
};

// Every text `root` and the widgets in it show, hidden ones included.
std::vector<ShownText> shownTexts(QWidget& root);

// The other desktop's words in what `root` shows, each finding naming the
// text, where it was found and the word; the allowed exceptions (listed with
// their reasons in ViewWords.cpp) are left out.
ViewFit::Findings check(QWidget& root);

}  // namespace ViewWords
