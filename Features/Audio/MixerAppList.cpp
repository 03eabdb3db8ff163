#include "Features/Audio/MixerAppList.h"

#include "Features/Audio/AudioControls.h"
#include "IslandCore/Audio/AudioSupport.h"
#include "Services/Audio/MixerService.h"
#include "Services/Shell/AppResources.h"
#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QColor kOrange = DesignTokens::Palette::warning;
constexpr int kIconSize = 14;

QString localizedText(const char* english) { return QString::fromStdString(AppResources::localized(english)); }

QFont systemFont(int pixels) {
    QFont f;
    f.setPixelSize(pixels);
    return f;
}

QLabel* label(const QString& content, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(content, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

void setColor(QLabel& l, const QColor& color) {
    QPalette p = l.palette();
    p.setColor(QPalette::WindowText, color);
    l.setPalette(p);
}

}  // namespace

MixerAppRow::MixerAppRow(MixerService& service, const std::string& key, QWidget* parent)
    : QWidget(parent), service_(service), key_(key) {
    setObjectName(QString::fromStdString("row:" + key));
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);

    auto* first = new QHBoxLayout;
    first->setSpacing(5);
    iconImage_ = new QLabel(this);
    iconImage_->setFixedSize(kIconSize, kIconSize);
    iconImage_->hide();
    first->addWidget(iconImage_);
    iconSymbol_ = new SymbolView("waveform", 10, DesignTokens::Palette::secondaryText, this);
    iconSymbol_->setFixedSize(kIconSize, kIconSize);
    first->addWidget(iconSymbol_);
    // A long program name ends in an ellipsis; the tooltip has it whole.
    name_ = new ElidedLabel(DesignTokens::Typography::caption(), DesignTokens::Palette::primaryText, this);
    name_->setObjectName(QStringLiteral("name"));
    first->addWidget(name_, 1);
    marker_ = new SymbolView("exclamationmark.triangle.fill", 9, kOrange, this);
    marker_->setObjectName(QStringLiteral("marker"));
    marker_->setAttribute(Qt::WA_TransparentForMouseEvents, false);  // its help text shows on hover
    first->addWidget(marker_);
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    mute_ = new PlainSymbolButton(
        9, 14, [this] { service_.toggleMute(key_); }, this);
    mute_->setObjectName(QStringLiteral("mute"));
    second->addWidget(mute_, 0, Qt::AlignVCenter);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("slider"));
    slider_->setRange(0, MixerAppList::kSliderSteps);
    slider_->setFixedHeight(14);
    slider_->setStyleSheet(
        QStringLiteral(
            "QSlider::sub-page:horizontal { background: %1; border-radius: 1px; }"
            "QSlider::groove:horizontal { height: 3px; background: %2; border-radius: 1px; }"
            "QSlider::handle:horizontal { width: 8px; margin: -3px 0; border-radius: 4px; background: white; }")
            .arg(DesignTokens::Palette::accent.name(QColor::HexArgb),
                 DesignTokens::Palette::control.name(QColor::HexArgb)));
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updating_) service_.setVolume(key_, double(value) / MixerAppList::kSliderSteps);
    });
    second->addWidget(slider_, 1);
    QFont digits = systemFont(9);
    digits.setStyleHint(QFont::Monospace);
    number_ = label({}, digits, DesignTokens::Palette::secondaryText, this);
    number_->setObjectName(QStringLiteral("number"));
    number_->setFixedWidth(20);
    number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    second->addWidget(number_);
    lines->addLayout(second);
}

// The menu names the app by its key: the app may end while the menu is open,
// and the list deletes this row then.
void MixerAppRow::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new ContextMenu(this);
    QAction* reset = menu->addItem(localizedText("Reset to 100%"), [&service = service_, key = key_] {
        const auto& apps = service.apps.value();
        if (std::any_of(apps.begin(), apps.end(), [&key](const MixerApp& app) { return app.id == key; }))
            service.resetLevel(key);
    });
    reset->setObjectName(QStringLiteral("reset"));
    menu->open(event->globalPos());
}

