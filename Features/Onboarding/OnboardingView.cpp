#include "Features/Onboarding/OnboardingView.h"

#include "Features/Onboarding/IslandIllustration.h"
#include "Features/Onboarding/OnboardingStyle.h"
#include "Features/Onboarding/OnboardingWindowController.h"
#include "Features/Settings/PermissionsSettingsView.h"
#include "Features/Settings/SettingsForm.h"
#include "IslandCore/Onboarding/OnboardingInfo.h"
#include "IslandCore/Onboarding/OnboardingSupport.h"
#include "Services/Onboarding/OnboardingFlow.h"
#include "UI/Components/SymbolView.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using namespace OnboardingStyle;

// Between a symbol and the text beside it.
constexpr int symbolSpacing = 6;

// The texts in the same Linux wording as the settings pages.
QString localized(std::string_view english) { return SettingsForm::linuxText(english); }

QLabel* text(const QString& string, const QFont& font, QWidget* parent, std::optional<QColor> color = std::nullopt) {
    auto* label = new QLabel(string, parent);
    label->setFont(font);
    if (color) setTextColor(label, *color);
    return label;
}

// Centred lines, at most `maxWidth` points wide.
QLabel* paragraph(const QString& string, const QFont& font, int maxWidth, QWidget* parent,
                  std::optional<QColor> color = std::nullopt) {
    QLabel* label = text(string, font, parent, color);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFixedWidth(maxWidth);
    return label;
}

// A label: symbol then title, both in `color` (the symbol in `symbolColor`
// when given), the symbol in a box `symbolBox` points wide when given. A
// title wider than `wrapWidth` (when given) wraps at that width, the symbol
// beside its first line.
QWidget* symbolLabel(const std::string& symbol, const QString& title, const QFont& font, const QColor& color,
                     QWidget* parent, std::optional<QColor> symbolColor = std::nullopt, int symbolBox = 0,
                     int wrapWidth = 0) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(symbolSpacing);
    auto* icon = new SymbolView(symbol, font.pixelSize(), symbolColor.value_or(color), row);
    if (symbolBox > 0) icon->setFixedWidth(symbolBox);
    QLabel* label = text(title, font, row, color);
    const bool wraps = wrapWidth > 0 && label->sizeHint().width() > wrapWidth;
    if (wraps) {
        label->setWordWrap(true);
        label->setFixedWidth(wrapWidth);
    }
    layout->addWidget(icon, 0, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    layout->addWidget(label, 0, wraps ? Qt::AlignTop : Qt::AlignVCenter);
    return row;
}

// A page: a centred column with 14 points between items, content at the top.
QVBoxLayout* column(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(OnboardingView::contentPadding, OnboardingView::contentPadding,
                               OnboardingView::contentPadding, 0);
    layout->setSpacing(14);
    layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return layout;
}

// A big symbol in a box 56 points high.
QWidget* heroSymbol(const std::string& symbol, const QColor& color, QWidget* parent) {
    auto* icon = new SymbolView(symbol, 44, color, parent);
    icon->setFixedHeight(56);
    return icon;
}

QPushButton* button(const QString& title, QWidget* parent, bool primary) {
    auto* b = new QPushButton(title, parent);
    if (primary) {
        b->setDefault(true);
        b->setFont(OnboardingStyle::font(bodySize));
        b->setMinimumHeight(30);
        b->setMinimumWidth(std::max(96, b->sizeHint().width() + 24));
    } else {
        b->setAutoDefault(false);
    }
    return b;
}

QString stateText(PermissionState state) {
    switch (state) {
    case PermissionState::granted: return localized("Allowed");
    case PermissionState::denied: return localized("Not allowed");
    case PermissionState::notAsked: return localized("Skipped");
    case PermissionState::asked: return localized("Asked");
    }
    return {};
}

}  // namespace

OnboardingView::OnboardingView(std::unique_ptr<OnboardingFlow> flow, Permissions& permissions, QWidget* parent)
    : QWidget(parent), flow_(std::move(flow)), permissions_(permissions) {
    setMinimumSize(minimumWidth, minimumHeight);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    QPointer<OnboardingView> self(this);
    changes_ = flow_->changed().sink([self](const std::monostate&) {
        if (self) self->rebuild();
    });
    rebuild(true);
}

