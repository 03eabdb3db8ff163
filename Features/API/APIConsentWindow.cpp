#include "Features/API/APIConsentWindow.h"

#include "IslandCore/API/APIPeer.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 380;
constexpr int kMargin = 20;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* label(const QString& text, QFont font, QWidget* parent, bool wrap = true) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(wrap);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QFont sized(QFont font, double points, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

void setColor(QLabel* l, const QColor& color) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
}

QColor secondary(const QWidget* w) {
    QColor c = w->palette().color(QPalette::WindowText);
    c.setAlphaF(0.62f);
    return c;
}

// A path shown in at most two lines, its middle elided when longer.
QString elidedPath(const QString& path, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(path) <= 2 * width) return path;
    return metrics.elidedText(path, Qt::ElideMiddle, 2 * width - metrics.averageCharWidth() * 2);
}

}  // namespace

APIConsentWindow::APIConsentWindow(const APIConsentQuestion& question, std::function<void(bool)> onAnswer,
                                   QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      answer_(std::move(onAnswer)) {
    setWindowTitle(qs(question.title));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedWidth(kWidth);

    const QFont body = font();
    const QFont headline = sized(body, 13, QFont::DemiBold);
    const QFont callout = sized(body, 12);
    const QFont caption = sized(body, 10);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(9);
    const int textWidth = kWidth - 2 * kMargin;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(12);
    column->setSizeConstraint(QLayout::SetFixedSize);

    if (question.kind == APIConsentQuestion::Kind::access) {
        column->addWidget(
            label(QStringLiteral("\u201C%1\u201D wants to use the island").arg(qs(question.name)), headline, this));
        if (question.program) {
            auto* block = new QVBoxLayout;
            block->setSpacing(1);
            block->addWidget(label(QStringLiteral("Asked by %1").arg(qs(APIPeer::displayName(*question.program))),
                                   sized(body, 12, QFont::Medium), this));
            QLabel* path = label(elidedPath(qs(*question.program), mono, textWidth), mono, this);
            path->setTextInteractionFlags(Qt::TextSelectableByMouse);
            setColor(path, secondary(this));
            block->addWidget(path);
            column->addLayout(block);
        } else {
            QLabel* warning = label(
                QStringLiteral("Korvid couldn't tell which program is asking. Only allow this if you just started it."),
                callout, this);
            setColor(warning, DesignTokens::Palette::warning);
            column->addWidget(warning);
        }
        if (question.reason) {
            QLabel* reason = label(qs(*question.reason), callout, this);
            setColor(reason, secondary(this));
            column->addWidget(reason);
        }
        auto* scopes = new QVBoxLayout;
        scopes->setSpacing(6);
        for (APIScope scope : question.scopes) {
            const auto [symbol, text] = APIScopeSupport::describe(scope);
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* mark = new QLabel(this);
            const double ratio = devicePixelRatioF();
            QPixmap icon =
                QPixmap::fromImage(SymbolTable::image(symbol, 12, DesignTokens::Palette::accent.darker(140), ratio));
            icon.setDevicePixelRatio(ratio);
            mark->setPixmap(icon);
            mark->setFixedWidth(18);
            row->addWidget(mark, 0, Qt::AlignTop);
            row->addWidget(label(QString::fromUtf8(text.data(), int(text.size())), callout, this), 1);
            scopes->addLayout(row);
        }
        column->addLayout(scopes);
        QLabel* note =
            label(QStringLiteral(
                      "Only apps on this computer can ask. You can remove access any time in Settings \u203A API."),
                  caption, this);
        setColor(note, secondary(this));
        column->addWidget(note);
    } else {
        column->addWidget(
            label(QStringLiteral("\u201C%1\u201D wants to open %2").arg(qs(question.appName), qs(question.target)),
                  headline, this));
        QLabel* link = label(qs(question.url), mono, this);
        link->setTextInteractionFlags(Qt::TextSelectableByMouse);
        link->setMaximumHeight(QFontMetrics(mono).lineSpacing() * 3 + 2);
        setColor(link, secondary(this));
        column->addWidget(link);
        QLabel* note =
            label(QStringLiteral("If you allow it, this app can open links like this one without asking again."),
                  caption, this);
        setColor(note, secondary(this));
        column->addWidget(note);
    }
    for (int i = 0; i < column->count(); ++i)
        if (auto* l = qobject_cast<QLabel*>(column->itemAt(i)->widget())) l->setFixedWidth(textWidth);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    deny_ = new QPushButton(QStringLiteral("Don't Allow"), this);
    allow_ = new QPushButton(QStringLiteral("Allow"), this);
    for (QPushButton* b : {deny_, allow_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    allow_->setEnabled(false);
    buttons->addWidget(deny_);
    buttons->addWidget(allow_);
    column->addLayout(buttons);
    connect(deny_, &QPushButton::clicked, this, [this] { answer(false); });
    connect(allow_, &QPushButton::clicked, this, [this] { answer(true); });
}

void APIConsentWindow::enableAllow() { allow_->setEnabled(true); }

void APIConsentWindow::answer(bool allowed) {
    if (answered_) return;
    if (allowed && !allow_->isEnabled()) return;
    answered_ = true;
    if (answer_) answer_(allowed);
}

void APIConsentWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        answer(false);
        return;
    }
    // Return and Enter never allow.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QWidget::keyPressEvent(event);
}

void APIConsentWindow::closeEvent(QCloseEvent* event) {
    // The title bar has no close button; a window manager's close is a no.
    if (!answered_) answer(false);
    event->accept();
}
