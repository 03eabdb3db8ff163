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

// The rounded tile behind the symbol.
class SymbolTile : public QWidget {
public:
    explicit SymbolTile(QWidget* parent) : QWidget(parent) {
        setFixedSize(EmptyStateView::tileSize, EmptyStateView::tileSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::control);
        painter.drawRoundedRect(QRectF(rect()), EmptyStateView::tileRadius, EmptyStateView::tileRadius);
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

    auto* tile = tile_ = new SymbolTile(this);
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
    messageLabel_ = new QLabel(message, this);
    messageLabel_->setObjectName(QStringLiteral("emptyStateMessage"));
    messageLabel_->setFont(DesignTokens::Typography::body());
    messageLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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

void EmptyStateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int side = std::clamp(height(), int(symbolSize), tileSize);
    tile_->setFixedSize(side, side);
    layoutMessage();
}

void EmptyStateView::layoutMessage() {
    const int width = this->width() - tile_->width() - 12;
    const int room = height() - titleLabel_->sizeHint().height() - 2;
    const int lines = std::clamp(room / QFontMetrics(messageLabel_->font()).height(), 1, messageLines);
    messageLabel_->setText(wrapped(message_, messageLabel_->font(), width, lines));
}
