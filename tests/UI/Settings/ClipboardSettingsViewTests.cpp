#include "Features/Settings/ClipboardSettingsView.h"
#include "Platform/Fake/FakeOpenPanel.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "tests/UI/Settings/FeaturePageBench.h"
#include "tests/UI/Gallery/SettingsGallery.h"
#include "tests/UI/RenderSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct ClipboardBench : FeaturePageBench {
    FakeWorkspace workspace;
    FakeOpenPanel panel;
    std::filesystem::path applications = folder / "applications";
    int cleared = 0;
    int toastRefreshes = 0;
    std::unique_ptr<ClipboardSettingsView> page;

    ClipboardBench() {
        std::filesystem::create_directories(applications);
        workspace.install({"org.keepassxc.KeePassXC", {}, "KeePassXC", "", "", ""});
    }
    ClipboardSettingsView& open(bool canClear = true) {
        ClipboardSettingsView::Actions actions;
        if (canClear) actions.clearHistory = [this] { ++cleared; };
        actions.refreshToast = [this] { ++toastRefreshes; };
        page = std::make_unique<ClipboardSettingsView>(
            ClipboardSettingsView::Backends{
                settings, permissions, workspace, &panel, {folder / "missing", applications}},
            std::move(actions));
        page->resize(610, 1100);
        page->show();
        settle();
        takeWrites();
        return *page;
    }
    std::filesystem::path entry(const std::string& name, const std::string& text) {
        std::ofstream(applications / name) << text;
        return applications / name;
    }
    QStringList rows() const {
        QStringList texts;
        for (int i = 0; i < page->excludedList()->count(); ++i) texts << page->excludedList()->item(i)->text();
        return texts;
    }
};

}  // namespace

TEST(ClipboardSettingsView, DefaultsAndEveryControlWritesOnlyItsKey) {
    ClipboardBench bench;
    ClipboardSettingsView& page = bench.open();
    FeaturePageBench::picture(page, "settings-page-clipboard", 1100);
    EXPECT_TRUE(page.enabledToggle()->isChecked());
    EXPECT_FALSE(page.pausedToggle()->isChecked());
    EXPECT_EQ(page.limitPicker()->currentText(), QStringLiteral("200"));
    EXPECT_EQ(page.autoClearPicker()->currentText(), QStringLiteral("Never"));
    EXPECT_FALSE(page.clearOnSleepToggle()->isChecked());
    EXPECT_FALSE(page.clearOnLockToggle()->isChecked());
    // Of the default list only the password managers installed here (KeePassXC) have a row.
    EXPECT_EQ(bench.rows(), (QStringList{"KeePassXC"}));
    EXPECT_TRUE(page.toastToggle()->isChecked());
    EXPECT_EQ(page.durationPicker()->currentText(), QStringLiteral("2.5 seconds"));
    EXPECT_FALSE(page.directPasteToggle()->isChecked());
    EXPECT_TRUE(page.visibleTexts().contains(QStringLiteral("Clear the clipboard when the computer sleeps")));

    // User change → exactly its key; store change → the control, no write back.
    bench.expectEachWritesItsKey({
        {page.enabledToggle(), 0, "ClipboardEnabled"},
        {page.pausedToggle(), 0, "ClipboardPaused"},
        {page.limitPicker(), 4, "ClipboardLimit"},
        {page.autoClearPicker(), 3, "ClipboardAutoClear"},
        {page.clearOnSleepToggle(), 0, "ClipboardClearOnSleep"},
        {page.clearOnLockToggle(), 0, "ClipboardClearOnLock"},
        {page.durationPicker(), 3, "ClipboardHUDDuration"},
        {page.toastToggle(), 0, "ClipboardHUD"},
        {page.directPasteToggle(), 0, "ClipboardDirectPaste"},
    });
    EXPECT_EQ(bench.settings.clipboardLimit.value(), 1000);
    EXPECT_EQ(bench.settings.clipboardAutoClear.value(), 300);
    EXPECT_EQ(bench.settings.clipboardHUDDuration.value(), 6);
    EXPECT_FALSE(bench.settings.clipboardEnabled.value());

    bench.settings.clipboardLimit.set(500);
    bench.settings.clipboardPaused.set(false);
    EXPECT_EQ(page.limitPicker()->currentText(), QStringLiteral("500"));
    EXPECT_FALSE(page.pausedToggle()->isChecked());
    EXPECT_EQ(bench.takeWrites(), (std::vector<std::string>{"ClipboardLimit", "ClipboardPaused"}));
    // Values no row stands for show no row and stay stored.
    bench.settings.clipboardLimit.set(300);
    bench.settings.clipboardAutoClear.set(45);
    bench.settings.clipboardHUDDuration.set(3);
    EXPECT_EQ(page.limitPicker()->currentIndex(), -1);
    EXPECT_EQ(page.autoClearPicker()->currentIndex(), -1);
    EXPECT_EQ(page.durationPicker()->currentIndex(), -1);
    EXPECT_EQ(bench.settings.clipboardLimit.value(), 300);
}

