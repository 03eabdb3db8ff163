#include "Features/Settings/PermissionsSettingsView.h"

#include "IslandCore/Permissions/PermissionState.h"
#include "Services/Calendar/CalendarService.h"
#include "Services/Permissions/Permissions.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kGreen = DesignTokens::FormPalette::success;

}  // namespace

PermissionsSettingsView::PermissionsSettingsView(SettingsStore& settings, Permissions& permissions,
                                                 CalendarService& calendar, QWidget* parent)
    : SettingsForm(parent), settings_(settings), permissions_(permissions), calendarService_(calendar) {
    QFrame* optional = addSection();
    calendar_ =
        addPermission(optional, text("Calendars (optional)"),
                      text("Used by: the Calendar section, Home and the meeting-soon activity. Read-only. If denied: "
                           "those show an Allow button instead."));
    connect(calendar_.button, &QPushButton::clicked, this, [this] {
        if (calendarService_.access.value() == CalendarAccess::unknown)
            calendarService_.requestAccess();
        else
            calendarService_.openPrivacySettings();
    });
    camera_ =
        addPermission(optional, text("Camera (optional)"),
                      text("Used by: the Mirror section, only after you press Start Camera. Nothing is recorded."));
    connect(camera_.button, &QPushButton::clicked, this,
            [this] { permissions_.openPrivacySettings(OnboardingPermission::camera); });

    QFrame* trust = addSection();
    // The copy alerts use it too (to tell cut and paste from copy), so they are named here.
    accessibility_ = addPermission(
        trust, text("Accessibility (optional)"),
        linuxText("Used by: pasting a clipboard entry directly into the active app, the cut and paste alerts, and the "
                  "notifications mirror. If denied: entries are copied and you press \u2318V yourself; only copies are "
                  "alerted; notifications aren't mirrored."));
    connect(accessibility_.button, &QPushButton::clicked, this, [this] { permissions_.openAccessibilitySettings(); });
    unused_ = addWarning(trust, text("Accessibility is granted but no feature uses it. You can turn it off in the "
                                     "desktop's settings."));

    QFrame* rest = addSection();
    rest->setObjectName(QStringLiteral("permissionsNote"));
    rest->setStyleSheet(QStringLiteral("QFrame#permissionsNote { background: transparent; border: none; }"));
    addCaption(rest,
               text("Everything else works without permissions: hover and drag detection use mouse events only, "
                    "global shortcuts use the system hotkey service, and the clipboard is read without monitoring "
                    "the keyboard."));
    finish();

    // The owners announce a value before they store it: read them all once the event loop comes back.
    QPointer<PermissionsSettingsView> self(this);
    const auto later = [self](const auto&) {
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->redraw();
                },
                Qt::QueuedConnection);
    };
    subscriptions_.push_back(calendarService_.access.sink(later));
    subscriptions_.push_back(permissions_.accessibilityGranted.sink(later));
    subscriptions_.push_back(settings_.clipboardDirectPaste.sink(later));
    subscriptions_.push_back(settings_.notificationMirror.sink(later));
    subscriptions_.push_back(settings_.clipboardHUD.sink(later));
    redraw();
}

PermissionsSettingsView::~PermissionsSettingsView() = default;

PermissionsSettingsView::Row PermissionsSettingsView::addPermission(QFrame* section, const QString& title,
                                                                    const QString& detail) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    Row made;
    made.title = new QLabel(title, content);
    made.detail = new QLabel(detail, content);
    made.detail->setFont(captionFont(font()));
    made.detail->setWordWrap(true);
    QPalette secondary = made.detail->palette();
    secondary.setColor(QPalette::WindowText, secondaryColor(secondary));
    made.detail->setPalette(secondary);
    made.reason = new QLabel(content);
    made.reason->setFont(captionFont(font()));
    made.reason->setWordWrap(true);
    made.reason->setPalette(secondary);
    column->addWidget(made.title);
    column->addWidget(made.detail);
    column->addWidget(made.reason);
    row->addLayout(column, 1);
    // Fixed widths, so the three rows' texts wrap at the same place.
    made.status = new QLabel(content);
    made.status->setFixedWidth(84);
    made.status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(made.status, 0, Qt::AlignVCenter);
    made.button = new QPushButton(content);
    made.button->setFixedWidth(std::max(150, made.button->fontMetrics().horizontalAdvance(text("Open Settings")) + 24));
    row->addWidget(made.button, 0, Qt::AlignVCenter);
    addWide(section, content);
    return made;
}

void PermissionsSettingsView::showRow(const Row& row, bool granted, const QString& buttonTitle,
                                      OnboardingPermission permission) {
    row.status->setText(granted ? text("Granted") : text("Not granted"));
    QPalette palette = row.status->palette();
    palette.setColor(QPalette::WindowText, granted ? kGreen : secondaryColor(palette));
    row.status->setPalette(palette);
    row.button->setText(buttonTitle);
    const std::optional<std::string> reason = granted ? std::nullopt : permissions_.refusalReason(permission);
    row.reason->setText(reason ? QString::fromStdString(*reason) : QString());
    row.reason->setVisible(reason.has_value());
}

void PermissionsSettingsView::redraw() {
    const bool canOpen = permissions_.canOpenSettings();
    const CalendarAccess access = calendarService_.access.value();
    showRow(calendar_, access == CalendarAccess::granted,
            access == CalendarAccess::unknown ? text("Allow\u2026") : text("Open Settings"),
            OnboardingPermission::calendars);
    calendar_.button->setVisible(access == CalendarAccess::unknown || canOpen);

    const PermissionStates states = permissions_.states();
    showRow(camera_, states.at(OnboardingPermission::camera) == PermissionState::granted, text("Open Settings"),
            OnboardingPermission::camera);
    camera_.button->setVisible(canOpen);

    const bool trusted = permissions_.accessibilityGranted.value();
    showRow(accessibility_, trusted, text("Open Settings"), OnboardingPermission::accessibility);
    accessibility_.button->setVisible(canOpen);
    unused_->setVisible(trusted && !settings_.clipboardDirectPaste.value() && !settings_.notificationMirror.value() &&
                        !settings_.clipboardHUD.value());
}

void PermissionsSettingsView::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    permissions_.refreshAccessibility();
    redraw();
}
