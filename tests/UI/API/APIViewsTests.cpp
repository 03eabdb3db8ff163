#include "tests/Services/API/APITestBench.h"

#include "Features/API/APIConsentWindow.h"
#include "Features/API/APISettingsView.h"
#include "Features/API/QtConsentPresenter.h"
#include "Features/Settings/SettingsPages.h"
#include "Platform/Fake/FakePasteboard.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Settings/SettingsStore.h"
#include "tests/UI/Gallery/SettingsGallery.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace APITesting;

// With KORVID_PNG_DIR set, the views are also saved there for people to look at.
void savePicture(QWidget& widget, const char* name) {
    const char* folder = std::getenv("KORVID_PNG_DIR");
    if (!folder) return;
    widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

QStringList labelTexts(const QWidget& widget) {
    QStringList out;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget)) out << label->text();
    return out;
}

// `text` in single quotes for the shell.
std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void pressKey(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
}

APIConsentQuestion accessQuestion() {
    APIConsentQuestion question;
    question.title = "Allow access to the island?";
    question.name = "  Deploy bot ";
    question.program = "/opt/Deploy.app/Contents/MacOS/deploy";
    question.scopes = {APIScope::shelf, APIScope::shelf, APIScope::activities};
    question.reason = "Shows the state of the build beside the notch.";
    return question;
}

TEST(APIConsentWindow, AccessQuestionShowsTheCallerAndTheScopesAsAsked) {
    std::vector<bool> answers;
    APIConsentWindow window(accessQuestion(), [&](bool allowed) { answers.push_back(allowed); });
    window.adjustSize();
    savePicture(window, "consent-access");
    const QStringList texts = labelTexts(window);
    EXPECT_TRUE(texts.contains(QStringLiteral("\u201C  Deploy bot \u201D wants to use the island")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Asked by Deploy")));
    EXPECT_TRUE(texts.contains(QStringLiteral("/opt/Deploy.app/Contents/MacOS/deploy")));
    EXPECT_EQ(texts.count(QStringLiteral("Add files, text and links to your shelf")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("Show its own live activities in the island")));
    EXPECT_EQ(window.width(), 380);

    // Allow is inert until enabled; Return never allows; Escape denies.
    window.allowButton()->click();
    pressKey(window, Qt::Key_Return);
    EXPECT_TRUE(answers.empty());
    window.enableAllow();
    pressKey(window, Qt::Key_Return);
    EXPECT_TRUE(answers.empty());
    pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(answers, std::vector<bool>{false});
    window.allowButton()->click();  // answered once only
    EXPECT_EQ(answers.size(), 1u);
}

TEST(APIConsentWindow, UnknownProgramAndOpenQuestion) {
    APIConsentQuestion unknown = accessQuestion();
    unknown.program.reset();
    unknown.reason.reset();
    APIConsentWindow access(unknown, [](bool) {});
    access.adjustSize();
    savePicture(access, "consent-unknown-program");
    EXPECT_TRUE(labelTexts(access).contains(
        QStringLiteral("Korvid couldn't tell which program is asking. Only allow this if you just started it.")));

    APIConsentQuestion open;
    open.kind = APIConsentQuestion::Kind::openApp;
    open.title = "Open another app?";
    open.appName = "Deploy";
    open.target = "Music Player";
    open.url = "music://track/1";
    std::vector<bool> answers;
    APIConsentWindow window(open, [&](bool allowed) { answers.push_back(allowed); });
    window.adjustSize();
    savePicture(window, "consent-open");
    EXPECT_TRUE(labelTexts(window).contains(QStringLiteral("\u201CDeploy\u201D wants to open Music Player")));
    window.enableAllow();
    window.allowButton()->click();
    EXPECT_EQ(answers, std::vector<bool>{true});
}

TEST(QtConsentPresenter, OneWindowThroughTheConsentSlot) {
    VirtualMainQueue queue;
    QtConsentPresenter presenter;
    APIConsent consent(queue, presenter);
    std::vector<bool> answers;
    consent.ask("Deploy", std::nullopt, {APIScope::island}, std::nullopt, [&](bool a) { answers.push_back(a); });
    ASSERT_TRUE(presenter.window());
    EXPECT_TRUE(presenter.window()->isVisible());
    EXPECT_FALSE(presenter.window()->allowButton()->isEnabled());
    queue.advance(0.8);
    EXPECT_TRUE(presenter.window()->allowButton()->isEnabled());
    presenter.window()->allowButton()->click();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(presenter.window());
}

struct SettingsBench : Bench {
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder.path()};
    FakePasteboard pasteboard;
    APISettingsView view{*server, settings, pasteboard, [this] { return queue.now().secondsSince1970; }};

    SettingsBench() {
        enabled = false;
        view.show();
        settle();
        view.resize(view.sizeHint());
    }
    void settle() { QCoreApplication::processEvents(); }
};

TEST(APISettingsView, SwitchAddressAndCommand) {
    SettingsBench bench;
    QStringList texts = bench.view.texts();
    EXPECT_FALSE(texts.contains(QStringLiteral("Address")));
    EXPECT_TRUE(texts.contains(QStringLiteral("No app has asked yet.")));
    savePicture(bench.view, "settings-off");

    // Switching on stores the setting, then starts the server from the setting.
    bench.enabled = true;
    bench.view.enabledSwitch()->click();
    bench.settle();
    EXPECT_TRUE(bench.settings.apiEnabled.value());
    EXPECT_EQ(bench.server->port().value(), 7419);
    EXPECT_TRUE(bench.view.texts().contains(QStringLiteral("http://127.0.0.1:7419/v1")));

    // The copied command, pasted into a shell, asks the API at the port api.json names
    // (a stand-in curl on the path prints what it was asked).
    bench.view.copyButton()->click();
    ASSERT_EQ(bench.pasteboard.writes.size(), 1u);
    ASSERT_TRUE(bench.pasteboard.writes[0].text);
    EXPECT_TRUE(bench.pasteboard.writes[0].urls.empty());
    EXPECT_TRUE(bench.view.texts().contains(QString::fromStdString(*bench.pasteboard.writes[0].text)));
    const std::filesystem::path bin = bench.folder.path() / "bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream curl(bin / "curl");
        curl << "#!/bin/sh\necho \"$@\"\n";
    }
    std::filesystem::permissions(bin / "curl", std::filesystem::perms::owner_all);
    const std::string script = "PATH='" + bin.string() + "':\"$PATH\"; " + *bench.pasteboard.writes[0].text;
    FILE* shell = ::popen(("/bin/sh -c " + shellQuoted(script)).c_str(), "r");
    ASSERT_TRUE(shell);
    char line[256] = {};
    const bool answered = std::fgets(line, sizeof line, shell) != nullptr;
    ::pclose(shell);
    ASSERT_TRUE(answered);
    EXPECT_STREQ(line, "-s http://127.0.0.1:7419/v1\n");

    bench.enabled = false;
    bench.view.enabledSwitch()->click();
    bench.settle();
    EXPECT_EQ(bench.server->port().value(), std::nullopt);

    // No free port: the problem shows where the address would be.
    for (uint16_t p = 7419; p <= 7429; ++p) bench.listener.takenPorts.insert(p);
    bench.enabled = true;
    bench.view.enabledSwitch()->click();
    bench.settle();
    EXPECT_TRUE(bench.view.texts().contains(QStringLiteral("No free port from 7419 to 7429")));
}

