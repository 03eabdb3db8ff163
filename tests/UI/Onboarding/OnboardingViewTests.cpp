// The first-run window's pages over fake permissions on a virtual clock.

#include "Features/Onboarding/IslandIllustration.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Onboarding/OnboardingWindowController.h"
#include "Features/Settings/PermissionsSettingsView.h"
#include "IslandCore/Onboarding/OnboardingInfo.h"
#include "Services/Calendar/CalendarService.h"
#include "UI/Components/SymbolView.h"
#include "tests/Services/Onboarding/OnboardingTestEnvironment.h"
#include "tests/UI/Gallery/ViewFit.h"
#include "tests/UI/Gallery/ViewWords.h"
#include "tests/UI/RenderSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using P = OnboardingPermission;

class OnboardingViewTest : public ::testing::Test, protected OnboardingTestEnvironment {
protected:
    ~OnboardingViewTest() override {
        view.reset();
        flush();
    }

    OnboardingView& open() {
        view = std::make_unique<OnboardingView>(makeFlow(), permissions);
        view->resize(560, 460);
        view->show();
        return *view;
    }

    // Runs the widgets' deferred deletions.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The texts of the labels in `widget`, in order.
    static QStringList texts(const QWidget* widget) {
        QStringList all;
        if (!widget) return all;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            if (label->isVisibleTo(widget->window())) all << label->text();
        return all;
    }
    static QStringList buttons(const QWidget* widget) {
        QStringList all;
        for (const QPushButton* b : widget->findChildren<QPushButton*>()) all << b->text();
        return all;
    }
    QPushButton* footerButton(const QString& title) {
        for (QPushButton* b : view->footer()->findChildren<QPushButton*>())
            if (b->text() == title) return b;
        return nullptr;
    }
    void click(const QString& title) {
        QPushButton* b = footerButton(title);
        ASSERT_NE(b, nullptr) << title.toStdString();
        b->click();
        flush();
    }
    void picture(const std::string& name) { RenderSupport::save(RenderSupport::render(*view, Qt::white, 2), name); }

    std::unique_ptr<OnboardingView> view;
};

TEST_F(OnboardingViewTest, WelcomePageShowsTheIslandTheTitleAndTheTips) {
    open();
    picture("onboarding-welcome");
    ASSERT_EQ(view->page()->objectName(), QStringLiteral("welcomePage"));
    EXPECT_NE(view->page()->findChild<IslandIllustration*>(), nullptr);
    const QStringList shown = texts(view->page());
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown[0], QStringLiteral("Welcome to Korvid"));
    EXPECT_EQ(shown.last(),
              QStringLiteral("It's a pill at the top centre of the screen, or a bar (Settings \u203a General)."));
    EXPECT_EQ(buttons(view->footer()), QStringList{QStringLiteral("Continue")});
    EXPECT_TRUE(view->defaultButton()->isDefault());
}

TEST_F(OnboardingViewTest, PermissionPagesCarryTheirPlaceAndTheirButtons) {
    open();
    click(QStringLiteral("Continue"));
    picture("onboarding-calendars");
    EXPECT_EQ(view->page()->findChild<QLabel*>(QStringLiteral("permissionCaption"))->text(),
              QStringLiteral("Permission 1 of 2"));
    EXPECT_EQ(buttons(view->footer()),
              (QStringList{QStringLiteral("Skip All"), QStringLiteral("Skip"), QStringLiteral("Allow\u2026")}));
    EXPECT_EQ(view->defaultButton()->text(), QStringLiteral("Allow\u2026"));
    // Not asked yet: no status line, and no checkbox outside accessibility.
    EXPECT_EQ(view->page()->findChild<QWidget*>(QStringLiteral("statusLine")), nullptr);
    EXPECT_EQ(view->page()->findChild<QCheckBox*>(), nullptr);

    click(QStringLiteral("Allow\u2026"));
    picture("onboarding-calendars-waiting");
    QWidget* status = view->page()->findChild<QWidget*>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(
        texts(status).contains(QStringLiteral("Waiting\u2026 turn Korvid on in the system settings, then come back")));
    auto* open = status->findChild<QPushButton*>(QStringLiteral("openSettings"));
    ASSERT_NE(open, nullptr);
    open->click();
    EXPECT_EQ(access.calls.back(), "openSettings:Privacy_Calendars");

    click(QStringLiteral("Skip"));
    EXPECT_EQ(view->page()->findChild<QLabel*>(QStringLiteral("permissionCaption"))->text(),
              QStringLiteral("Permission 2 of 2"));
    click(QStringLiteral("Skip All"));
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("summaryPage"));
    EXPECT_FALSE(defaults.contains(OnboardingFlow::completedKey));
}

