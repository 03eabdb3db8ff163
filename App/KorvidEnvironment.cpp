#include "App/KorvidEnvironment.h"

#include "App/Features/ClipboardFeature.h"
#include "App/Features/ShelfFeature.h"
#include "App/TerminationSignals.h"
#include "App/TrayStatusItem.h"
#include "Features/Onboarding/OnboardingWindowController.h"
#include "Island/IslandPanel.h"
#include "Island/QtIslandHost.h"
#include "Platform/HomeFolder.h"
#include "Platform/Log.h"
#include "Platform/UserDefaults.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Island/IslandController.h"
#include "Services/Island/IslandProbe.h"
#include "Services/Settings/SettingsWindowController.h"
#include "Services/Shell/DragTracker.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Services/Shell/UpdateService.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// The island controller as start-up and the hot keys use it.
class ControllerIsland final : public AppEnvironment::Island {
public:
    ControllerIsland(SettingsStore& settings, FeatureRegistry& registry, IslandController::Backends backends,
                     IslandProbe probe)
        : controller_(settings, registry, std::move(backends), std::move(probe)) {}

    void start() override { controller_.start(); }
    void stop() override { controller_.stop(); }
    void present(const std::string& section) override { controller_.present(section); }

private:
    IslandController controller_;
};

// Calls `exposed` once, when `widget`'s window is first exposed: mapped by
// the window system and ready to be drawn. Goes with the widget.
class FirstExposure final : public QObject {
public:
    FirstExposure(QWidget& widget, std::function<void()> exposed)
        : QObject(&widget), widget_(widget), exposed_(std::move(exposed)) {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        QWindow* window = widget_.windowHandle();
        // The window exists once the widget is first shown.
        if (watched == &widget_ && event->type() == QEvent::Show && window) {
            window->removeEventFilter(this);
            window->installEventFilter(this);
        } else if (watched == window && event->type() == QEvent::Expose && window->isExposed() && exposed_) {
            std::exchange(exposed_, nullptr)();
            widget_.removeEventFilter(this);
            window->removeEventFilter(this);
        }
        return false;
    }

private:
    QWidget& widget_;
    std::function<void()> exposed_;
};

}  // namespace

SettingsStore& KorvidEnvironment::settings() { return parts_.settings; }

void KorvidEnvironment::startDragTracking() { parts_.dragTracker.start(); }

FeatureRegistry& KorvidEnvironment::featureRegistry() { return parts_.registry; }

std::unique_ptr<AppEnvironment::Island> KorvidEnvironment::makeIsland(SettingsStore& settings,
                                                                      FeatureRegistry& registry) {
    ShelfService& shelf = parts_.shelf.service();
    IslandController::ShelfLink link;
    link.setDropTargeted = [&shelf](bool targeted) { shelf.setDropTargeted(targeted); };
    link.didBecomeVisible = [&shelf] { shelf.didBecomeVisible(); };
    link.accept = [&shelf](const PasteboardContents& contents) { return shelf.accept(contents); };
    IslandController::Backends backends{
        parts_.queue,
        parts_.screens,
        parts_.pointer,
        parts_.windows,
        parts_.desktop,
        parts_.monitors,
        parts_.activities,
        parts_.profiles,
        parts_.dragTracker,
        parts_.korvidWindows.settings,
        hostsTellingWhenUp(QtIslandHost::factory(parts_.activities, parts_.panels, parts_.queue, settings, space_,
                                                 parts_.reduceMotion)),
        std::move(link),
        parts_.reduceMotion,
        [&hotKeys = parts_.hotKeys](std::function<void()> onPress) {
            return hotKeys.holdKey(IslandController::kEscapeKeyCode, std::move(onPress));
        },
        parts_.ownWindows};
    return std::make_unique<ControllerIsland>(settings, registry, std::move(backends),
                                              IslandProbe::fromEnvironment(parts_.defaults, HomeFolder::path()));
}

IslandHostFactory KorvidEnvironment::hostsTellingWhenUp(IslandHostFactory hosts) {
    if (!parts_.islandIsUp) return hosts;
    return [hosts = std::move(hosts), islandIsUp = parts_.islandIsUp, &queue = parts_.queue](
               IslandViewModel& model, FeatureRegistry& registry, IslandActions actions, SatelliteActions satellites) {
        auto host = hosts(model, registry, std::move(actions), std::move(satellites));
        // The island makes one host; its panel is what the desktop shows. The
        // word goes out once the exposure was handled, which draws the first frame.
        if (auto* desktopHost = dynamic_cast<QtIslandHost*>(host.get()))
            new FirstExposure(desktopHost->window().panel(), [islandIsUp, &queue] { queue.post(islandIsUp); });
        return host;
    };
}

bool KorvidEnvironment::onboardingCompleted() {
    const auto value = parts_.defaults.object("OnboardingCompleted");
    const bool* completed = value ? value->boolValue() : nullptr;
    return completed && *completed;
}

void KorvidEnvironment::showOnboarding() { parts_.korvidWindows.onboarding.show(); }

void KorvidEnvironment::startUpdater() { parts_.korvidWindows.updates.controller().startUpdater(); }

HotKeyCenter& KorvidEnvironment::hotKeys() { return parts_.hotKeys; }

std::unique_ptr<AppEnvironment::StatusItem> KorvidEnvironment::makeStatusItem(StatusMenuActions actions) {
    return std::make_unique<TrayStatusItem>(std::move(actions));
}

void KorvidEnvironment::showSettings() { parts_.korvidWindows.settings.show(); }

void KorvidEnvironment::checkForUpdates() { parts_.korvidWindows.updates.checkForUpdates(); }

void KorvidEnvironment::terminate() {
    // The quit begins here: a start from now on waits for it instead of handing over, and it is bounded.
    TerminationSignals::quitBegins(TerminationSignals::Cause::trayQuit);
    // exit, not quit: once marked quitting, nothing (a window that refuses to close) may keep Korvid running.
    QApplication::exit(0);
}

bool KorvidEnvironment::isShelfPanelVisible() { return parts_.shelf.panel().isVisible(); }

void KorvidEnvironment::hideShelfPanel() { parts_.shelf.panel().hide(); }

void KorvidEnvironment::showShelfPanelAtCursor() { parts_.shelf.panel().showAtCursor(); }

void KorvidEnvironment::addPasteboardToShelf(std::function<void(bool added)> done) {
    parts_.shelf.addClipboard(std::move(done));
}

void KorvidEnvironment::beep() { QApplication::beep(); }

void KorvidEnvironment::refreshClipboardHUD() { parts_.clipboard.hud().refresh(); }

void KorvidEnvironment::focusClipboardSearch() { parts_.clipboard.history().requestSearchFocus(); }
