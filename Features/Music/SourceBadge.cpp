#include "Features/Music/SourceBadge.h"

#include "Features/Music/MusicViewContext.h"
#include "IslandCore/Music/MusicViewSupport.h"
#include "Services/Music/NowPlayingService.h"
#include "Settings/SettingsStore.h"
#include "UI/Components/ApplicationIcon.h"
#include "UI/Components/SymbolView.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

using MusicViewText::localized;
using MusicViewText::text;

namespace {

QLabel* captionLabel(QWidget* parent) {
    return MusicViewText::label(DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, parent);
}

}  // namespace

SourceBadge::SourceBadge(MusicViewContext& context, QWidget* parent) : QWidget(parent), context_(context) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(4);
    icon_ = new QLabel(this);
    icon_->setFixedSize(14, 14);
    name_ = captionLabel(this);
    videoSymbol_ = new SymbolView("play.rectangle", 10, DesignTokens::Palette::tertiaryText, this);
    video_ = captionLabel(this);
    watchTime_ = captionLabel(this);
    readOnly_ = captionLabel(this);
    readOnly_->setText(localized("\u00B7 read-only"));
    for (QWidget* w : std::initializer_list<QWidget*>{icon_, name_, videoSymbol_, video_, watchTime_, readOnly_})
        row->addWidget(w, 0, Qt::AlignVCenter);
    row->addStretch(1);
    refresh();
}

void SourceBadge::refresh() {
    auto& service = context_.service;
    const auto entry = service.sourceAppURL() && context_.playingApp ? context_.playingApp() : std::nullopt;
    setVisible(entry.has_value());
    if (!entry) return;
    const QIcon icon = ApplicationIcon::named(entry->icon);
    icon_->setVisible(!icon.isNull());
    if (!icon.isNull()) icon_->setPixmap(icon.pixmap(QSize(14, 14), devicePixelRatioF()));
    name_->setText(text(MusicViewSupport::appName(entry->name.empty() ? entry->id : entry->name)));

    const bool video = service.mediaKind().value() == MediaKind::video;
    const bool pip = service.isPictureInPicture().value();
    videoSymbol_->setVisible(video);
    video_->setVisible(video);
    videoSymbol_->setName(pip ? "pip" : "play.rectangle");
    video_->setText(localized(pip ? "Video \u00B7 Picture in Picture" : "Video"));
    const bool watchLog = video && context_.settings.videoWatchLog.value();
    watchTime_->setVisible(watchLog);
    if (watchLog) {
        const Date now = context_.now();
        const double seconds = service.watchLog().value().seconds(now, context_.calendar());
        watchTime_->setText(text(MusicViewSupport::watchTimeText(seconds, localized("%@ today").toStdString())));
    }
    readOnly_->setVisible(service.source().value() == NowPlayingService::Source::notifications);
}

QStringList SourceBadge::shownTexts() const {
    QStringList texts;
    if (isHidden()) return texts;
    for (QLabel* label : {name_, video_, watchTime_, readOnly_})
        if (!label->isHidden()) texts << label->text();
    return texts;
}

bool SourceBadge::showsIcon() const { return !isHidden() && !icon_->isHidden(); }
