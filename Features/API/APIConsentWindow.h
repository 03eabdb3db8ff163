#pragma once

// The consent window of the local API: a small floating window with a title
// bar only, centred on the screen, 380 points wide, that asks either whether
// a program may use the island (its name, the program asking, its reason and
// the scopes) or whether an API activity may open another application.
// "Don't Allow" (also Escape) and "Allow", which starts disabled and never
// answers to Return.

#include "Services/API/APIConsentPresenter.h"

#include <QWidget>

#include <functional>

class QPushButton;

class APIConsentWindow final : public QWidget {
    Q_OBJECT
public:
    APIConsentWindow(const APIConsentQuestion& question, std::function<void(bool)> answer, QWidget* parent = nullptr);

    void enableAllow();
    QPushButton* allowButton() const { return allow_; }
    QPushButton* denyButton() const { return deny_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void answer(bool allowed);

    std::function<void(bool)> answer_;
    QPushButton* allow_ = nullptr;
    QPushButton* deny_ = nullptr;
    bool answered_ = false;
};
