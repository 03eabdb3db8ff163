#include "Features/Notifications/NotificationViews.h"

#include "Island/WidgetView.h"
#include "Island/WingViews.h"
#include "Platform/MainQueue.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Notifications/NotificationMirrorService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/EmptyStateView.h"
#include "UI/Components/SymbolTable.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"
#include "UI/RebuiltContent.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using LabelSupport::localized;

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* l = LabelSupport::makeLabel(font, color, parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QFont systemFont(double size) {
    QFont font = DesignTokens::Typography::body();
    font.setPixelSize(static_cast<int>(size));
    font.setWeight(QFont::Normal);
    return font;
}

// The application's icon, or the bell in the accent colour.
class NotificationIcon : public QWidget {
public:
    NotificationIcon(const std::optional<std::string>& icon, int size, QWidget* parent)
        : QWidget(parent), icon_(NotificationViews::applicationIcon(icon)) {
        if (size > 0) setFixedSize(size, size);
    }
    bool hasIcon() const { return !icon_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = std::min(width(), height());
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        if (!icon_.isNull())
            icon_.paint(&painter, box.toRect());
        else
            SymbolTable::paint(painter, box, "bell.fill", 13, DesignTokens::Palette::accent);
    }

private:
    QIcon icon_;
};

// One mirrored notification; a click opens it. The row takes its left press,
// so the release that opens it is its own and never the island's click.
class NotificationRow : public QWidget {
public:
    NotificationRow(NotificationMirrorService& mirror, const NotificationMirrorService::Entry& entry, bool compact,
                    QWidget* parent)
        : QWidget(parent), mirror_(mirror), entry_(entry), compact_(compact) {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 5, 8, 5);
        row->setSpacing(8);
        row->addWidget(new NotificationIcon(entry.icon, 20, this), 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(1);
        auto* top = new QHBoxLayout;
        const MirroredNotification& n = entry.notification;
        title_ = label(QString::fromStdString(n.title), DesignTokens::Typography::body(),
                       DesignTokens::Palette::primaryText, this);
        title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        top->addWidget(title_, 1);
        top->addSpacing(4);
        QFont timeFont = systemFont(10);
        time_ = label(LabelSupport::text(LabelSupport::shortTime(entry.date, MainQueue::shared().now())), timeFont,
                      DesignTokens::Palette::tertiaryText, this);
        top->addWidget(time_);
        column->addLayout(top);
        QStringList parts;
        for (const auto& part : {n.app, n.subtitle, n.body})
            if (part) parts << QString::fromStdString(*part);
        detailText_ = parts.join(QStringLiteral(" \u00b7 "));
        detail_ = label(detailText_, systemFont(11), DesignTokens::Palette::secondaryText, this);
        detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        detail_->setWordWrap(!compact);
        if (!compact) detail_->setMaximumHeight(2 * QFontMetrics(detail_->font()).lineSpacing());
        column->addWidget(detail_);
        row->addLayout(column, 1);
    }

    NotificationListView::RowTexts texts() const { return {title_->text(), time_->text(), detailText_}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::Palette::control);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (compact_)
            detail_->setText(
                QFontMetrics(detail_->font()).elidedText(detailText_, Qt::ElideRight, std::max(detail_->width(), 10)));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint())) mirror_.open(entry_);
    }

private:
    NotificationMirrorService& mirror_;
    NotificationMirrorService::Entry entry_;
    bool compact_;
    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* detail_ = nullptr;
    QString detailText_;
};

}  // namespace

namespace NotificationViews {

void registerViews(FeatureRegistry& registry, NotificationMirrorService& mirror) {
    registry.setViewFactory("notifications", [&mirror](FeatureModule&, FeatureViewKind kind) {
        return std::make_unique<WidgetView>(new NotificationListView(mirror, kind != FeatureViewKind::full));
    });
    WingView::registerCustom("notification.icon", [](const std::string& icon) -> QWidget* {
        return new NotificationIcon(icon, 0, nullptr);
    });
}

QIcon applicationIcon(const std::optional<std::string>& icon) {
    // A path comes from an installed entry's Icon=; the sender's own names are theme names only.
    return icon ? ApplicationIcon::named(*icon) : QIcon();
}

}  // namespace NotificationViews

NotificationListView::NotificationListView(NotificationMirrorService& mirror, bool compact, QWidget* parent)
    : QWidget(parent), mirror_(mirror), compact_(compact) {
    setObjectName(QStringLiteral("notificationList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<NotificationListView> self(this);
    const auto later = [self](const auto&) {
        if (self) self->rebuild();
    };
    MainQueue& queue = MainQueue::shared();
    NotificationMirrorService& service = mirror_;
    subscriptions_.push_back(service.recent.publisher().dropFirst().receiveOn(queue).sink(later));
    subscriptions_.push_back(service.refusal.publisher().dropFirst().receiveOn(queue).sink(later));
    subscriptions_.push_back(
        SettingsStore::shared().notificationMirror.publisher().dropFirst().receiveOn(queue).sink(later));
    rebuild();
}

void NotificationListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    mirror_.refresh();
}

void NotificationListView::clear() { mirror_.recent.set({}); }

void NotificationListView::rebuild() {
    const RebuiltContent::Fresh fresh(this, content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    NotificationMirrorService& service = mirror_;
    const auto& recent = service.recent.value();
    if (!SettingsStore::shared().notificationMirror.value()) {
        column->addWidget(new EmptyStateView(
            "bell.slash", localized("Notifications mirror is off"),
            localized("Turn it on in Settings \u203a Utilities to see new notifications in the island"), content_));
        return;
    }
    if (service.refusal.value()) {
        column->addWidget(new EmptyStateView(
            "lock", localized("Can\u2019t watch notifications"),
            localized("The session bus does not let Korvid watch notifications; nothing is saved"), content_));
        return;
    }
    if (recent.empty()) {
        column->addWidget(new EmptyStateView("bell", localized("No notifications yet"),
                                             localized("New notifications appear here while Korvid is running"),
                                             content_));
        return;
    }
    if (!compact_) {
        auto* header = new QHBoxLayout;
        auto* caption = label(localized("Recent (kept in memory only)"), DesignTokens::Typography::caption(),
                              DesignTokens::Palette::tertiaryText, content_);
        caption->setObjectName(QStringLiteral("notificationHeader"));
        header->addWidget(caption);
        header->addStretch(1);
        QPointer<NotificationListView> self(this);
        header->addWidget(new ToolbarTextButton(
            localized("Clear"),
            [self] {
                if (self) self->clear();
            },
            content_));
        column->addLayout(header);
    }
    const size_t shown = compact_ ? std::min<size_t>(recent.size(), 2) : recent.size();
    column->addWidget(
        RebuiltContent::scrollingRows(content_,
                                      [&](QWidget* list, QVBoxLayout* rows) {
                                          for (size_t i = 0; i < shown; ++i)
                                              rows->addWidget(new NotificationRow(mirror_, recent[i], compact_, list));
                                      }),
        1);
}

EmptyStateView* NotificationListView::emptyState() const {
    return content_ ? content_->findChild<EmptyStateView*>() : nullptr;
}

std::vector<NotificationListView::RowTexts> NotificationListView::rows() const {
    std::vector<RowTexts> result;
    if (!content_) return result;
    for (auto* row : content_->findChildren<QWidget*>())
        if (auto* r = dynamic_cast<NotificationRow*>(row)) result.push_back(r->texts());
    return result;
}

bool NotificationListView::showsHeader() const {
    return content_ && content_->findChild<QLabel*>(QStringLiteral("notificationHeader"));
}
