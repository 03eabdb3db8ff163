// The words a Linux user reads in the views, place by place, in a session
// whose locale is plain C (as under Xvfb, in a container, or with LANG=C):
// plurals of relative times and of counted things, times without seconds and
// with their day, names of kinds of applications, the temperature note, the
// empty AI usage view, the first-run window over the Linux permissions, the
// system section's network rates and the mirror section without a camera.

// The services come before any Qt header (Qt's "slots" macro).
#include "Platform/Fake/FakeCameraCapture.h"
#include "Platform/Fake/FakeSoundPlayer.h"
#include "Platform/Fake/FakeSystemCounters.h"
#include "Platform/Linux/LinuxPrivacyAccess.h"
#include "Platform/NotificationCenter.h"
#include "Services/AIUsage/AIUsageService.h"
#include "Services/Camera/CameraService.h"
#include "Services/Onboarding/OnboardingFlow.h"
#include "Services/Permissions/Permissions.h"
#include "Services/System/SystemStatsService.h"
#include "Services/Timers/TimerService.h"
#include "Services/Utilities/BatteryService.h"
#include "tests/Services/Profiles/ProfilesTestBench.h"
#include "tests/Services/Shell/ScriptedChildren.h"
#include "tests/Support/TempFolder.h"

#include "Features/AIUsage/AIUsageSettingsView.h"
#include "Features/AIUsage/AIUsageView.h"
#include "Features/AIUsage/AIUsageViewSupport.h"
#include "Features/Camera/CameraPane.h"
#include "Features/Clipboard/ClipboardViews.h"
#include "IslandCore/Clipboard/ClipboardEntry.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Profiles/ConditionRow.h"
#include "Features/Profiles/RuleEditor.h"
#include "Features/System/SystemStatsView.h"
#include "Features/Timers/CircleButton.h"
#include "Features/Timers/TimerPanes.h"
#include "Features/Timers/TimerSectionViews.h"
#include "UI/Components/ContextMenu.h"
#include "UI/Components/MenuButton.h"
#include "tests/UI/MenuSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>

// The scripted children's emit(), not Qt's keyword.
#undef emit

namespace {

namespace fs = std::filesystem;
using C = ProfileCondition;

// 2026-01-01, a Thursday, 10:00 UTC.
constexpr double kThursdayMorning = 1767225600.0 + 10 * 3600;

QStringList labelTexts(const QWidget& root, const QString& name = {}) {
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        if (label->isVisibleTo(root.window())) texts << label->text();
    return texts;
}

class Words : public ProfilesTesting::ProfilesBench {
protected:
    Words() {
        // The session's locale as LANG=C gives it, in UTC.
        oldLocale_ = QLocale();
        QLocale::setDefault(QLocale::c());
        const char* tz = std::getenv("TZ");
        oldTZ_ = tz ? std::optional<std::string>(tz) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        std::ofstream(folder / "countwell") << "#!/bin/sh\n";
        fs::permissions(folder / "countwell", fs::perms::owner_all);
        start();
    }
    ~Words() override {
        onboarding.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (oldTZ_)
            ::setenv("TZ", oldTZ_->c_str(), 1);
        else
            ::unsetenv("TZ");
        QLocale::setDefault(oldLocale_);
    }

    // A usage snapshot of `tokens` tokens and no tools, projects or limits.
    void showEmptyUsage(int64_t tokens = 0) {
        usage.setActive(true);
        const nlohmann::json line = {{"schema_version", 1},
                                     {"type", "snapshot"},
                                     {"generated_ms", 1767225600123},
                                     {"period", "today"},
                                     {"totals", {{"tokens", tokens}, {"cost_usd", 0.0}}},
                                     {"by_tool", nlohmann::json::array()},
                                     {"by_model", nlohmann::json::array()},
                                     {"by_project", nlohmann::json::array()},
                                     {"by_accuracy", nlohmann::json::array()},
                                     {"limits", nlohmann::json::array()},
                                     {"sources", nlohmann::json::array()},
                                     {"new_events", 0},
                                     {"pricing_as_of", "2026-01-15"}};
        children.emit(line.dump());
        queue.runDue();
    }

    // The first-run window over this desktop's own permissions (an X11
    // session without a camera), on its first page.
    OnboardingView& openFirstRun() {
        onboarding.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        permissions.reset();
        privacyOptions.environment = [](const std::string& name) -> std::optional<std::string> {
            if (name == "DISPLAY") return ":180";
            if (name == "XDG_SESSION_TYPE") return "x11";
            return std::nullopt;
        };
        privacyOptions.devices = devices.path();  // no camera
        privacy = std::make_unique<LinuxPrivacyAccess>(privacyOptions);
        permissions = std::make_unique<Permissions>(*privacy, defaults, queue);
        onboarding = std::make_unique<OnboardingView>(
            std::make_unique<OnboardingFlow>(*permissions, defaults, queue, notifications, [] {}), *permissions);
        onboarding->resize(560, 460);
        onboarding->show();
        return *onboarding;
    }