TEST(APISettingsView, AllowedAppsAndRemove) {
    SettingsBench bench;
    bench.enabled = true;
    bench.view.enabledSwitch()->click();
    bench.callers.answer = CallerInfo{1000u, std::string("/usr/bin/curl")};
    const std::string token = bench.allow(R"(["shelf","activities"])", "Deploy bot");
    bench.callers.answer = CallerInfo{};
    bench.allow(R"(["events"])", "Watcher");
    bench.call("GET", "/v1/me", "", token);
    bench.advance(300);
    bench.settle();
    bench.view.resize(bench.view.sizeHint());  // adjustSize() would cap it at two thirds of the screen
    savePicture(bench.view, "settings-clients");

    const QStringList texts = bench.view.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("activities, shelf")));
    EXPECT_TRUE(texts.contains(QStringLiteral("/usr/bin/curl")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Last used 5 minutes ago")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Not used yet")));
    ASSERT_EQ(bench.view.removeButtons().size(), 2u);

    bench.view.removeButtons()[0]->click();
    bench.settle();
    EXPECT_EQ(bench.server->clients().value().size(), 1u);
    EXPECT_EQ(bench.view.removeButtons().size(), 1u);
    EXPECT_EQ(bench.call("GET", "/v1/me", "", token).status, 401);
}

// Switched on with two allowed applications, in the settings window.
TEST(APISettingsView, GalleryFitsTheSettingsWindow) {
    SettingsBench bench;
    bench.enabled = true;
    bench.view.enabledSwitch()->click();
    bench.callers.answer = CallerInfo{1000u, std::string("/usr/bin/curl")};
    bench.allow(R"(["shelf","activities","island"])", "Deploy bot with a long name");
    bench.callers.answer = CallerInfo{};
    bench.allow(R"(["events"])", "Watcher");
    bench.settle();
    SettingsPages::registerPage(SettingsPage::api, [&bench] {
        return new APISettingsView(*bench.server, bench.settings, bench.pasteboard,
                                   [&bench] { return bench.queue.now().secondsSince1970; });
    });
    const ViewFit::Findings findings = SettingsGallery::shoot(SettingsPage::api, [&bench] { bench.settle(); });
    SettingsPages::registerPage(SettingsPage::api, nullptr);
    EXPECT_TRUE(findings.empty()) << findings.text().toStdString();
}

}  // namespace
