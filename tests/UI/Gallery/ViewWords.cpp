#include "tests/UI/Gallery/ViewWords.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

#include <array>

namespace ViewWords {

namespace {

// The other desktop's words, as whole words, in any case.
const QRegularExpression& otherDesktop() {
    static const QRegularExpression words(
        QStringLiteral("\\bnotch|(?-i:System Settings)|\\btrackpad|\\bmenu bar\\b|\\bFinder\\b|\\bMacBook|\\bmacOS\\b|"
                       "\u2318|\u2325|\u2303"),
        QRegularExpression::CaseInsensitiveOption);
    return words;
}

// Texts that may keep such a word, and why.
struct Allowed {
    const char* text;
    const char* reason;
};
constexpr std::array<Allowed, 0> kAllowed{};

bool allowed(const QString& text) {
    for (const Allowed& a : kAllowed)
        if (text == QString::fromUtf8(a.text)) return true;
    return false;
}

void add(std::vector<ShownText>& out, const QString& text, const QString& where) {
    if (!text.trimmed().isEmpty()) out.push_back({text, where});
}

void addActions(std::vector<ShownText>& out, const QList<QAction*>& actions, const QString& where) {
    for (const QAction* action : actions) {
        add(out, action->text(), where + QStringLiteral(" action"));
        if (action->toolTip() != action->text()) add(out, action->toolTip(), where + QStringLiteral(" action tooltip"));
        if (QMenu* menu = action->menu()) addActions(out, menu->actions(), where + QStringLiteral(" submenu"));
    }
}

void addModel(std::vector<ShownText>& out, const QAbstractItemModel* model, const QModelIndex& parent,
              const QString& where, int depth = 0) {
    if (!model || depth > 3) return;
    for (int row = 0; row < model->rowCount(parent); ++row)
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            add(out, model->data(index, Qt::DisplayRole).toString(), where + QStringLiteral(" row"));
            add(out, model->data(index, Qt::ToolTipRole).toString(), where + QStringLiteral(" row tooltip"));
            if (column == 0) addModel(out, model, index, where, depth + 1);
        }
}

void addWidget(std::vector<ShownText>& out, QWidget& widget) {
    const QString name = QString::fromLatin1(widget.metaObject()->className());
    if (widget.isWindow()) add(out, widget.windowTitle(), name + QStringLiteral(" window title"));
    add(out, widget.toolTip(), name + QStringLiteral(" tooltip"));
    add(out, widget.accessibleName(), name + QStringLiteral(" accessible name"));
    add(out, widget.accessibleDescription(), name + QStringLiteral(" accessible description"));
    addActions(out, widget.actions(), name);
    if (auto* label = qobject_cast<QLabel*>(&widget)) add(out, label->text(), name + QStringLiteral(" text"));
    if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        add(out, button->text(), name + QStringLiteral(" text"));
    if (auto* box = qobject_cast<QGroupBox*>(&widget)) add(out, box->title(), name + QStringLiteral(" title"));
    if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        add(out, line->placeholderText(), name + QStringLiteral(" placeholder"));
        add(out, line->text(), name + QStringLiteral(" text"));
    }
    if (auto* edit = qobject_cast<QTextEdit*>(&widget))
        add(out, edit->placeholderText(), name + QStringLiteral(" placeholder"));
    if (auto* edit = qobject_cast<QPlainTextEdit*>(&widget))
        add(out, edit->placeholderText(), name + QStringLiteral(" placeholder"));
    if (auto* picker = qobject_cast<QComboBox*>(&widget)) {
        for (int i = 0; i < picker->count(); ++i) add(out, picker->itemText(i), name + QStringLiteral(" choice"));
        if (picker->isEditable()) add(out, picker->currentText(), name + QStringLiteral(" text"));
    } else if (auto* list = qobject_cast<QAbstractItemView*>(&widget)) {
        // A picker's own list repeats its choices.
        addModel(out, list->model(), list->rootIndex(), name);
    }
    if (auto* tabs = qobject_cast<QTabBar*>(&widget))
        for (int i = 0; i < tabs->count(); ++i) {
            add(out, tabs->tabText(i), name + QStringLiteral(" tab"));
            add(out, tabs->tabToolTip(i), name + QStringLiteral(" tab tooltip"));
        }
}

}  // namespace

std::vector<ShownText> shownTexts(QWidget& root) {
    std::vector<ShownText> out;
    addWidget(out, root);
    for (QWidget* widget : root.findChildren<QWidget*>()) addWidget(out, *widget);
    if (root.isVisible())
        for (const ViewFit::PaintedText& painted : ViewFit::paintedTexts(root))
            add(out, painted.text,
                (painted.widget ? QString::fromLatin1(painted.widget->metaObject()->className()) : QString()) +
                    QStringLiteral(" drawn text"));
    return out;
}

ViewFit::Findings check(QWidget& root) {
    ViewFit::Findings findings;
    QStringList seen;  // a label's text is drawn as well: one finding per text
    for (const ShownText& shown : shownTexts(root)) {
        const QRegularExpressionMatch match = otherDesktop().match(shown.text);
        if (!match.hasMatch() || allowed(shown.text) || seen.contains(shown.text)) continue;
        seen << shown.text;
        findings.faults << QStringLiteral("\"%1\" (%2) says \"%3\"").arg(shown.text, shown.where, match.captured());
    }
    return findings;
}

}  // namespace ViewWords
