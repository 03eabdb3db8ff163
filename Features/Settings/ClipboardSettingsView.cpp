#include "Features/Settings/ClipboardSettingsView.h"

#include "Features/Settings/ApplicationPicker.h"
#include "Features/Settings/SettingsControls.h"
#include "IslandCore/Foundation/DesktopEntry.h"
#include "IslandCore/Settings/FeaturePagesSupport.h"
#include "Platform/Workspace.h"
#include "Services/Permissions/Permissions.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const std::vector<std::int64_t> kLimits{50, 100, 200, 500, 1000};
const std::vector<double> kAutoClear{0, 30, 60, 300, 900};
const std::vector<double> kDurations{1.5, 2.5, 4, 6};

}  // namespace

ClipboardSettingsView::ClipboardSettingsView(Backends backends, Actions actions, QWidget* parent)
    : SettingsForm(parent), b_(std::move(backends)), actions_(std::move(actions)) {
    SettingsStore& settings = b_.settings;
    SettingsBinder& bind = binder();

    QFrame* history = addSection();
    enabled_ = SettingsControls::toggle();
    addRow(history, text("Keep clipboard history"), enabled_);
    bind.toggle(enabled_, settings.clipboardEnabled);
    paused_ = SettingsControls::toggle();
    addRow(history, text("Pause recording"), paused_);
    bind.toggle(paused_, settings.clipboardPaused);
    QStringList limits;
    for (std::int64_t limit : kLimits) limits << QString::number(limit);
    limit_ = SettingsControls::picker(limits);
    addRow(history, text("History size"), limit_);
    bind.choice(limit_, settings.clipboardLimit, kLimits);
    clear_ = new QPushButton(text("Clear history (keeps pinned)\u2026"));
    clear_->setEnabled(static_cast<bool>(actions_.clearHistory));
    addLeading(history, clear_);
    connect(clear_, &QPushButton::clicked, this, [this] { confirmClear(); });

    QFrame* privacy = addSection(text("Privacy"));
    autoClear_ = SettingsControls::picker(
        {text("Never"), text("30 seconds"), text("1 minute"), text("5 minutes"), text("15 minutes")});
    addRow(privacy, text("Clear the clipboard after"), autoClear_);
    bind.choice(autoClear_, settings.clipboardAutoClear, kAutoClear);
    clearOnSleep_ = SettingsControls::toggle();
    addRow(privacy, linuxText("Clear the clipboard when the Mac sleeps"), clearOnSleep_);
    bind.toggle(clearOnSleep_, settings.clipboardClearOnSleep);
    clearOnLock_ = SettingsControls::toggle();
    addRow(privacy, text("Clear the clipboard when the screen locks"), clearOnLock_);
    bind.toggle(clearOnLock_, settings.clipboardClearOnLock);
    addCaption(privacy,
               text("Clearing empties the system clipboard; your history is kept. Passwords marked as concealed "
                    "are never recorded."));
    QWidget* excludedRow = addRow(privacy, text("Never record from"), excludedAppsBox());
    // The label stays level with the list's first row.
    QLayout* excludedLayout = excludedRow->layout();
    excludedLayout->setAlignment(excludedLayout->itemAt(0)->widget(), Qt::AlignTop);
    bind.observe(settings.clipboardExcludedApps, [this](const std::vector<std::string>& ids) { showExcluded(ids); });

    QFrame* alerts = addSection(text("Copy and paste alerts"));
    toast_ = SettingsControls::toggle();
    addRow(alerts, text("Show a short alert in the island when you copy, cut or paste"), toast_);
    bind.toggle(toast_, settings.clipboardHUD, [this](bool on) {
        if (on && !b_.permissions.accessibilityGranted.value())
            b_.permissions.request(OnboardingPermission::accessibility);
        if (actions_.refreshToast) actions_.refreshToast();
    });
    toastHint_ = addWide(
        alerts, hint(text("Without Accessibility, only copies are noticed. Cut and paste alerts need it."), true));
    duration_ =
        SettingsControls::picker({text("1.5 seconds"), text("2.5 seconds"), text("4 seconds"), text("6 seconds")});
    durationRow_ = addRow(alerts, text("Show for"), duration_);
    bind.choice(duration_, settings.clipboardHUDDuration, kDurations);
    addCaption(alerts,
               linuxText("Also notices copies made without \u2318C, such as terminals that copy what you select. "
                         "Telling cut and paste apart needs Accessibility (only \u2318C, \u2318X and \u2318V are "
                         "watched)."));

    QFrame* paste = addSection(text("Paste"));
    directPaste_ = SettingsControls::toggle();
    addRow(paste, text("Paste directly into the active app"), directPaste_);
    bind.toggle(directPaste_, settings.clipboardDirectPaste, [this](bool on) {
        if (on && !b_.permissions.accessibilityGranted.value())
            b_.permissions.request(OnboardingPermission::accessibility);
    });
    pasteHint_ = addWide(paste, hint(linuxText("Needs Accessibility permission. Without it, entries are copied and you "
                                               "press \u2318V."),
                                     false));
    finish();

    // Each publication hands over its new value before storing it: keep the three values the hints need.
    bind.observe(settings.clipboardHUD, [this](bool on) {
        toastOn_ = on;
        durationRow_->setVisible(on);
        updateHints();
    });
    bind.observe(settings.clipboardDirectPaste, [this](bool on) {
        pasteOn_ = on;
        updateHints();
    });
    bind.keep(b_.permissions.accessibilityGranted.sink([this](bool granted) {
        trusted_ = granted;
        updateHints();
    }));
}

