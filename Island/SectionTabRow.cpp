#include "Island/SectionTabRow.h"

#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

constexpr double kSymbolSize = 12;
constexpr int kBadgePixelSize = 8;
// The badge's top-right corner sits this far right of and above the button's.
constexpr int kBadgeShiftRight = 5;
constexpr int kBadgeShiftUp = 4;
// A button at an edge with more beyond it.
constexpr double kFadedOpacity = 0.4;

QFont badgeFont() {
    QFont font;
    font.setPixelSize(kBadgePixelSize);
    font.setWeight(QFont::Bold);
    return font;
}

}  // namespace

// The count on a capsule of the accent colour. A sibling of the buttons,
// raised above them, so it may overhang its button.
class SectionTabButton::Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    void setText(const QString& text) {
        text_ = text;
        const QSizeF size = SectionTabRow::badgeSize(text_);
        resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SectionTabRow::paintBadge(painter, QRectF(rect()), text_);
    }

private:
    QString text_;
};

// MARK: - SectionTabButton

SectionTabButton::SectionTabButton(SectionDescriptor section, QWidget* parent)
    : HoverButton(nullptr, parent), section_(std::move(section)), badgeView_(new Badge(parent)) {
    setFixedSize(SectionTabRow::buttonSize, SectionTabRow::buttonSize);
    setCheckable(true);
    badgeView_->hide();
    set(section_, false, 0);
}

// The badge is the row's child, not the button's: it goes with the button.
SectionTabButton::~SectionTabButton() { delete badgeView_; }

QWidget* SectionTabButton::badgeView() const { return badgeView_->isHidden() ? nullptr : badgeView_; }

void SectionTabButton::set(const SectionDescriptor& section, bool selected, int64_t badge) {
    section_ = section;
    selected_ = selected;
    badge_ = badge;
    // Checked only shows the selection to assistive tools; clicks never toggle it.
    setChecked(selected);
    const QString title = QString::fromStdString(section_.title);
    setToolTip(title);
    setAccessibleName(badge_ >= 1 ? title + QStringLiteral(", ") + QString::number(badge_) : title);
    const QString text = SectionTabRow::badgeText(badge_);
    badgeView_->setText(text);
    badgeView_->setVisible(inView_ && !text.isEmpty());
    placeBadge();
    update();
}

void SectionTabButton::setShown(bool shown, bool faded) {
    faded_ = faded;
    inView_ = shown;
    setVisible(shown);
    badgeView_->setVisible(shown && !badgeView_->text().isEmpty());
    update();
}

void SectionTabButton::placeBadge() {
    const QRect button = geometry();
    badgeView_->move(button.right() + 1 + kBadgeShiftRight - badgeView_->width(), button.top() - kBadgeShiftUp);
    badgeView_->raise();
}

void SectionTabButton::moveEvent(QMoveEvent*) { placeBadge(); }

void SectionTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (faded_) painter.setOpacity(kFadedOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_      ? DesignTokens::Palette::controlSelected
                     : isHovering() ? DesignTokens::Palette::controlHover
                                    : DesignTokens::Palette::control);
    painter.drawEllipse(QRectF(rect()));
    SymbolTable::paint(painter, QRectF(rect()), section_.systemImage, kSymbolSize,
                       selected_ ? DesignTokens::Palette::primaryText : DesignTokens::Palette::secondaryText);
}

// MARK: - SectionTabRow

SectionTabRow::SectionTabRow(std::vector<SectionDescriptor> sections, std::optional<std::string> selected,
                             std::map<std::string, int64_t> badges, OnSelect onSelect, QWidget* parent)
    : QWidget(parent), onSelect_(std::move(onSelect)) {
    set(std::move(sections), std::move(selected), std::move(badges));
}