TEST(ClipboardSettingsView, AlertsAndDirectPasteAskForAccessibilityAndHintUntilItIsThere) {
    ClipboardBench bench;
    ClipboardSettingsView& page = bench.open();
    EXPECT_FALSE(page.toastHint()->isHidden());  // on by default, no accessibility
    EXPECT_TRUE(page.pasteHint()->isHidden());
    EXPECT_TRUE(bench.privacy.calls.empty());  // showing the page asks nothing

    page.toastToggle()->click();  // off: stops at once, hides its rows
    EXPECT_EQ(bench.toastRefreshes, 1);
    EXPECT_TRUE(page.toastHint()->isHidden());
    EXPECT_TRUE(page.durationRow()->isHidden());
    EXPECT_TRUE(bench.privacy.calls.empty());

    for (int attempt = 1; attempt <= 2; ++attempt) {  // every switch-on asks again
        if (attempt == 2) page.toastToggle()->click();
        page.toastToggle()->click();
        EXPECT_EQ(bench.privacy.calls.size(), static_cast<std::size_t>(attempt));
        EXPECT_FALSE(page.toastHint()->isHidden());
        EXPECT_FALSE(page.durationRow()->isHidden());
    }
    EXPECT_EQ(bench.toastRefreshes, 4);

    page.directPasteToggle()->click();
    EXPECT_EQ(bench.privacy.calls.back(), "requestAccessibility");
    EXPECT_EQ(bench.privacy.calls.size(), 3u);
    EXPECT_FALSE(page.pasteHint()->isHidden());
    EXPECT_EQ(bench.toastRefreshes, 4);  // the paste switch tells only the store
    auto* open = page.pasteHint()->findChild<QPushButton*>();
    ASSERT_TRUE(open);
    open->click();
    EXPECT_EQ(bench.privacy.calls.back(), "openSettings:Privacy_Accessibility");

    // Granted in the desktop's settings: the hints go when the page comes on screen again.
    bench.privacy.accessibilityAccess = SessionAccess::granted;
    page.hide();
    page.show();
    EXPECT_TRUE(page.toastHint()->isHidden());
    EXPECT_TRUE(page.pasteHint()->isHidden());
    bench.privacy.calls.clear();
    page.directPasteToggle()->click();
    page.directPasteToggle()->click();  // on again while trusted: no prompt, no hint
    EXPECT_TRUE(bench.privacy.calls.empty());
    EXPECT_TRUE(page.pasteHint()->isHidden());
}

TEST(ClipboardSettingsView, ExcludedApplicationsAreNamedRemovedAndAddedByDesktopEntry) {
    ClipboardBench bench;
    bench.settings.clipboardExcludedApps.set({"com.example.Gone", "org.keepassxc.KeePassXC", "com.apple.Passwords"});
    ClipboardSettingsView& page = bench.open();
    // Ids that name no installed application have no row.
    EXPECT_EQ(bench.rows(), (QStringList{"KeePassXC"}));
    EXPECT_EQ(page.excludedList()->height(), 90);
    EXPECT_FALSE(page.removeAppButton()->isEnabled());

    page.excludedList()->setCurrentRow(0);
    EXPECT_EQ(page.selectedApp(), "org.keepassxc.KeePassXC");
    page.removeAppButton()->click();
    // What has no row stays stored.
    EXPECT_EQ(bench.settings.clipboardExcludedApps.value(),
              (std::vector<std::string>{"com.example.Gone", "com.apple.Passwords"}));
    EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{"ClipboardExcludedApps"});
    EXPECT_TRUE(bench.rows().isEmpty());
    EXPECT_EQ(page.selectedApp(), "org.keepassxc.KeePassXC");  // still selected, still enabled
    EXPECT_TRUE(page.removeAppButton()->isEnabled());
    page.removeAppButton()->click();
    EXPECT_TRUE(bench.takeWrites().empty());

    // The picker starts in the last applications folder that exists and offers desktop entries.
    bench.panel.answer = bench.entry("org.example.Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\n");
    bench.workspace.install({"org.example.Editor", {}, "Editor", "", "", ""});
    page.addAppButton()->click();
    EXPECT_EQ(bench.panel.lastFolder, bench.applications);
    EXPECT_EQ(bench.panel.lastExtensions, std::vector<std::string>{"desktop"});
    EXPECT_EQ(bench.settings.clipboardExcludedApps.value(),
              (std::vector<std::string>{"com.example.Gone", "com.apple.Passwords", "org.example.Editor"}));
    EXPECT_EQ(bench.takeWrites(), std::vector<std::string>{"ClipboardExcludedApps"});
    EXPECT_EQ(bench.rows(), (QStringList{"Editor"}));

    // Listed already, cancelled, or not an application entry: nothing changes.
    page.addAppButton()->click();
    bench.panel.answer.reset();
    page.addAppButton()->click();
    bench.panel.answer = bench.entry("notes.desktop", "just some text\n");
    page.addAppButton()->click();
    bench.panel.answer = bench.applications / "missing.desktop";
    page.addAppButton()->click();
    EXPECT_EQ(bench.panel.shown, 5);
    EXPECT_TRUE(bench.takeWrites().empty());
    EXPECT_EQ(bench.rows().size(), 1);
}