ClipboardSettingsView::~ClipboardSettingsView() = default;

QWidget* ClipboardSettingsView::hint(const QString& message, bool stacked) {
    auto* box = new QWidget;
    QBoxLayout* layout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(box)) : new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    auto* label = new QLabel(message, box);
    label->setFont(captionFont(font()));
    label->setWordWrap(true);
    LabelSupport::setTextColor(label, DesignTokens::FormPalette::warning);
    layout->addWidget(label, stacked ? 0 : 1);
    auto* open = new QPushButton(text("Open Settings"), box);
    open->setVisible(b_.permissions.canOpenSettings());
    connect(open, &QPushButton::clicked, this, [this] { b_.permissions.openAccessibilitySettings(); });
    layout->addWidget(open, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return box;
}

QWidget* ClipboardSettingsView::excludedAppsBox() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    excluded_ = new QListWidget(box);
    // A frame of its own, inside the box: the style's frame line lies on the
    // box's edge, half outside it, and at a fractional scale its top and left
    // edges fall outside and are lost.
    excluded_->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid palette(mid); }"));
    excluded_->setSelectionMode(QAbstractItemView::SingleSelection);
    excluded_->setFixedSize(260, 90);
    column->addWidget(excluded_, 0, Qt::AlignRight);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    addApp_ = new QPushButton(text("Add App\u2026"), box);
    addApp_->setEnabled(b_.panel != nullptr);
    removeApp_ = new QPushButton(text("Remove"), box);
    removeApp_->setEnabled(false);
    buttons->addWidget(addApp_);
    buttons->addWidget(removeApp_);
    column->addLayout(buttons);

    connect(excluded_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (!item) return;
        selectedApp_ = item->data(Qt::UserRole).toString().toStdString();
        removeApp_->setEnabled(true);
    });
    connect(addApp_, &QPushButton::clicked, this, [this] { addApp(); });
    connect(removeApp_, &QPushButton::clicked, this, [this] {
        if (!selectedApp_) return;
        // The removed id stays selected: a second press finds nothing to remove.
        std::vector<std::string> ids = b_.settings.clipboardExcludedApps.value();
        std::vector<std::string> kept = FeaturePagesSupport::removingAll(ids, *selectedApp_);
        if (kept != ids) b_.settings.clipboardExcludedApps.set(std::move(kept));
    });
    return box;
}

void ClipboardSettingsView::showExcluded(const std::vector<std::string>& ids) {
    const QSignalBlocker quiet(excluded_);
    excluded_->clear();
    for (const std::string& id : ids) {
        // An id that names no application here (another system's identifier)
        // has no row; it stays in the setting all the same.
        const std::optional<DesktopEntry> entry = b_.workspace.application(id);
        if (!entry) continue;
        const std::string& name = !entry->name.empty() ? entry->name : id;
        auto* item = new QListWidgetItem(LabelSupport::text(name), excluded_);
        item->setData(Qt::UserRole, LabelSupport::text(id));
        if (selectedApp_ == id) excluded_->setCurrentItem(item);
    }
}

void ClipboardSettingsView::addApp() {
    const std::optional<std::string> id = ApplicationPicker(b_.panel, b_.applicationFolders).choose();
    if (!id) return;
    if (auto longer = FeaturePagesSupport::appendingNew(b_.settings.clipboardExcludedApps.value(), *id))
        b_.settings.clipboardExcludedApps.set(std::move(*longer));
}

void ClipboardSettingsView::confirmClear() {
    if (confirmation_ || !actions_.clearHistory) return;
    confirmation_ = SettingsControls::confirmation(this, text("Clear clipboard history?"), text("Clear"),
                                                   QStringLiteral("confirmClear"), [this] { actions_.clearHistory(); });
}

void ClipboardSettingsView::updateHints() {
    if (toastHint_) toastHint_->setVisible(toastOn_ && !trusted_);
    if (pasteHint_) pasteHint_->setVisible(pasteOn_ && !trusted_);
}

void ClipboardSettingsView::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    b_.permissions.refreshAccessibility();
}
