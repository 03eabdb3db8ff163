#pragma once

// The frame of a settings page: a scrolling grouped form, one section per
// topic, each a rounded box of rows (a label on the leading side, the control
// on the trailing side) with captions in the secondary style, warnings in
// orange and errors in red. A page derives from it, builds its rows in its
// constructor and binds them with binder().

#include "Features/Settings/SettingsBinder.h"

#include <QFrame>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <string_view>

class QLabel;
class QVBoxLayout;

class SettingsForm : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    // A new section at the end of the page, with a header when one is given.
    QFrame* addSection(const QString& header = QString());
    // A labelled row; returns the row (to show or hide it with a setting).
    QWidget* addRow(QFrame* section, const QString& label, QWidget* control);
    // The same row, for a part of a page that lays out its own rows: the
    // label on the leading side, the control on the trailing side.
    static QWidget* makeRow(const QString& label, QWidget* control, QWidget* parent);
    // A button (or other control) on its own row, on the leading side.
    QWidget* addLeading(QFrame* section, QWidget* control);
    // A widget across the whole width of the section.
    QWidget* addWide(QFrame* section, QWidget* widget);
    QLabel* addCaption(QFrame* section, const QString& text);
    QLabel* addWarning(QFrame* section, const QString& text);
    QLabel* addError(QFrame* section, const QString& text = QString());
    // Free space at the end of the page.
    void finish();

    SettingsBinder& binder() { return binder_; }

    // Every text the page shows now (labels, buttons, pickers' choices), top to bottom.
    QStringList visibleTexts() const;

    // The page's texts are English keys looked up in the application's strings.
    static QString text(std::string_view english);
    // The same with the Linux names for the other desktop's parts (SettingsWording).
    static QString linuxText(std::string_view english);
    static QFont captionFont(const QFont& base);
    static QColor secondaryColor(const QPalette& palette);

private:
    QWidget* content_;
    QVBoxLayout* sections_;
    SettingsBinder binder_;
};