OnboardingView::~OnboardingView() { changes_.cancel(); }

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    flow_->appear();
}

std::string OnboardingView::stateKey() const {
    const OnboardingPage& page = flow_->page();
    std::string key = std::to_string(int(page.kind)) + ":" + std::string(toString(page.permission)) + "|";
    for (const auto p : flow_->queue()) key += std::string(toString(p)) + ",";
    key += "|";
    for (const auto p : kAllOnboardingPermissions)
        key += std::string(toString(flow_->state(p))) + (flow_->wasRequested(p) ? "*" : "") + ",";
    key += flow_->mirrorNotifications() ? "|m" : "|-";
    return key;
}

void OnboardingView::rebuild(bool force) {
    const std::string key = stateKey();
    if (!force && key == shownKey_) return;
    shownKey_ = key;

    // The old widgets may be the ones whose click caused this: they go once
    // the event is over.
    for (QWidget* old : {page_, footer_}) {
        if (!old) continue;
        layout_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    defaultButton_ = nullptr;
    const OnboardingPage& page = flow_->page();
    switch (page.kind) {
    case OnboardingPage::Kind::welcome: page_ = makeWelcome(); break;
    case OnboardingPage::Kind::permission: page_ = makePermission(page.permission); break;
    case OnboardingPage::Kind::done: page_ = makeSummary(); break;
    }
    footer_ = makeFooter();
    layout_->addWidget(page_, 1);
    layout_->addWidget(footer_, 0);
    // Children added to a shown widget are shown only when asked.
    page_->show();
    footer_->show();
    layout_->activate();
    if (defaultButton_) defaultButton_->setFocus();
}

QWidget* OnboardingView::makeWelcome() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("welcomePage"));
    QVBoxLayout* layout = column(page);
    layout->addWidget(new IslandIllustration(page), 0, Qt::AlignHCenter);
    layout->addWidget(
        text(localized("Welcome to Korvid"), OnboardingStyle::font(largeTitleSize, QFont::DemiBold), page), 0,
        Qt::AlignHCenter);
    layout->addWidget(
        paragraph(localized("Your notch becomes an island: music, timers, the shelf, your calendar and more, "
                            "one hover away."),
                  OnboardingStyle::font(bodySize), 420, page, secondary(this)),
        0, Qt::AlignHCenter);

    auto* tips = new QWidget(page);
    tips->setObjectName(QStringLiteral("tips"));
    auto* tipsLayout = new QVBoxLayout(tips);
    tipsLayout->setContentsMargins(0, 6, 0, 0);
    tipsLayout->setSpacing(6);
    const std::pair<const char*, const char*> rows[] = {
        {"cursorarrow.motionlines", "Hover the notch to peek; click to open and keep it open."},
        {"hand.draw", "Swipe sideways on it to change section; swipe up or press Esc to close."},
        {"circle.grid.2x1", "The round buttons under the island switch sections; drag them to reorder."},
        {"display", "On displays without a notch it's a pill in the menu bar."},
    };
    // A tip too long for the first-run window wraps.
    constexpr int tipSymbolBox = 22;
    constexpr int tipWidth =
        OnboardingWindowController::windowWidth - 2 * contentPadding - tipSymbolBox - symbolSpacing;
    for (const auto& [symbol, tip] : rows)
        tipsLayout->addWidget(
            symbolLabel(symbol, localized(tip), OnboardingStyle::font(calloutSize),
                        palette().color(QPalette::WindowText), tips, accent(this), tipSymbolBox, tipWidth),
            0, Qt::AlignLeft);
    layout->addWidget(tips, 0, Qt::AlignHCenter);
    return page;
}

