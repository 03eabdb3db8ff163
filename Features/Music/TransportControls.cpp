#include "Features/Music/TransportControls.h"

#include "Features/Music/MusicViewContext.h"
#include "Services/Music/NowPlayingService.h"
#include "UI/Components/SymbolTable.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QPainter>

using MusicViewText::localized;
using Command = NowPlayingService::Command;

TransportButton::TransportButton(std::string systemImage, const QString& label, double symbolSize, QSizeF frame,
                                 std::function<void()> action, QWidget* parent)
    : PressableButton(std::move(action), parent), symbolSize_(symbolSize) {
    setFixedSize(static_cast<int>(std::round(frame.width())), static_cast<int>(std::round(frame.height())));
    setSymbol(std::move(systemImage), label);
}

void TransportButton::setSymbol(std::string systemImage, const QString& label) {
    systemImage_ = std::move(systemImage);
    setAccessibleName(label);
    update();
}

void TransportButton::paintContent(QPainter& painter) {
    SymbolTable::paint(painter, QRectF(rect()), systemImage_, symbolSize_, DesignTokens::Palette::primaryText);
}

TransportControls::TransportControls(MusicViewContext& context, MusicViewSupport::TransportSize size, QWidget* parent)
    : QWidget(parent), context_(context), size_(size) {
    const auto m = MusicViewSupport::metrics(size);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(m.spacing));
    const QSizeF secondary(m.secondaryWidth(), m.height());
    const QSizeF primary(m.primaryWidth(), m.height());
    auto& service = context_.service;
    buttons_[0] = new TransportButton("backward.fill", localized("Previous"), m.secondarySymbol(), secondary,
                                      [&service] { service.send(Command::of(Command::Kind::previous)); });
    buttons_[1] = new TransportButton("gobackward.10", localized("Back 10 seconds"), m.secondarySymbol(), secondary,
                                      [&service] { service.skip(-10); });
    buttons_[2] = new TransportButton("play.fill", localized("Play"), m.primarySymbol(), primary,
                                      [&service] { service.send(Command::of(Command::Kind::togglePlayPause)); });
    buttons_[3] = new TransportButton("goforward.10", localized("Forward 10 seconds"), m.secondarySymbol(), secondary,
                                      [&service] { service.skip(10); });
    buttons_[4] = new TransportButton("forward.fill", localized("Next"), m.secondarySymbol(), secondary,
                                      [&service] { service.send(Command::of(Command::Kind::next)); });
    for (auto* button : buttons_) row->addWidget(button, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

void TransportControls::refresh() {
    auto& service = context_.service;
    const auto& snapshot = service.snapshot().value();
    const bool playing = snapshot && snapshot->isPlaying;
    buttons_[2]->setSymbol(playing ? "pause.fill" : "play.fill", localized(playing ? "Pause" : "Play"));
    const bool adapter = service.source().value() == NowPlayingService::Source::adapter;
    setEnabled(adapter);
    setToolTip(adapter ? QString() : localized("Controls need the Now Playing helper"));
    buttons_[1]->setEnabled(service.canSkip());
    buttons_[3]->setEnabled(service.canSkip());
}