    // The first-run window with "Allow…" pressed on every page that offers
    // it; the summary's labels.
    QWidget* firstRunSummary() {
        openFirstRun();
        const auto press = [&](const QString& title) {
            for (QPushButton* button : onboarding->footer()->findChildren<QPushButton*>())
                if (button->text() == title) {
                    button->click();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    queue.runDue();
                    return true;
                }
            return false;
        };
        press(QStringLiteral("Continue"));
        for (int pages = 0; onboarding->flow().page().isPermission() && pages < 10; ++pages) {
            if (press(QStringLiteral("Allow\u2026"))) {
                queue.advance(1);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            if (onboarding->flow().page().isPermission() && !press(QStringLiteral("Skip")))
                press(QStringLiteral("Next"));
        }
        return onboarding->page();
    }

    ScriptedChildren children{queue};
    FakeSoundPlayer sounds;
    AIUsageService usage{AIUsageService::Backends{queue, *settings, activities, sounds, workspace, children.factory()},
                         AIUsageService::Configuration{folder / "countwell", {}, folder}};
    FakeSystemCounters counters;
    TempFolder devices{"korvid-words-devices"};
    LinuxPrivacyAccess::Options privacyOptions;
    std::unique_ptr<LinuxPrivacyAccess> privacy;
    std::unique_ptr<Permissions> permissions;
    NotificationCenter notifications;
    std::unique_ptr<OnboardingView> onboarding;
    std::optional<std::string> oldTZ_;
    QLocale oldLocale_;  // the default before the test made it C
};

TEST_F(Words, EachPlaceSpeaksPlainLinuxEnglish) {
    const Date now = Date::fromSecondsSince1970(kThursdayMorning);
    const auto milliseconds = [](Date moment) { return static_cast<int64_t>(moment.secondsSince1970 * 1000); };
    // A limit's line under its bar, as the AI usage view writes it.
    const auto detail = [&](const UsageSnapshot::Limit& limit) {
        return QString::fromStdString(
            AIUsageSupport::detail(limit, AIUsageViewSupport::dateFormat([&] { return now; })));
    };
    const auto fillingAt = [&](Date full) {
        UsageSnapshot::Limit limit;
        limit.state = "fresh";
        limit.forecast = UsageSnapshot::Forecast{"fills", 2.0, milliseconds(full), {}};
        return detail(limit);
    };
    // The texts of an AI usage view over no tools or projects (those of one name), sorted.
    const auto emptyUsage = [&](bool compact, QSize size, const QString& name, int64_t tokens = 0) {
        showEmptyUsage(tokens);
        AIUsageView view(usage, *settings, compact, queue);
        view.resize(size);
        view.show();
        QStringList texts = labelTexts(view, name);
        texts.sort();
        return texts.join(QStringLiteral(" | "));
    };
    const struct {
        const char* place;
        std::function<QString()> shown;
        QString expected;
    } rows[] = {
        {"clipboard row, copied a minute ago",
         [&] {
             ClipboardEntry entry;
             entry.kind = ClipboardEntry::Kind::text;
             entry.text = "hello";
             entry.copiedAt = now.adding(-60);
             return ClipboardRow::subtitle(entry, now, workspace);
         },
         "1 minute ago"},
        {"AI usage limit, reset in an hour",
         [&] {
             UsageSnapshot::Limit limit;
             limit.state = "fresh";
             limit.resetsAtMs = milliseconds(now.adding(3600 + 30));
             return detail(limit);
         },
         "resets in 1 hour"},
        {"AI usage forecast, full on Sunday evening",
         [&] { return fillingAt(Date::fromSecondsSince1970(1767225600.0 + 3 * 86400 + 21 * 3600 + 51 * 60 + 32)); },
         "fills around Sun 21:51"},
        {"AI usage forecast, full tonight", [&] { return fillingAt(now.adding(11 * 3600 + 51 * 60 + 32)); },
         "fills around 21:51"},
        {"AI usage settings, what is read and kept",
         [&] {
             AIUsageSettingsView page(
                 *settings, usage, [] {}, queue);
             for (const QString& text : labelTexts(page))
                 if (text.contains(QStringLiteral("usage.db"))) return text;
             return QString();
         },
         "Reads the usage logs Claude Code, Codex, Antigravity and OpenCode already write, into Korvid's own archive "
         "(usage.db). Prompts and responses are never stored, only counts. Korvid makes no network requests for this "
         "and never installs or runs those tools."},
        {"AI usage, nothing used yet: the token total",
         [&] {
             return emptyUsage(false, {640, 330}, "tokenTotal");
         },
         "0 tokens"},
        {"AI usage, nothing used yet: under the tools' heading",
         [&] {
             return emptyUsage(false, {640, 330}, "noUsage");
         },
         "No usage yet today"},
        {"AI usage, nothing used yet: the compact view",
         [&] {
             return emptyUsage(true, {520, 60}, {});
         },
         "0 tokens | No usage yet today"},
        {"AI usage, one token used: the token total",
         [&] {
             return emptyUsage(false, {640, 330}, "tokenTotal", 1);
         },
         "1 token"},
        {"profile rule, the kinds of application it can wait for",
         [&] {
             RuleEditor editor(service->rules().value()[2], *service, {}, workspace);
             ContextMenu* menu = editor.findChild<MenuButton*>(QStringLiteral("addCondition"))->openMenu();
             QStringList kinds;
             for (QAction* action : menu->actions())
                 if (action->menu())
                     for (QAction* kind : action->menu()->actions()) kinds << kind->text();
             menu->close();
             MenuSupport::afterMenu();
             return kinds.join(QStringLiteral(", "));
         },
         "IDEs, Meetings, Browsers, Media"},
        {"profile rule, its condition on a kind of application",
         [] { return ConditionRow::capitalizedSummary(C{C::CategoryFrontmost{AppCategory::ides}}); }, "IDE frontmost"},
        {"system section without a processor sensor",
         [&] {
             SystemStatsService stats(queue, counters);
             SystemStatsView view(stats, BatteryService::unavailable(), false);
             return view.noteLabel()->text();
         },
         "Temperature isn't shown: no coretemp or k10temp sensor."},
        {"first-run summary, system audio after Allow\u2026",
         [&] {
             const auto summary = firstRunSummary()->findChildren<QWidget*>(QStringLiteral("summaryRow"));
             return summary.size() == 5 ? labelTexts(*summary[2]).join(QStringLiteral(": ")) : QString();
         },
         "System Audio Recording: Allowed"},
        {"first-run summary, its last words",
         [&] {
             for (const QString& text : labelTexts(*firstRunSummary()))
                 if (text.contains(QStringLiteral("stay off"))) return text;
             return QString();
         },
         "Calendars can be allowed later in Settings \u203a Permissions. Features without their permission simply "
         "stay off."},
        {"system section on a quiet network: the rates, as Linux tools write nothing",
         [&] {
             counters.networkCounters = NetworkCounters{0, 0};
             SystemStatsService stats(queue, counters);
             SystemStatsView view(stats, BatteryService::unavailable(), false);
             view.resize(520, 170);
             view.show();  // a first sample, then one every interval
             queue.advance(SystemStatsService::kInterval);
             QApplication::processEvents();
             return view.extrasLabel()->text();
         },
         "↓ 0 KB/s  ↑ 0 KB/s"},
        {"mirror section on a computer without a camera",
         [&] {
             privacyOptions.devices = devices.path();  // no /dev/video*
             LinuxPrivacyAccess access(privacyOptions);
             FakeCameraCapture capture;
             CameraService camera(queue, capture, access, {});
             CameraPane pane(camera, nullptr);
             pane.resize(360, 180);
             pane.show();
             QApplication::processEvents();
             QStringList shown = labelTexts(pane);
             if (pane.startButton()->isVisible()) shown << pane.startButton()->text();
             return shown.join(QStringLiteral(" | "));
         },
         "No camera available"},
        {"first run, how to change section",
         [&] {
             for (const QString& text : labelTexts(*openFirstRun().page()))
                 if (text.contains(QStringLiteral("change section"))) return text;
             return QString();
         },
         "Swipe sideways on it, or turn the mouse wheel with Shift held, to change section; swipe up or press Esc to "
         "close."},
        // Last: it runs the queue's clock on by a focus session.
        {"pomodoro, the first focus session done",
         [&] {
             TimerService timers(queue, defaults, *settings, activities, sounds);
             timers.setActive(true);
             timers.setMode(TimerMode::pomodoro);
             TimerFullView view(timers);
             auto* pane = qobject_cast<PomodoroPane*>(view.pane());
             if (!pane) return QString();
             pane->primaryButton()->click();
             queue.advance(timers.pomodoroPlan().work + 1);
             QApplication::processEvents();
             return pane->countText();
         },
         "1 focus session done"},
    };
    for (const auto& row : rows) EXPECT_EQ(row.shown().toStdString(), row.expected.toStdString()) << row.place;
}

}  // namespace