void MixerAppRow::showApp(const MixerApp& app, double volume, bool muted, const std::optional<MixerTapState>& state) {
    if (!iconShown_ || *iconShown_ != app.icon) {
        iconShown_ = app.icon;
        const QIcon themed = app.icon ? ApplicationIcon::named(*app.icon) : QIcon();
        if (!themed.isNull()) iconImage_->setPixmap(themed.pixmap(kIconSize, kIconSize));
        iconImage_->setVisible(!themed.isNull());
        iconSymbol_->setVisible(themed.isNull());
    }
    const QString name = QString::fromStdString(app.name);
    name_->setFullText(name);
    name_->setToolTip(name);
    setColor(*name_, app.playing ? DesignTokens::Palette::primaryText : DesignTokens::Palette::tertiaryText);

    using Kind = MixerTapState::Kind;
    const bool warn = state && (state->kind == Kind::silent || state->kind == Kind::failed);
    marker_->setVisible(warn);
    if (warn)
        marker_->setToolTip(state->kind == Kind::failed
                                ? QString::fromStdString(state->message)
                                : localizedText("No audio arrives: allow System Audio Recording for Korvid"));

    mute_->setSymbol(muted ? "speaker.slash.fill" : "speaker.wave.1.fill",
                     muted ? kOrange : DesignTokens::Palette::secondaryText);
    mute_->setToolTip(localizedText(muted ? "Unmute" : "Mute"));
    mute_->setAccessibleName(mute_->toolTip());

    const double shown = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 0.0;
    if (!slider_->isSliderDown()) {
        updating_ = true;
        slider_->setValue(muted ? 0 : static_cast<int>(std::lround(shown * MixerAppList::kSliderSteps)));
        updating_ = false;
    }
    number_->setText(QString::number(AudioSupport::levelNumber(volume, muted)));
}

MixerAppList::MixerAppList(MixerService& service, QWidget* parent) : QWidget(parent), service_(service) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* heading =
        label(localizedText("Apps"), DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, this);
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);
    hint_ = label({}, systemFont(10), DesignTokens::Palette::tertiaryText, this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(hint_);
    scroll_ = AudioControls::quietScrollArea(4, rows_, this);
    layout->addWidget(scroll_, 1);
    permission_ = new QPushButton(localizedText("Allow System Audio Recording…"), this);
    permission_->setObjectName(QStringLiteral("permission"));
    permission_->setFlat(true);
    permission_->setFont(systemFont(10));
    permission_->setCursor(Qt::PointingHandCursor);
    permission_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }").arg(kOrange.name()));
    connect(permission_, &QPushButton::clicked, this, [this] { service_.openPrivacySettings(); });
    layout->addWidget(permission_);
    layout->addStretch(0);

    const auto later = [this](const auto&) {
        if (refreshPending_) return;
        refreshPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refreshPending_ = false;
                refresh();
            },
            Qt::QueuedConnection);
    };
    service_.available.sink(later).store(subscriptions_);
    service_.apps.sink(later).store(subscriptions_);
    service_.settings.sink(later).store(subscriptions_);
    service_.states.sink(later).store(subscriptions_);
    refresh();
}

void MixerAppList::refresh() {
    const bool available = service_.available.value();
    const auto& apps = service_.apps.value();
    const auto& settings = service_.settings.value();
    const auto& states = service_.states.value();

    if (!available)
        hint_->setText(localizedText(MixerService::kUnavailableHint));
    else if (apps.empty())
        hint_->setText(localizedText("Apps playing sound appear here."));
    const bool listed = available && !apps.empty();
    hint_->setVisible(!listed);
    scroll_->setVisible(listed);

    // Rows of apps no longer listed go; the others stay, whatever they are doing, in the service's order.
    std::map<std::string, MixerAppRow*> kept;
    if (listed)
        for (const auto& app : apps) {
            auto it = byKey_.find(app.id);
            MixerAppRow* row = it != byKey_.end() ? it->second : new MixerAppRow(service_, app.id, scroll_->widget());
            if (it != byKey_.end()) byKey_.erase(it);
            kept.emplace(app.id, row);
        }
    for (auto& [key, row] : byKey_) {
        rows_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    byKey_ = std::move(kept);
    if (listed)
        for (int index = 0; index < int(apps.size()); ++index) {
            MixerAppRow* row = byKey_.at(apps[size_t(index)].id);
            if (rows_->indexOf(row) != index) {
                rows_->removeWidget(row);
                rows_->insertWidget(index, row);
            }
            const auto setting = settings.find(apps[size_t(index)].id);
            const auto state = states.find(apps[size_t(index)].id);
            row->showApp(apps[size_t(index)], setting != settings.end() ? setting->second.volume() : 1.0,
                         setting != settings.end() && setting->second.muted,
                         state != states.end() ? std::optional(state->second) : std::nullopt);
            row->setVisible(true);
        }

    const bool anySilent = std::any_of(states.begin(), states.end(), [](const auto& entry) {
        return entry.second.kind == MixerTapState::Kind::silent;
    });
    permission_->setVisible(listed && anySilent);
}

MixerAppRow* MixerAppList::row(const std::string& key) const {
    const auto it = byKey_.find(key);
    return it != byKey_.end() ? it->second : nullptr;
}
