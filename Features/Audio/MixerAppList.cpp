#include "Features/Audio/MixerAppList.h"

#include "Features/Audio/SymbolText.h"
#include "IslandCore/Audio/MixerSupport.h"
#include "Services/Audio/MixerService.h"
#include "Services/Shell/AppResources.h"
#include "UI/DesignTokens.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kOrange = QColor::fromRgb(255, 149, 0);

QString text(const char* english) { return QString::fromStdString(AppResources::localized(english)); }

QLabel* label(const QString& content, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(content, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QFont systemFont(int pixels) {
    QFont f;
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

MixerAppList::MixerAppList(MixerService& service, QWidget* parent)
    : QWidget(parent), service_(service), content_(new QVBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto* heading = label(text("Apps"), DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, this);
    heading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(heading);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(4);
    layout->addLayout(content_);
    layout->addStretch(1);

    const auto later = [this](const auto&) {
        if (rebuildPending_) return;
        rebuildPending_ = true;
        QMetaObject::invokeMethod(this, [this] {
            rebuildPending_ = false;
            rebuild();
        }, Qt::QueuedConnection);
    };
    service_.available.sink(later).store(subscriptions_);
    service_.apps.sink(later).store(subscriptions_);
    service_.settings.sink(later).store(subscriptions_);
    service_.states.sink(later).store(subscriptions_);
    rebuild();
}

void MixerAppList::rebuild() {
    while (QLayoutItem* item = content_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const QFont hintFont = systemFont(10);
    if (!service_.available.value()) {
        auto* hint = label(text(MixerService::kUnavailableHint), hintFont, DesignTokens::Palette::tertiaryText, this);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setWordWrap(true);
        content_->addWidget(hint);
        return;
    }
    if (service_.apps.value().empty()) {
        auto* hint = label(text("Apps playing sound appear here."), hintFont, DesignTokens::Palette::tertiaryText, this);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setWordWrap(true);
        content_->addWidget(hint);
        return;
    }
    for (const auto& app : service_.apps.value()) content_->addWidget(row(app));
    const auto& states = service_.states.value();
    const bool anySilent = std::any_of(states.begin(), states.end(),
                                       [](const auto& entry) { return entry.second.kind == MixerTapState::Kind::silent; });
    if (anySilent) {
        auto* button = new QPushButton(text("Allow System Audio Recording…"), this);
        button->setObjectName(QStringLiteral("permission"));
        button->setFlat(true);
        button->setFont(hintFont);
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; }").arg(kOrange.name()));
        connect(button, &QPushButton::clicked, this, [this] { service_.openPrivacySettings(); });
        content_->addWidget(button);
    }
}

QWidget* MixerAppList::row(const MixerApp& app) {
    auto* row = new QWidget(this);
    row->setObjectName(QString::fromStdString("row:" + app.id));
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);

    const auto& settings = service_.settings.value();
    const auto setting = settings.find(app.id);
    const double level = setting != settings.end() ? setting->second.level : 1.0;
    const bool muted = setting != settings.end() && setting->second.muted;

    auto* first = new QHBoxLayout;
    first->setSpacing(5);
    auto* icon = new QLabel(row);
    icon->setFixedSize(14, 14);
    const QIcon themed = app.icon ? QIcon::fromTheme(QString::fromStdString(*app.icon)) : QIcon();
    if (!themed.isNull()) {
        icon->setPixmap(themed.pixmap(14, 14));
    } else {
        icon->setText(SymbolText::glyph("waveform"));
        icon->setFont(systemFont(10));
        icon->setProperty("symbol", QStringLiteral("waveform"));
    }
    first->addWidget(icon);
    auto* name = label(QString::fromStdString(app.name), DesignTokens::Typography::caption(),
                       app.playing ? DesignTokens::Palette::primaryText : DesignTokens::Palette::tertiaryText, row);
    name->setObjectName(QStringLiteral("name"));
    first->addWidget(name, 1);
    const auto& states = service_.states.value();
    if (const auto state = states.find(app.id); state != states.end() &&
        (state->second.kind == MixerTapState::Kind::silent || state->second.kind == MixerTapState::Kind::failed)) {
        auto* marker = label(SymbolText::glyph("exclamationmark.triangle.fill"), systemFont(9), kOrange, row);
        marker->setObjectName(QStringLiteral("marker"));
        marker->setProperty("symbol", QStringLiteral("exclamationmark.triangle.fill"));
        marker->setToolTip(state->second.kind == MixerTapState::Kind::failed
                               ? QString::fromStdString(state->second.message)
                               : text("No audio arrives: allow System Audio Recording for Korvid"));
        first->addWidget(marker);
    }
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    auto* mute = new QToolButton(row);
    mute->setObjectName(QStringLiteral("mute"));
    mute->setAutoRaise(true);
    mute->setFixedWidth(14);
    const char* symbol = muted ? "speaker.slash.fill" : "speaker.wave.1.fill";
    mute->setProperty("symbol", QString::fromLatin1(symbol));
    mute->setText(SymbolText::glyph(symbol));
    mute->setFont(systemFont(9));
    mute->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                            .arg((muted ? kOrange : DesignTokens::Palette::secondaryText).name(QColor::HexArgb)));
    mute->setToolTip(text(muted ? "Unmute" : "Mute"));
    const std::string key = app.id;
    connect(mute, &QToolButton::clicked, this, [this, key] { service_.toggleMute(key); });
    second->addWidget(mute);

    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setRange(0, kSliderSteps);
    const double shown = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
    slider->setValue(muted ? 0 : static_cast<int>(std::lround(shown * kSliderSteps)));
    slider->setFixedHeight(14);
    slider->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 1px; }"
                                         "QSlider::groove:horizontal { height: 3px; background: %2; border-radius: 1px; }"
                                         "QSlider::handle:horizontal { width: 8px; margin: -3px 0; border-radius: 4px; background: white; }")
                              .arg(DesignTokens::Palette::accent.name(QColor::HexArgb),
                                   DesignTokens::Palette::control.name(QColor::HexArgb)));
    connect(slider, &QSlider::sliderMoved, this,
            [this, key](int value) { service_.setLevel(key, double(value) / kSliderSteps); });
    second->addWidget(slider, 1);

    QFont digits = systemFont(9);
    digits.setStyleHint(QFont::Monospace);
    auto* number = label(QString::number(MixerSupport::levelNumber(level, muted)), digits,
                         DesignTokens::Palette::secondaryText, row);
    number->setObjectName(QStringLiteral("number"));
    number->setFixedWidth(20);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    second->addWidget(number);
    lines->addLayout(second);

    row->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* reset = new QAction(text("Reset to 100%"), row);
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QAction::triggered, this, [this, key] { service_.resetLevel(key); });
    row->addAction(reset);
    return row;
}
