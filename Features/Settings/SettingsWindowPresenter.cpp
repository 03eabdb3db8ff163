#include "Features/Settings/SettingsWindowPresenter.h"

#include "Features/Settings/SettingsWindow.h"
#include "Services/Settings/SettingsWindowController.h"
#include "UI/WindowFront.h"

#include <QApplication>

SettingsWindowPresenter::SettingsWindowPresenter(SettingsWindowController& controller) : controller_(controller) {
    controller_.presenter = [this](const std::optional<std::string>&) { present(); };
}

SettingsWindowPresenter::~SettingsWindowPresenter() {
    controller_.presenter = nullptr;
    delete window_.data();
}

SettingsWindow* SettingsWindowPresenter::window() const { return window_.data(); }

void SettingsWindowPresenter::present() {
    if (!window_) {
        // Placed as it is shown, clear of the island (OwnWindows), and
        // checked again whenever it is asked for while on screen.
        auto* made = new SettingsWindow(controller_.navigation());
        // Kept across closes; it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] { delete made; });
        window_ = made;
    }
    // Minimised or maximised, it comes back at its own size.
    window_->setWindowState(window_->windowState() &
                            ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    WindowFront::bring(*window_);
}
