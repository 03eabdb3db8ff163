#pragma once

// Shows the local API's consent questions in APIConsentWindow: one window
// at a time, centred on the screen with the pointer, raised and activated.

#include "Services/API/APIConsentPresenter.h"

#include "Features/API/APIConsentWindow.h"

#include <QPointer>

class QtConsentPresenter final : public APIConsentPresenter {
public:
    ~QtConsentPresenter() override;
    void show(const APIConsentQuestion& question, std::function<void(bool)> answer) override;
    void enableAllow() override;
    void close() override;

    APIConsentWindow* window() const { return window_; }

private:
    QPointer<APIConsentWindow> window_;
};