QWidget* OnboardingView::makePermission(OnboardingPermission permission) {
    const OnboardingInfo info = OnboardingInfo::of(permission);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("permissionPage"));
    QVBoxLayout* layout = column(page);

    if (const auto progress = flow_->progress()) {
        QString caption = localized("Permission %d of %d");
        caption.replace(caption.indexOf(QLatin1String("%d")), 2, QString::number(progress->first));
        caption.replace(caption.indexOf(QLatin1String("%d")), 2, QString::number(progress->second));
        QLabel* label = text(caption, OnboardingStyle::font(captionSize), page, secondary(this));
        label->setObjectName(QStringLiteral("permissionCaption"));
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    layout->addWidget(heroSymbol(std::string(info.symbol), accent(this), page), 0, Qt::AlignHCenter);
    layout->addWidget(text(localized(info.title), OnboardingStyle::font(titleSize, QFont::DemiBold), page), 0,
                      Qt::AlignHCenter);
    layout->addWidget(paragraph(localized(info.uses), OnboardingStyle::font(bodySize), 430, page), 0, Qt::AlignHCenter);
    layout->addWidget(
        paragraph(localized(info.privacy), OnboardingStyle::font(calloutSize), 430, page, secondary(this)), 0,
        Qt::AlignHCenter);

    if (permission == OnboardingPermission::accessibility) {
        auto* box = new QCheckBox(localized("Also show new notifications in the island"), page);
        box->setObjectName(QStringLiteral("mirrorNotifications"));
        box->setChecked(flow_->mirrorNotifications());
        connect(box, &QCheckBox::toggled, this, [this](bool on) { flow_->setMirrorNotifications(on); });
        layout->addWidget(box, 0, Qt::AlignHCenter);
    }

    // The status line.
    const PermissionState state = flow_->state(permission);
    const bool canOpen = permissions_.canOpenSettings();
    const auto openButton = [this, page](bool asLink) {
        auto* b = new QPushButton(localized("Open Settings"), page);
        b->setObjectName(QStringLiteral("openSettings"));
        b->setAutoDefault(false);
        if (asLink) {
            b->setFlat(true);
            b->setCursor(Qt::PointingHandCursor);
            b->setFont(OnboardingStyle::font(calloutSize));
            setTextColor(b, accent(this));
        }
        connect(b, &QPushButton::clicked, this, [this] { flow_->openSettings(); });
        return b;
    };
    QWidget* status = nullptr;
    if (!permissions_.canAsk(permission)) {
        // Nothing to allow (no camera): say so; the footer goes on.
        const auto reason = permissions_.refusalReason(permission);
        status =
            symbolLabel("xmark.circle",
                        reason ? QString::fromStdString(*reason) : localized("There is no camera on this computer."),
                        OnboardingStyle::font(bodySize), secondary(this), page);
    } else if (state == PermissionState::granted || state == PermissionState::asked) {
        status =
            symbolLabel("checkmark.circle.fill", localized(state == PermissionState::granted ? "Allowed" : "Asked"),
                        OnboardingStyle::font(bodySize), green(), page);
    } else if (state == PermissionState::denied) {
        status = new QWidget(page);
        auto* column = new QVBoxLayout(status);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(
            symbolLabel("xmark.circle", localized("Not allowed"), OnboardingStyle::font(bodySize), orange(), status));
        if (canOpen) row->addWidget(openButton(false));
        column->addLayout(row);
        column->setAlignment(row, Qt::AlignHCenter);
        // Where the desktop itself cannot grant it, say why.
        if (const auto reason = permissions_.refusalReason(permission)) {
            QLabel* why = paragraph(QString::fromStdString(*reason), OnboardingStyle::font(calloutSize), 430, status,
                                    secondary(this));
            why->setObjectName(QStringLiteral("refusalReason"));
            column->addWidget(why, 0, Qt::AlignHCenter);
        }
    } else if (flow_->wasRequested(permission)) {
        status = new QWidget(page);
        auto* column = new QVBoxLayout(status);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(
            symbolLabel("hourglass", localized("Waiting… turn Korvid on in System Settings, then come back"),
                        OnboardingStyle::font(calloutSize), secondary(this), status),
            0, Qt::AlignHCenter);
        if (canOpen) column->addWidget(openButton(true), 0, Qt::AlignHCenter);
    }
    if (status) {
        status->setObjectName(QStringLiteral("statusLine"));
        layout->addWidget(status, 0, Qt::AlignHCenter);
    }
    return page;
}