TEST_F(OnboardingViewTest, OnlyTheAccessibilityPageHasTheMirrorCheckbox) {
    access.accessibilityAccess = SessionAccess::notGranted;
    open();
    click(QStringLiteral("Continue"));
    picture("onboarding-accessibility");
    auto* box = view->page()->findChild<QCheckBox*>(QStringLiteral("mirrorNotifications"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), QStringLiteral("Also show new notifications in the island"));
    box->setChecked(false);
    flush();
    EXPECT_FALSE(view->flow().mirrorNotifications());
    EXPECT_FALSE(view->page()->findChild<QCheckBox*>(QStringLiteral("mirrorNotifications"))->isChecked());
}

TEST_F(OnboardingViewTest, ARefusedPermissionSaysWhyAndHidesSettingsWithoutAnApp) {
    access.cameraAuthorization = AuthorizationStatus::denied;
    access.reasons[P::camera] = "Your user cannot open /dev/video0.";
    access.settingsAvailable = false;
    open();
    click(QStringLiteral("Continue"));
    click(QStringLiteral("Skip"));
    picture("onboarding-camera-denied");
    QWidget* status = view->page()->findChild<QWidget*>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(texts(status).contains(QStringLiteral("Not allowed")));
    EXPECT_EQ(status->findChild<QLabel*>(QStringLiteral("refusalReason"))->text(),
              QStringLiteral("Your user cannot open /dev/video0."));
    EXPECT_EQ(status->findChild<QPushButton*>(QStringLiteral("openSettings")), nullptr);
}