QString SectionTabRow::badgeText(int64_t count) {
    if (count < 1) return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QSizeF SectionTabRow::badgeSize(const QString& text) {
    const QFontMetricsF metrics(badgeFont());
    // Padded by 3 points across and 1 point up and down.
    return {std::max(metrics.horizontalAdvance(text) + 6, metrics.height() + 2), metrics.height() + 2};
}

void SectionTabRow::paintBadge(QPainter& painter, const QRectF& capsule, const QString& text, bool bordered) {
    painter.setPen(bordered ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    painter.setBrush(DesignTokens::Palette::accent);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(badgeFont());
    painter.setPen(Qt::black);
    painter.drawText(capsule, Qt::AlignCenter, text);
}

void SectionTabRow::set(std::vector<SectionDescriptor> sections, std::optional<std::string> selected,
                        std::map<std::string, int64_t> badges) {
    // Keep the buttons of sections that stay, in the new order.
    std::vector<SectionTabButton*> kept;
    for (const SectionDescriptor& section : sections) {
        auto it = std::find_if(buttons_.begin(), buttons_.end(),
                               [&](SectionTabButton* b) { return b && b->section().id == section.id; });
        SectionTabButton* button = nullptr;
        if (it != buttons_.end()) {
            button = *it;
            *it = nullptr;
        } else {
            button = new SectionTabButton(section, this);
            const std::string id = section.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] {
                if (onSelect_) onSelect_(id);
            });
            button->show();
        }
        const auto badge = badges.find(section.id);
        button->set(section, selected && *selected == section.id, badge == badges.end() ? 0 : badge->second);
        kept.push_back(button);
    }
    for (SectionTabButton* gone : buttons_) delete gone;
    buttons_ = std::move(kept);
    sections_ = std::move(sections);
    layoutButtons();
    updateGeometry();
}

int SectionTabRow::widthOf(int count) const {
    const QMargins m = overhang();
    const int buttons = count <= 0 ? 0 : count * buttonSize + (count - 1) * spacing;
    return buttons + m.left() + m.right();
}

QSize SectionTabRow::sizeHint() const {
    const QMargins m = overhang();
    return {widthOf(int(buttons_.size())), buttonSize + m.top() + m.bottom()};
}

int SectionTabRow::fitting(int width) const {
    const QMargins m = overhang();
    const int room = width - m.left() - m.right() + spacing;
    return std::clamp(room / (buttonSize + spacing), 1, std::max(1, int(buttons_.size())));
}

int SectionTabRow::fittingWidth(int available) const {
    if (buttons_.empty() || sizeHint().width() <= available) return sizeHint().width();
    return widthOf(fitting(available));
}

void SectionTabRow::resizeEvent(QResizeEvent*) { layoutButtons(); }

void SectionTabRow::layoutButtons() {
    const int n = int(buttons_.size());
    shown_ = std::min(n, fitting(width()));
    if (shown_ < n) {
        // Scrolled as little as keeps the selection in view with a neighbour
        // on either side (where the row has one).
        const auto selected = std::find_if(buttons_.begin(), buttons_.end(), [](auto* b) { return b->isSelected(); });
        if (selected != buttons_.end()) {
            const int index = int(selected - buttons_.begin());
            const int margin = shown_ >= 3 ? 1 : 0;
            first_ = std::clamp(first_, index + 1 + margin - shown_, index - margin);
        }
        first_ = std::clamp(first_, 0, n - shown_);
    } else {
        first_ = 0;
    }
    const QMargins m = overhang();
    // Centred in whatever width the row is given.
    const int contentWidth = widthOf(shown_) - m.left() - m.right();
    int x = std::max(m.left(), (width() - contentWidth) / 2);
    for (int i = 0; i < n; ++i) {
        SectionTabButton* button = buttons_[size_t(i)];
        const bool shown = i >= first_ && i < first_ + shown_;
        const bool faded = (i == first_ && first_ > 0) || (i == first_ + shown_ - 1 && first_ + shown_ < n);
        button->setShown(shown, faded);
        if (!shown) continue;
        button->move(x, m.top());
        button->placeBadge();
        x += buttonSize + spacing;
    }
}
