#pragma once

// The per-app column of the sound section: the heading "Apps", then the
// hint that per-app volume is unavailable, or that no app plays, or a
// scrolling list with one row per app (icon, name, state marker; mute button,
// slider, level number) and, when a tap hears nothing, one button for the
// recording permission. Follows MixerService; writes through it.
//
// Rows are kept per app and updated in place, so a change arriving while a
// slider is dragged (the drag's own writes, another app starting) neither
// ends the drag nor moves the slider under the pointer.

#include "Features/Music/ElidedLabel.h"
#include "Platform/Cancellable.h"

#include <QWidget>

#include <map>
#include <optional>
#include <string>

class MixerService;
class PlainSymbolButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QVBoxLayout;
class SymbolView;
struct MixerApp;
struct MixerTapState;

// One app: icon, name and state marker over mute button, slider and level
// number; its context menu resets the app's level.
class MixerAppRow final : public QWidget {
public:
    MixerAppRow(MixerService& service, const std::string& key, QWidget* parent);

    // Shows the app with its volume (a share of the normal volume, as the
    // sound server shows it), mute flag and tap state.
    void showApp(const MixerApp& app, double volume, bool muted, const std::optional<MixerTapState>& state);

    // The app's own icon, or the "waveform" symbol when it has none.
    QLabel* iconImage() const { return iconImage_; }
    SymbolView* iconSymbol() const { return iconSymbol_; }
    QLabel* name() const { return name_; }
    SymbolView* marker() const { return marker_; }
    PlainSymbolButton* muteButton() const { return mute_; }
    QSlider* slider() const { return slider_; }
    QLabel* number() const { return number_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MixerService& service_;
    std::string key_;
    QLabel* iconImage_;
    SymbolView* iconSymbol_;
    ElidedLabel* name_;
    SymbolView* marker_;
    PlainSymbolButton* mute_;
    QSlider* slider_;
    QLabel* number_;
    std::optional<std::optional<std::string>> iconShown_;
    bool updating_ = false;
};

class MixerAppList final : public QWidget {
    Q_OBJECT
public:
    explicit MixerAppList(MixerService& service, QWidget* parent = nullptr);

    static constexpr int kSliderSteps = 1000;

    // Shows the service's current state.
    void refresh();
    // The row of an app key, if it is shown.
    MixerAppRow* row(const std::string& key) const;

private:
    MixerService& service_;
    QLabel* hint_;
    QScrollArea* scroll_;
    QVBoxLayout* rows_ = nullptr;
    QPushButton* permission_;
    std::map<std::string, MixerAppRow*> byKey_;
    Cancellables subscriptions_;
    bool refreshPending_ = false;
};
