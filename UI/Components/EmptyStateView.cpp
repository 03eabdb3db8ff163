#include "UI/Components/EmptyStateView.h"

#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rounded tile behind the symbol: a square as tall as the row allows, up
// to its full size.
class SymbolTile : public QWidget {
public:
    explicit SymbolTile(QWidget* parent) : QWidget(parent) {
        setFixedWidth(EmptyStateView::tileSize);
        setMinimumHeight(EmptyStateView::minimumTileSize);
        setMaximumHeight(EmptyStateView::tileSize);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    }
    QSize sizeHint() const override { return {EmptyStateView::tileSize, EmptyStateView::tileSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::control);
        const double side = std::min(width(), height());
        const double radius = EmptyStateView::tileRadius * side / EmptyStateView::tileSize;
        painter.drawRoundedRect(QRectF((width() - side) / 2, (height() - side) / 2, side, side), radius, radius);
    }
};

// `text` broken into lines of at most `width` pixels; beyond `maxLines` the
// last line ends in an ellipsis.
QString wrapped(const QString& text, const QFont& font, int width, int maxLines) {
    if (width <= 0 || text.isEmpty()) return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // What does not fit ends the last line in an ellipsis.
    if (consumed < text.size() && !lines.isEmpty())
        lines.last() = QFontMetrics(font).elidedText(lines.last() + QLatin1Char(' ') + text.mid(consumed).trimmed(),
                                                     Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

EmptyStateView::EmptyStateView(std::string systemImage, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent), message_(message) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto* tile = new SymbolTile(this);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new SymbolView(std::move(systemImage), symbolSize, DesignTokens::Palette::secondaryText, tile);
    symbol->setObjectName(QStringLiteral("emptyStateSymbol"));
    tileLayout->addWidget(symbol, 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    titleLabel_ = new QLabel(title, this);
    titleLabel_->setObjectName(QStringLiteral("emptyStateTitle"));
    titleLabel_->setFont(DesignTokens::Typography::title());
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, DesignTokens::Palette::primaryText);
    titleLabel_->setPalette(titlePalette);
    titleLabel_->setFixedHeight(titleLabel_->sizeHint().height());
    messageLabel_ = new QLabel(message, this);
    messageLabel_->setObjectName(QStringLiteral("emptyStateMessage"));
    messageLabel_->setFont(DesignTokens::Typography::body());
    messageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QPalette messagePalette = messageLabel_->palette();
    messagePalette.setColor(QPalette::WindowText, DesignTokens::Palette::secondaryText);
    messageLabel_->setPalette(messagePalette);
    texts->addWidget(titleLabel_);
    texts->addWidget(messageLabel_);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
}

QString EmptyStateView::title() const { return titleLabel_->text(); }

QString EmptyStateView::shownMessage() const { return messageLabel_->text(); }

QSize EmptyStateView::minimumSizeHint() const {
    // The message gives up lines, and the tile shrinks, in a short row.
    return {QWidget::minimumSizeHint().width(), std::max(minimumTileSize, titleLabel_->sizeHint().height())};
}

void EmptyStateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutMessage();
}

void EmptyStateView::layoutMessage() {
    const int width = this->width() - tileSize - 12;
    // As many lines as fit under the title, at most two.
    const int room = height() - titleLabel_->height() - 2;
    const int lines = std::clamp(room / QFontMetrics(messageLabel_->font()).lineSpacing(), 0, messageLines);
    const QString shown = lines > 0 ? wrapped(message_, messageLabel_->font(), width, lines) : QString();
    messageLabel_->setVisible(!shown.isEmpty());
    messageLabel_->setText(shown);
    messageLabel_->setFixedHeight(int(shown.count(QLatin1Char('\n')) + 1) *
                                  QFontMetrics(messageLabel_->font()).lineSpacing());
}
