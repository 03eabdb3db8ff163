#pragma once

// The first-run window's content: the page the flow shows (welcome, one
// permission, or the summary) over a footer of buttons. It is rebuilt when
// what the page shows changes; pages swap without transition and nothing in
// it moves. Reads and drives one OnboardingFlow, which it owns, and asks the
// permissions it is given what the system lets it ask and open.
// (Declared, not included: moc cannot read the <compare> the flow brings in.)

#include "Platform/Cancellable.h"

#include <QWidget>

#include <memory>
#include <string>

class OnboardingFlow;
enum class OnboardingPermission;
class Permissions;
class QVBoxLayout;
class QPushButton;

class OnboardingView : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 520;
    static constexpr int minimumHeight = 420;
    static constexpr int contentPadding = 36;
    static constexpr int footerPadding = 20;

    // `permissions` (the flow's) outlives the view.
    OnboardingView(std::unique_ptr<OnboardingFlow> flow, Permissions& permissions, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingFlow& flow() { return *flow_; }

    // The page and footer widgets now shown (for tests and the window).
    QWidget* page() const { return page_; }
    QWidget* footer() const { return footer_; }
    // The footer's default button (answers Return).
    QPushButton* defaultButton() const { return defaultButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(bool force = false);
    QWidget* makeWelcome();
    QWidget* makePermission(OnboardingPermission permission);
    QWidget* makeSummary();
    // The summary's last words: which of the permissions still missing can
    // be allowed later on the Permissions page; empty when none is missing.
    QString closingText() const;
    QWidget* makeFooter();
    std::string stateKey() const;

    std::unique_ptr<OnboardingFlow> flow_;
    Permissions& permissions_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* footer_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
    std::string shownKey_;
    Cancellable changes_;
};
