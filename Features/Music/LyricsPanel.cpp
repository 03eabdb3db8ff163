#include "Features/Music/LyricsPanel.h"

#include "Features/Music/ElidedLabel.h"
#include "Features/Music/MusicViewContext.h"
#include "IslandCore/Music/LyricsSupport.h"
#include "IslandCore/Music/NowPlayingSupport.h"
#include "Services/Music/LyricsService.h"
#include "Services/Music/NowPlayingService.h"
#include "UI/Components/IconButton.h"
#include "UI/Components/SymbolView.h"
#include "UI/Components/ToolbarTextButton.h"
#include "UI/DesignTokens.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using MusicViewText::label;
using MusicViewText::localized;
using MusicViewText::text;
using Kind = LyricsService::State::Kind;

LyricsPanel::LyricsPanel(MusicViewContext& context, LyricsService& lyrics, QWidget* parent)
    : QWidget(parent), context_(context), lyrics_(lyrics) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    watcher_ = new MusicChangeWatcher(this, [this] { rebuild(); });
    watcher_->watch(lyrics_.state().publisher());
    watcher_->watch(context_.service.snapshot().publisher());
    watcher_->watch(context_.service.glowColor().publisher());
    // The offset changes only the offset text and the lines.
    lyrics_.userOffset()
        .publisher()
        .dropFirst()
        .sink([this](double) {
            QMetaObject::invokeMethod(
                this, [this] { tick(); }, Qt::QueuedConnection);
        })
        .store(subscriptions_);
    clock_.setInterval(clockInterval);
    connect(&clock_, &QTimer::timeout, this, [this] { tick(); });
    rebuild();
}

void LyricsPanel::clear() {
    clock_.stop();
    lines_ = {};
    offset_ = nullptr;
    if (content_) {
        column_->removeWidget(content_);
        delete content_;
        content_ = nullptr;
    }
}

QWidget* LyricsPanel::message(const QString& message, const char* symbol) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 12, DesignTokens::Palette::secondaryText), 0, Qt::AlignTop);
    auto* text = label(DesignTokens::Typography::body(), DesignTokens::Palette::secondaryText, box);
    text->setText(message);
    text->setWordWrap(true);
    row->addWidget(text, 1, Qt::AlignTop);
    return box;
}

void LyricsPanel::addButtons(QLayout* row,
                             std::initializer_list<std::pair<const char*, std::function<void()>>> buttons) {
    auto* line = static_cast<QHBoxLayout*>(row);
    for (const auto& [title, action] : buttons) line->addWidget(new ToolbarTextButton(localized(title), action));
    line->addStretch(1);
}