QWidget* OnboardingView::makeSummary() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("summaryPage"));
    QVBoxLayout* layout = column(page);
    layout->addWidget(heroSymbol("checkmark.seal.fill", green(), page), 0, Qt::AlignHCenter);
    layout->addWidget(text(localized("You're all set"), OnboardingStyle::font(titleSize, QFont::DemiBold), page), 0,
                      Qt::AlignHCenter);

    auto* list = new QWidget(page);
    list->setObjectName(QStringLiteral("summaryList"));
    list->setFixedWidth(360);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    for (const OnboardingPermission p : kAllOnboardingPermissions) {
        const OnboardingInfo info = OnboardingInfo::of(p);
        const PermissionState state = flow_->state(p);
        auto* row = new QWidget(list);
        row->setObjectName(QStringLiteral("summaryRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto* icon = new SymbolView(std::string(info.symbol), calloutSize, secondary(this), row);
        icon->setFixedWidth(22);
        rowLayout->addWidget(icon);
        rowLayout->addWidget(text(localized(info.title), OnboardingStyle::font(calloutSize), row));
        rowLayout->addStretch(1);
        // A permission with nothing to ask for says so, as its page did.
        const QString shown = permissions_.canAsk(p)              ? stateText(state)
                              : p == OnboardingPermission::camera ? localized("No camera")
                                                                  : localized("Not available");
        QLabel* stateLabel = text(shown, OnboardingStyle::font(calloutSize), row,
                                  OnboardingSupport::isDone(state) ? green() : secondary(this));
        stateLabel->setObjectName(QStringLiteral("summaryState"));
        rowLayout->addWidget(stateLabel);
        rows->addWidget(row);
    }
    layout->addWidget(list, 0, Qt::AlignHCenter);
    if (const QString closing = closingText(); !closing.isEmpty()) {
        QLabel* label = paragraph(closing, OnboardingStyle::font(calloutSize), 420, page, secondary(this));
        label->setObjectName(QStringLiteral("summaryClosing"));
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    return page;
}

QString OnboardingView::closingText() const {
    // Only what the Permissions page has a row for, and only what can still
    // be allowed there: a permission the session refuses (with its reason)
    // or a missing camera is not.
    QStringList later;
    bool missing = false;
    for (const OnboardingPermission p : kAllOnboardingPermissions) {
        if (OnboardingSupport::isDone(flow_->state(p)) || !permissions_.canAsk(p)) continue;
        missing = true;
        const auto& rows = PermissionsSettingsView::kRows;
        if (std::find(rows.begin(), rows.end(), p) == rows.end() || permissions_.refusalReason(p)) continue;
        later << localized(OnboardingInfo::of(p).title);
    }
    if (!missing) return {};
    const QString stayOff = localized("Features without their permission simply stay off.");
    if (later.isEmpty()) return stayOff;
    // "Calendars", "Calendars and Camera", "Accessibility, Calendars and Camera".
    QString names = later.takeLast();
    if (!later.isEmpty()) names = LabelSupport::localized("%@ and %@", {later.join(QStringLiteral(", ")), names});
    return LabelSupport::localized("%@ can be allowed later in Settings \u203a Permissions.", {names}) +
           QStringLiteral(" ") + stayOff;
}

QWidget* OnboardingView::makeFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(footerPadding, footerPadding, footerPadding, footerPadding);
    row->setAlignment(Qt::AlignVCenter);
    const OnboardingPage& page = flow_->page();

    const auto add = [&](const QString& title, bool primary, std::function<void()> action) {
        QPushButton* b = button(title, footer, primary);
        connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        row->addWidget(b);
        if (primary) defaultButton_ = b;
    };
    if (page.isPermission()) add(localized("Skip All"), false, [this] { flow_->skipAll(); });
    row->addStretch(1);
    switch (page.kind) {
    case OnboardingPage::Kind::welcome: add(localized("Continue"), true, [this] { flow_->advance(); }); break;
    case OnboardingPage::Kind::permission:
        add(localized("Skip"), false, [this] { flow_->advance(); });
        if (OnboardingSupport::isDone(flow_->state(page.permission)) || !permissions_.canAsk(page.permission))
            add(localized("Next"), true, [this] { flow_->advance(); });
        else
            add(localized("Allow\u2026"), true, [this] { flow_->ask(); });
        break;
    case OnboardingPage::Kind::done: add(localized("Start Using Korvid"), true, [this] { flow_->finish(); }); break;
    }
    return footer;
}
