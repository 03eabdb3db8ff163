#include "Features/Settings/PermissionsSettingsView.h"
#include "IslandCore/Foundation/Calendar.h"
#include "Platform/Fake/FakeCalendarStore.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Island/LiveActivityCenter.h"
#include "tests/UI/Settings/FeaturePageBench.h"
#include "tests/UI/Gallery/SettingsGallery.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct PermissionsBench : FeaturePageBench {
    LiveActivityCenter center{queue};
    FakeWorkspace workspace;
    FakeCalendarStore store;
    int calendarPrivacyOpened = 0;
    CalendarService calendar{CalendarService::Backends{store, queue, settings, center, workspace,
                                                       [this] { ++calendarPrivacyOpened; },
                                                       [] { return Calendar::utc(); }}};

    // Status text and button title of a row, as shown.
    static std::pair<QString, QString> shown(const PermissionsSettingsView::Row& row) {
        return {row.status->text(), row.button->isHidden() ? QString() : row.button->text()};
    }
    void publish() {
        queue.runDue();
        settle();
    }
};

}  // namespace

TEST(PermissionsSettingsView, CalendarRowAsksFirstThenLeadsToTheSettings) {
    PermissionsBench bench;
    bench.store.accessValue = CalendarAccess::unknown;
    bench.calendar.reload();
    PermissionsSettingsView page(bench.settings, bench.permissions, bench.calendar);
    FeaturePageBench::picture(page, "settings-page-permissions");
    using Shown = std::pair<QString, QString>;
    EXPECT_EQ(bench.shown(page.calendarRow()), Shown("Not granted", "Allow\u2026"));
    EXPECT_EQ(bench.shown(page.cameraRow()), Shown("Not granted", "Open Settings"));
    EXPECT_EQ(bench.shown(page.accessibilityRow()), Shown("Not granted", "Open Settings"));

    // Refused at the prompt: the row follows the service's answer.
    bench.store.accessValue = CalendarAccess::denied;
    page.calendarRow().button->click();
    EXPECT_EQ(bench.store.accessRequests, 1);
    bench.publish();
    EXPECT_EQ(bench.shown(page.calendarRow()), Shown("Not granted", "Open Settings"));
    page.calendarRow().button->click();
    EXPECT_EQ(bench.calendarPrivacyOpened, 1);
    EXPECT_EQ(bench.store.accessRequests, 1);

    bench.store.accessValue = CalendarAccess::granted;
    bench.calendar.reload();
    bench.publish();
    EXPECT_EQ(bench.shown(page.calendarRow()), Shown("Granted", "Open Settings"));
    EXPECT_EQ(page.calendarRow().status->palette().color(QPalette::WindowText), QColor(0x28, 0xA7, 0x45));

    // The camera is never asked for here; its status is read at each redraw.
    page.cameraRow().button->click();
    EXPECT_EQ(bench.privacy.calls, std::vector<std::string>{"openSettings:Privacy_Camera"});
    bench.privacy.cameraAuthorization = AuthorizationStatus::authorized;
    page.redraw();
    EXPECT_EQ(bench.shown(page.cameraRow()).first, QStringLiteral("Granted"));

    // A desktop without a settings application: only the calendar's own request stays.
    bench.privacy.settingsAvailable = false;
    bench.store.accessValue = CalendarAccess::unknown;
    bench.calendar.reload();
    bench.publish();
    EXPECT_EQ(bench.shown(page.calendarRow()), Shown("Not granted", "Allow\u2026"));
    EXPECT_EQ(bench.shown(page.cameraRow()).second, QString());
    EXPECT_EQ(bench.shown(page.accessibilityRow()).second, QString());
}

TEST(PermissionsSettingsView, UnusedAccessibilityWarningAndTheSessionsReason) {
    PermissionsBench bench;
    bench.privacy.accessibilityAccess = SessionAccess::refused;
    bench.privacy.reasons[OnboardingPermission::accessibility] = "A Wayland session gives no application this access.";
    PermissionsSettingsView page(bench.settings, bench.permissions, bench.calendar);
    page.show();
    EXPECT_FALSE(page.accessibilityRow().reason->isHidden());
    EXPECT_EQ(page.accessibilityRow().reason->text(),
              QStringLiteral("A Wayland session gives no application this access."));
    EXPECT_TRUE(page.unusedWarning()->isHidden());  // never without accessibility
    EXPECT_TRUE(page.accessibilityRow().detail->text().contains(QStringLiteral("Ctrl+V")));

    // Granted while the page stays: unchanged until it comes on screen again.
    bench.privacy.accessibilityAccess = SessionAccess::granted;
    bench.publish();
    EXPECT_EQ(page.accessibilityRow().status->text(), QStringLiteral("Not granted"));
    page.hide();
    page.show();
    bench.publish();
    EXPECT_EQ(page.accessibilityRow().status->text(), QStringLiteral("Granted"));
    EXPECT_TRUE(page.accessibilityRow().reason->isHidden());

    // The warning needs all three users off: direct paste, the mirror and the copy alerts.
    const struct {
        bool directPaste, mirror, alerts, warned;
    } cases[] = {
        {false, false, true, false},  // the copy alerts (on by default) use it
        {false, false, false, true},
        {true, false, false, false},
        {false, true, false, false},
    };
    for (const auto& c : cases) {
        bench.settings.clipboardDirectPaste.set(c.directPaste);
        bench.settings.notificationMirror.set(c.mirror);
        bench.settings.clipboardHUD.set(c.alerts);
        bench.publish();
        EXPECT_EQ(!page.unusedWarning()->isHidden(), c.warned) << c.directPaste << c.mirror << c.alerts;
    }
    EXPECT_EQ(page.unusedWarning()->text(),
              QStringLiteral(
                  "Accessibility is granted but no feature uses it. You can turn it off in the desktop's settings."));
}

// With reasons on show (a Wayland session, no camera), the longest the page gets.
TEST(PermissionsSettingsView, GalleryFitsTheSettingsWindow) {
    PermissionsBench bench;
    bench.privacy.reasons[OnboardingPermission::accessibility] =
        "This is a Wayland session, which does not let Korvid read other apps' notifications or paste into them. "
        "Log in to an X11 session to use it.";
    bench.privacy.reasons[OnboardingPermission::camera] = "There is no camera on this computer.";
    SettingsPages::registerPage(SettingsPage::permissions, [&bench] {
        return new PermissionsSettingsView(bench.settings, bench.permissions, bench.calendar);
    });
    const ViewFit::Findings findings = SettingsGallery::shoot(SettingsPage::permissions, [&bench] { bench.publish(); });
    SettingsPages::registerPage(SettingsPage::permissions, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}
