#pragma once

// The line under the title of the full music view: the playing application's
// icon and name, "Video" (or "Video · Picture in Picture") with today's watch
// time when the watch log is on, and "· read-only" for the notification
// source. Empty, taking no space, when the application is not known.

#include <QWidget>

struct MusicViewContext;
class QLabel;
class SymbolView;

class SourceBadge : public QWidget {
    Q_OBJECT

public:
    explicit SourceBadge(MusicViewContext& context, QWidget* parent = nullptr);

    void refresh();
    // The texts shown after the icon, in order.
    QStringList shownTexts() const;
    bool showsIcon() const;

private:
    MusicViewContext& context_;
    QLabel* icon_;
    QLabel* name_;
    SymbolView* videoSymbol_;
    QLabel* video_;
    QLabel* watchTime_;
    QLabel* readOnly_;
};