void LyricsPanel::rebuild() {
    clear();
    content_ = new QWidget(this);
    auto* box = new QVBoxLayout(content_);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    const auto& state = lyrics_.state().value();
    const auto& snapshot = context_.service.snapshot().value();
    LyricsService* lyrics = &lyrics_;
    auto importFile = [lyrics] { lyrics->importFile(); };

    switch (state.kind) {
    case Kind::idle:
    case Kind::loading:
        shows_ = Shows::message;
        box->addWidget(message(localized("Looking up lyrics\u2026"), "text.magnifyingglass"), 1);
        break;
    case Kind::consent: {
        shows_ = Shows::consent;
        auto* title = label(DesignTokens::Typography::title(), DesignTokens::Palette::primaryText, content_);
        title->setText(localized("Look up lyrics online?"));
        auto* caption = label(DesignTokens::Typography::caption(), DesignTokens::Palette::secondaryText, content_);
        caption->setWordWrap(true);
        caption->setText(localized("The song title, artist, album and length are sent to") + " " +
                         text(lyrics_.lookupHost()) + localized(". Nothing else leaves this computer."));
        box->addWidget(title);
        box->addWidget(caption);
        auto* row = new QHBoxLayout;
        addButtons(row, {{"Allow", [lyrics] { lyrics->allowOnlineLookup(); }},
                         {"Not now", [lyrics] { lyrics->declineOnlineLookup(); }},
                         {"Import file\u2026", importFile}});
        box->addLayout(row);
        box->addStretch(1);
        break;
    }
    case Kind::unavailable: {
        shows_ = Shows::unavailable;
        box->addWidget(message(localized("No lyrics for this song"), "text.badge.xmark"), 1);
        auto* row = new QHBoxLayout;
        addButtons(row, {{"Import file\u2026", importFile}});
        box->addLayout(row);
        break;
    }
    case Kind::failed: {
        shows_ = Shows::failed;
        box->addWidget(message(text(state.message), "exclamationmark.triangle"), 1);
        auto* row = new QHBoxLayout;
        addButtons(row, {{"Try again", [lyrics] { lyrics->retryLookup(); }}, {"Import file\u2026", importFile}});
        box->addLayout(row);
        break;
    }
    case Kind::ready:
        if (state.lyrics.isSynced() && snapshot) {
            shows_ = Shows::synced;
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* lines = new QVBoxLayout;
            lines->setSpacing(4);
            const QColor tint = MusicViewText::color(context_.service.glowColor().value());
            QFont current = DesignTokens::Typography::title();
            current.setPixelSize(15);
            current.setWeight(QFont::DemiBold);
            for (size_t i = 0; i < 3; ++i) {
                const bool isCurrent = i == 1;
                auto* line = new ElidedLabel(isCurrent ? current : DesignTokens::Typography::body(),
                                             isCurrent ? tint : DesignTokens::Palette::tertiaryText, content_);
                lines_[i] = line;
                lines->addWidget(line);
            }
            row->addLayout(lines, 1);
            auto* controls = new QVBoxLayout;
            controls->setSpacing(2);
            auto* earlier =
                new IconButton("chevron.up", localized("Show lyrics earlier"), DesignTokens::Palette::secondaryText,
                               [lyrics] { lyrics->adjustOffset(0.5); });
            offset_ = label(DesignTokens::Typography::caption(), DesignTokens::Palette::tertiaryText, content_);
            offset_->setAlignment(Qt::AlignCenter);
            auto* later =
                new IconButton("chevron.down", localized("Show lyrics later"), DesignTokens::Palette::secondaryText,
                               [lyrics] { lyrics->adjustOffset(-0.5); });
            controls->addWidget(earlier, 0, Qt::AlignHCenter);
            controls->addWidget(offset_, 0, Qt::AlignHCenter);
            controls->addWidget(later, 0, Qt::AlignHCenter);
            row->addLayout(controls);
            box->addStretch(1);
            box->addLayout(row);
            box->addStretch(1);
            index_.reset();
            linesShown_ = false;
            tick();
            if (NowPlayingSupport::isAdvancing(*snapshot)) clock_.start();
        } else {
            shows_ = Shows::plain;
            QStringList all;
            for (const auto& line : state.lyrics.lines) all << text(line.text);
            auto* scroll = new QScrollArea(content_);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget:!window { background: transparent; }");
            auto* body = label(DesignTokens::Typography::body(), DesignTokens::Palette::secondaryText, nullptr);
            body->setWordWrap(true);
            body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            body->setText(all.join('\n'));
            scroll->setWidget(body);
            box->addWidget(scroll, 1);
        }
        break;
    }
    column_->addWidget(content_);
}

void LyricsPanel::tick() {
    if (shows_ != Shows::synced || !lines_[0]) return;
    const auto& snapshot = context_.service.snapshot().value();
    const auto& state = lyrics_.state().value();
    const double position = snapshot ? NowPlayingSupport::position(*snapshot, context_.now()).value_or(0) : 0;
    const auto index = LyricsSupport::currentLineIndex(state.lyrics, position, lyrics_.userOffset().value());
    const auto window = MusicViewSupport::lyricsWindow(state.lyrics, index);
    // A move to another line (or to or from none) fades the three lines over.
    const bool moved = linesShown_ && index != index_;
    for (size_t i = 0; i < 3; ++i) {
        if (moved && !context_.reduceMotion)
            lines_[i]->fadeTo(text(window.texts[i]), lineFadeMilliseconds);
        else
            lines_[i]->setFullText(text(window.texts[i]));
    }
    index_ = index;
    linesShown_ = true;
    offset_->setText(text(MusicViewSupport::offsetText(lyrics_.userOffset().value())));
}

std::array<QString, 3> LyricsPanel::lineTexts() const {
    if (!lines_[0]) return {};
    return {lines_[0]->fullText(), lines_[1]->fullText(), lines_[2]->fullText()};
}

bool LyricsPanel::linesFading() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const ElidedLabel* line) { return line && line->isFading(); });
}

QString LyricsPanel::offsetText() const { return offset_ ? offset_->text() : QString(); }

QStringList LyricsPanel::shownTexts() const {
    QStringList texts;
    if (!content_) return texts;
    for (QWidget* w : content_->findChildren<QWidget*>()) {
        if (w->isHidden()) continue;
        const bool isLine = std::find(lines_.begin(), lines_.end(), w) != lines_.end();
        if (auto* l = qobject_cast<QLabel*>(w); l && !isLine && !l->text().isEmpty())
            texts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty())
            texts << b->text();
    }
    return texts;
}

bool LyricsPanel::click(const QString& title) {
    if (!content_) return false;
    for (auto* button : content_->findChildren<QAbstractButton*>())
        if (button->text() == title || button->toolTip() == title) {
            button->click();
            return true;
        }
    return false;
}
