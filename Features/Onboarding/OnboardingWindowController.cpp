#include "Features/Onboarding/OnboardingWindowController.h"

#include "Features/Onboarding/OnboardingView.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Services/Onboarding/OnboardingFlow.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Shell/AppResources.h"
#include "UI/RebuiltContent.h"
#include "UI/WindowFront.h"

#include <QApplication>
#include <QVBoxLayout>

OnboardingWindowController::OnboardingWindowController(Backends backends) : b_(std::move(backends)) {}

// The view's flow calls back into this object: the window cannot outlive it.
OnboardingWindowController::~OnboardingWindowController() { delete window_.data(); }

OnboardingView* OnboardingWindowController::view() const { return view_.data(); }

bool OnboardingWindowController::showUnlessCompleted() {
    if (OnboardingFlow::isCompleted(b_.defaults)) return false;
    show();
    return true;
}

void OnboardingWindowController::show() {
    auto flow = std::make_unique<OnboardingFlow>(
        b_.permissions, b_.defaults, b_.queue, b_.notifications, [this] { close(); }, b_.trusted);
    auto* content = new OnboardingView(std::move(flow), b_.permissions);

    if (!window_) {
        auto* window = new QWidget(
            nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        window->setObjectName(QStringLiteral("onboardingWindow"));
        window->setWindowTitle(QString::fromStdString(AppResources::localized("Welcome to Korvid")));
        window->setFixedSize(windowWidth, windowHeight);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is kept across closes; it goes with the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { delete window; });
        window_ = window;
    }
    // A new flow replaces the old one in the same window.
    RebuiltContent::replaceInWindow(window_, view_.data(), content);
    view_ = content;

    WindowFront::bring(*window_);
}

void OnboardingWindowController::close() {
    if (window_) window_->close();
}