TEST_F(OnboardingViewTest, WithoutACameraThePageSaysSoAndGoesOn) {
    access.cameraPresent = false;
    access.reasons[P::camera] = "There is no camera on this computer.";
    open();
    click(QStringLiteral("Continue"));
    click(QStringLiteral("Skip"));
    picture("onboarding-camera-none");
    ASSERT_EQ(view->page()->findChild<QLabel*>(QStringLiteral("permissionCaption"))->text(),
              QStringLiteral("Permission 2 of 2"));
    QWidget* status = view->page()->findChild<QWidget*>(QStringLiteral("statusLine"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(texts(status), QStringList{QStringLiteral("There is no camera on this computer.")});
    EXPECT_EQ(buttons(view->footer()),
              (QStringList{QStringLiteral("Skip All"), QStringLiteral("Skip"), QStringLiteral("Next")}));
    EXPECT_EQ(view->defaultButton()->text(), QStringLiteral("Next"));
    click(QStringLiteral("Next"));
    EXPECT_EQ(view->page()->objectName(), QStringLiteral("summaryPage"));
    EXPECT_TRUE(access.calls.empty()) << "nothing was asked for";
    // The summary says what the page said.
    picture("onboarding-summary-no-camera");
    const auto rows = view->page()->findChildren<QWidget*>(QStringLiteral("summaryRow"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(texts(rows[4]), (QStringList{QStringLiteral("Camera"), QStringLiteral("No camera")}));
    EXPECT_EQ(texts(rows[3]), (QStringList{QStringLiteral("Calendars"), QStringLiteral("Skipped")}));
}

// Every page speaks of this desktop: the island, the top panel, the system
// settings and the computer, never of the other system's parts.
TEST_F(OnboardingViewTest, EveryPageUsesTheLinuxWording) {
    access.accessibilityAccess = SessionAccess::notGranted;
    access.screenCaptureAccess = SessionAccess::notGranted;
    defaults.remove(Permissions::systemAudioAskedKey);
    open();
    QStringList seen;
    const auto read = [&] {
        for (QWidget* w : view->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(view.get())) continue;
            if (auto* label = qobject_cast<QLabel*>(w)) seen << label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(w)) seen << button->text();
        }
    };
    read();
    click(QStringLiteral("Continue"));
    int pages = 0;
    while (view->flow().page().isPermission()) {
        ++pages;
        if (footerButton(QStringLiteral("Allow\u2026"))) click(QStringLiteral("Allow\u2026"));
        read();
        click(QStringLiteral("Skip"));
    }
    EXPECT_EQ(pages, 5);
    read();
    const QRegularExpression otherSystem(QStringLiteral("notch|menu bar|\\bMac\\b|System Settings|Finder"));
    for (const QString& text : seen) EXPECT_FALSE(text.contains(otherSystem)) << text.toStdString();
}

// Every page in the window's size, its waiting and refused states and the
// page without a camera included: nothing cut, nothing on top of anything.
TEST_F(OnboardingViewTest, GalleryEveryPageFitsTheWindow) {
    access.accessibilityAccess = SessionAccess::notGranted;
    access.screenCaptureAccess = SessionAccess::notGranted;
    access.calendarAuthorization = AuthorizationStatus::denied;
    access.reasons[P::calendars] = "Evolution Data Server is not running, so Korvid cannot read your calendars.";
    access.cameraPresent = false;
    access.reasons[P::camera] = "There is no camera on this computer.";
    access.systemAudioOpen = true;  // as the sound server has it: nothing to ask
    open();
    const auto shoot = [&](const std::string& name) {
        flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const ViewFit::Findings findings = ViewFit::check(*view, *view);
        EXPECT_TRUE(findings.empty()) << name << ":\n" << findings.text().toStdString();
        const ViewFit::Findings words = ViewWords::check(*view);
        EXPECT_TRUE(words.empty()) << name << ":\n" << words.text().toStdString();
        picture("onboarding-" + name);
    };
    shoot("welcome");
    click(QStringLiteral("Continue"));
    while (view->flow().page().isPermission()) {
        const std::string name(toString(view->flow().page().permission));
        shoot(name);
        if (footerButton(QStringLiteral("Allow\u2026"))) {
            click(QStringLiteral("Allow\u2026"));
            shoot(name + "-asked");
        }
        click(QStringLiteral("Skip"));
    }
    shoot("summary");
}

TEST_F(OnboardingViewTest, AGrantedPageSaysAllowedOffersNextAndMovesOnByItself) {
    open();
    click(QStringLiteral("Continue"));
    click(QStringLiteral("Allow\u2026"));
    access.calendarAuthorization = AuthorizationStatus::authorized;
    queue.advance(1);
    flush();
    picture("onboarding-calendars-allowed");
    EXPECT_TRUE(
        texts(view->page()->findChild<QWidget*>(QStringLiteral("statusLine"))).contains(QStringLiteral("Allowed")));
    EXPECT_EQ(view->defaultButton()->text(), QStringLiteral("Next"));
    queue.advance(0.8);
    flush();
    EXPECT_EQ(view->page()->findChild<QLabel*>(QStringLiteral("permissionCaption"))->text(),
              QStringLiteral("Permission 2 of 2"));
}

TEST_F(OnboardingViewTest, TheSummaryListsAllFiveInOrderWithTheirStates) {
    access.cameraAuthorization = AuthorizationStatus::denied;
    open();
    click(QStringLiteral("Continue"));
    click(QStringLiteral("Skip All"));
    picture("onboarding-summary");
    const auto rows = view->page()->findChildren<QWidget*>(QStringLiteral("summaryRow"));
    ASSERT_EQ(rows.size(), 5);
    const QStringList titles{"Accessibility", "Screen Recording", "System Audio Recording", "Calendars", "Camera"};
    const QStringList states{"Allowed", "Allowed", "Asked", "Skipped", "Not allowed"};
    const QStringList symbols{"accessibility", "rectangle.dashed.badge.record", "speaker.wave.2.bubble", "calendar",
                              "camera"};
    for (int i = 0; i < 5; ++i) {
        const QStringList shown = texts(rows[i]);
        EXPECT_EQ(shown, (QStringList{titles[i], states[i]}));
        EXPECT_EQ(rows[i]->findChild<SymbolView*>()->name(), symbols[i].toStdString());
        const QColor color =
            rows[i]->findChild<QLabel*>(QStringLiteral("summaryState"))->palette().color(QPalette::WindowText);
        EXPECT_EQ(color == QColor(52, 199, 89), i < 3) << i;  // done ones in green
    }
    EXPECT_EQ(buttons(view->footer()), QStringList{QStringLiteral("Start Using Korvid")});
    click(QStringLiteral("Start Using Korvid"));
    EXPECT_TRUE(OnboardingFlow::isCompleted(defaults));
    EXPECT_EQ(closes, 1);
}

// The summary's last words send the user only to rows the Permissions page
// has, and only for what can still be allowed there.
TEST_F(OnboardingViewTest, TheSummaryNamesOnlyPermissionsRowsThatCanStillHelp) {
    const QString stayOff = QStringLiteral("Features without their permission simply stay off.");
    const QString later = QStringLiteral(" can be allowed later in Settings \u203a Permissions. ") + stayOff;
    const struct {
        const char* name;
        std::function<void(FakePrivacyAccess&)> set;
        QString closing;  // empty: no closing words
    } cases[] = {
        {"calendars skipped, no camera", [](FakePrivacyAccess& a) { a.cameraPresent = false; },
         QStringLiteral("Calendars") + later},
        {"calendars and camera missing",
         [](FakePrivacyAccess& a) { a.cameraAuthorization = AuthorizationStatus::denied; },
         QStringLiteral("Calendars and Camera") + later},
        {"everything allowed",
         [](FakePrivacyAccess& a) {
             a.calendarAuthorization = AuthorizationStatus::authorized;
             a.cameraAuthorization = AuthorizationStatus::authorized;
         },
         QString()},
        {"a Wayland session refuses what no row can give back",
         [](FakePrivacyAccess& a) {
             a.accessibilityAccess = SessionAccess::refused;
             a.reasons[P::accessibility] = "This is a Wayland session.";
             a.screenCaptureAccess = SessionAccess::refused;
             a.calendarAuthorization = AuthorizationStatus::authorized;
             a.cameraAuthorization = AuthorizationStatus::authorized;
         },
         stayOff},
        {"all three rows",
         [](FakePrivacyAccess& a) {
             a.accessibilityAccess = SessionAccess::notGranted;
             a.cameraAuthorization = AuthorizationStatus::denied;
         },
         QStringLiteral("Accessibility, Calendars and Camera") + later},
    };
    for (const auto& c : cases) {
        FakePrivacyAccess fresh;
        fresh.accessibilityAccess = SessionAccess::granted;
        fresh.screenCaptureAccess = SessionAccess::granted;
        fresh.systemAudioOpen = true;
        c.set(fresh);
        Permissions those(fresh, defaults, queue);
        view = std::make_unique<OnboardingView>(
            std::make_unique<OnboardingFlow>(those, defaults, queue, notifications, [] {}), those);
        view->show();  // reads the permissions
        view->flow().skipAll();
        flush();
        const auto* closing = view->page()->findChild<QLabel*>(QStringLiteral("summaryClosing"));
        EXPECT_EQ((closing ? closing->text() : QString()).toStdString(), c.closing.toStdString()) << c.name;
        view.reset();
        flush();
    }

    // Each permission the summary may name has its row on the Permissions page.
    PermissionsSettingsView page(settings, permissions, CalendarService::unavailable());
    const std::map<P, const PermissionsSettingsView::Row*> rows{{P::calendars, &page.calendarRow()},
                                                                {P::camera, &page.cameraRow()},
                                                                {P::accessibility, &page.accessibilityRow()}};
    for (const P p : PermissionsSettingsView::kRows) {
        ASSERT_TRUE(rows.count(p)) << toString(p);
        EXPECT_TRUE(rows.at(p)->title->text().startsWith(
            QString::fromUtf8(OnboardingInfo::of(p).title.data(), OnboardingInfo::of(p).title.size())))
            << rows.at(p)->title->text().toStdString();
    }
}

TEST_F(OnboardingViewTest, TheWindowOpensOnceUntilFinishedAndRestartsOnShow) {
    OnboardingWindowController controller({permissions, defaults, queue, notifications, nullptr});
    EXPECT_TRUE(controller.showUnlessCompleted());
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Welcome to Korvid"));
    EXPECT_EQ(window->size(), QSize(560, 460));
    EXPECT_TRUE(window->isVisible());
    // The page fills the window at once, the footer at its foot.
    const QWidget* footer = controller.view()->footer();
    EXPECT_EQ(footer->mapTo(window, QPoint(0, footer->height())).y(), 460);
    RenderSupport::save(RenderSupport::render(*window, Qt::white, 2), "onboarding-window");

    controller.view()->flow().advance();
    ASSERT_TRUE(controller.view()->flow().page().isPermission());
    window->close();  // the close button writes nothing
    EXPECT_FALSE(OnboardingFlow::isCompleted(defaults));

    controller.show();  // same window, a fresh flow at the welcome page
    flush();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(controller.view()->flow().page(), OnboardingPage::welcome());
    EXPECT_EQ(window->findChildren<OnboardingView*>().size(), 1);

    controller.view()->flow().skipAll();
    controller.view()->flow().finish();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(controller.showUnlessCompleted());
    delete window;
}

TEST(IslandIllustrationTest, ABlackCapsuleWithAPinkNoteAndBars) {
    IslandIllustration art;
    const QImage image = RenderSupport::render(art, Qt::white, 4);
    RenderSupport::save(image, "onboarding-island");
    EXPECT_EQ(art.size(), QSize(220, 40));
    EXPECT_EQ(RenderSupport::at(image, 110, 17), QColor(Qt::black));
    EXPECT_EQ(RenderSupport::at(image, 110, 37), QColor(Qt::white));  // the padding below
    // The second bar (16 points) is pink through its middle; the gap beside it is black.
    const double firstBar = 220 - 18 - (4 * 3 + 3 * 2);
    EXPECT_EQ(RenderSupport::at(image, firstBar + 5 + 1.5, 17), QColor(255, 45, 85));
    EXPECT_EQ(RenderSupport::at(image, firstBar + 4, 17), QColor(Qt::black));
}

}  // namespace