// The list box of excluded applications is framed on all four sides at every
// scale, fractional ones too: a frame drawn half outside the box loses its top
// and left edges at 1.5.
TEST(ClipboardSettingsView, TheExcludedListIsFramedOnEverySideAtEveryScale) {
    ClipboardBench bench;
    ClipboardSettingsView& page = bench.open();
    const QColor base = page.excludedList()->palette().color(QPalette::Base);
    const QRect box(page.excludedList()->mapTo(&page, QPoint()), page.excludedList()->size());
    // Whether a device pixel of the band along one edge, two pixels deep, is darker than the box.
    const auto framed = [&](const QImage& image, const char* side) {
        const double scale = image.devicePixelRatio();
        const int left = int(box.left() * scale), top = int(box.top() * scale);
        const int right = int((box.right() + 1) * scale) - 1, bottom = int((box.bottom() + 1) * scale) - 1;
        const std::string which = side;
        for (int along = 0; along < 2; ++along) {
            QPoint at;
            if (which == "top") at = {(left + right) / 2, top + along};
            if (which == "bottom") at = {(left + right) / 2, bottom - along};
            if (which == "left") at = {left + along, (top + bottom) / 2};
            if (which == "right") at = {right - along, (top + bottom) / 2};
            if (image.pixelColor(at).lightness() < base.lightness() - 30) return true;
        }
        return false;
    };
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        const QImage image = RenderSupport::render(page, page.palette().color(QPalette::Window), scale);
        for (const char* side : {"top", "left", "bottom", "right"})
            EXPECT_TRUE(framed(image, side)) << "no " << side << " edge at scale " << scale;
    }
}

TEST(ClipboardSettingsView, ClearingTheHistoryAsksFirst) {
    ClipboardBench bench;
    ClipboardSettingsView& page = bench.open();
    page.clearButton()->click();
    ASSERT_TRUE(page.confirmation());
    EXPECT_EQ(page.confirmation()->text(), QStringLiteral("Clear clipboard history?"));
    page.confirmation()->button(QMessageBox::Cancel)->click();
    bench.settle();
    EXPECT_FALSE(page.confirmation());
    EXPECT_EQ(bench.cleared, 0);
    // Return and Escape both cancel.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        page.clearButton()->click();
        ASSERT_TRUE(page.confirmation());
        QTest::keyClick(page.confirmation(), key);
        bench.settle();
        EXPECT_FALSE(page.confirmation()) << key;
    }
    EXPECT_EQ(bench.cleared, 0);

    page.clearButton()->click();
    auto* clear = page.confirmation()->findChild<QPushButton*>(QStringLiteral("confirmClear"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(page.confirmation()->buttonRole(clear), QMessageBox::DestructiveRole);
    clear->click();
    bench.settle();
    EXPECT_EQ(bench.cleared, 1);
    EXPECT_TRUE(bench.takeWrites().empty());

    // No clipboard history running: nothing to clear.
    EXPECT_FALSE(bench.open(false).clearButton()->isEnabled());
}

TEST(ClipboardSettingsView, GalleryFitsTheSettingsWindow) {
    ClipboardBench bench;
    bench.settings.clipboardExcludedApps.set({"org.keepassxc.KeePassXC", "com.example.PasswordSafe"});
    SettingsPages::registerPage(SettingsPage::clipboard, [&bench] {
        return new ClipboardSettingsView(
            ClipboardSettingsView::Backends{bench.settings,
                                            bench.permissions,
                                            bench.workspace,
                                            &bench.panel,
                                            {bench.folder / "missing", bench.applications}},
            ClipboardSettingsView::Actions{[] {}, [] {}});
    });
    const ViewFit::Findings findings =
        SettingsGallery::shoot(SettingsPage::clipboard, [&bench] { bench.queue.runDue(); });
    SettingsPages::registerPage(SettingsPage::clipboard, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}
