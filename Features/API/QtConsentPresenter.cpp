#include "Features/API/QtConsentPresenter.h"

#include "Features/API/APIConsentWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QtConsentPresenter::~QtConsentPresenter() { close(); }

void QtConsentPresenter::show(const APIConsentQuestion& question, std::function<void(bool)> answer) {
    close();
    window_ = new APIConsentWindow(question, std::move(answer));
    window_->adjustSize();
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()) ? QGuiApplication::screenAt(QCursor::pos())
                                                                    : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window_->move(area.center() - QPoint(window_->width() / 2, window_->height() / 2));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void QtConsentPresenter::enableAllow() {
    if (window_) window_->enableAllow();
}

void QtConsentPresenter::close() {
    if (!window_) return;
    APIConsentWindow* window = window_;
    window_ = nullptr;
    window->hide();
    window->deleteLater();
}
