#include "Features/Settings/UtilitiesSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "Features/Utilities/WeatherSettingsSection.h"
#include "Services/Permissions/Permissions.h"
#include "Services/Utilities/BatteryService.h"
#include "Services/Utilities/DownloadsService.h"
#include "Settings/SettingsStore.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {

const std::vector<std::int64_t> kThresholds{10, 15, 20, 30};

QComboBox* thresholdPicker() {
    QStringList choices;
    for (std::int64_t percent : kThresholds) choices << QString::number(percent) + QLatin1Char('%');
    return SettingsControls::picker(choices);
}

// One line of text, its middle elided to the width it is given; the whole
// text is the tooltip.
class MiddleElidedLabel final : public QLabel {
public:
    MiddleElidedLabel() {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setMinimumWidth(60);
    }
    void setFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        elide();
    }
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(width(), minimumWidth()))); }
    QString full_;
};

}  // namespace

UtilitiesSettingsView::UtilitiesSettingsView(Backends backends, QWidget* parent)
    : SettingsForm(parent), b_(std::move(backends)) {
    SettingsStore& settings = b_.settings;
    SettingsBinder& bind = binder();

    QFrame* awake = addSection(text("Keep awake"));
    keepDisplay_ = SettingsControls::toggle();
    addRow(awake, text("Keep the display on too"), keepDisplay_);
    bind.toggle(keepDisplay_, settings.keepAwakeDisplay);
    addCaption(awake, text("Start and stop it from the Home section. Lid-closed mode is not available yet."));

    QFrame* downloads = addSection(text("Downloads"));
    auto* folderRow = new QWidget;
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    auto* path = new MiddleElidedLabel;
    path->setObjectName(QStringLiteral("downloadsFolder"));
    path->setPalette([&] {
        QPalette palette = path->palette();
        palette.setColor(QPalette::WindowText, secondaryColor(palette));
        return palette;
    }());
    folder_ = path;
    folderLayout->addWidget(folder_, 1);
    choose_ = new QPushButton(folderRow);
    stop_ = new QPushButton(text("Stop"), folderRow);
    folderLayout->addWidget(choose_);
    folderLayout->addWidget(stop_);
    folderRow->setMinimumWidth(330);
    addRow(downloads, text("Watched folder"), folderRow);
    connect(choose_, &QPushButton::clicked, this, [this] { b_.downloads.chooseFolder(); });
    connect(stop_, &QPushButton::clicked, this, [this] { b_.settings.downloadsFolder.set(std::nullopt); });
    downloads_ = SettingsControls::toggle();
    addRow(downloads, linuxText("Show download progress beside the notch"), downloads_);
    bind.toggle(downloads_, settings.downloadsActivity);
    addCaption(downloads, text("Works with browsers that download into a partial file first (Firefox, Chrome and most "
                               "Chromium browsers)."));

    QFrame* weather = addSection(text("Weather"));
    weather_ = new WeatherSettingsSection(b_.weather, this);
    weather_->setTitle(QString());
    weather_->setFlat(true);
    weather_->setStyleSheet(
        QStringLiteral("QGroupBox { border: none; margin: 0; padding: 0; background: transparent; }"));
    weather_->layout()->setContentsMargins(0, 0, 0, 0);
    addWide(weather, weather_);

    QFrame* battery = addSection(text("Battery"));
    noBattery_ = addCaption(battery, linuxText("This Mac has no battery."));
    batteryAlerts_ = SettingsControls::toggle();
    batteryRows_.push_back(addRow(battery, text("Low battery alerts"), batteryAlerts_));
    bind.toggle(batteryAlerts_, settings.batteryAlerts);
    batteryThreshold_ = thresholdPicker();
    batteryRows_.push_back(addRow(battery, text("Warn at"), batteryThreshold_));
    bind.choice(batteryThreshold_, settings.batteryLowThreshold, kThresholds);
    charging_ = SettingsControls::toggle();
    batteryRows_.push_back(addRow(battery, text("Show charging when plugged in"), charging_));
    bind.toggle(charging_, settings.batteryChargingActivity);
    QPointer<UtilitiesSettingsView> self(this);
    subscriptions_.push_back(b_.battery.reading.sink([self](const std::optional<BatteryReading>& reading) {
        if (!self) return;
        self->noBattery_->setVisible(!reading);
        for (QWidget* row : self->batteryRows_) row->setVisible(reading.has_value());
    }));

    QFrame* mirror = addSection(text("Notifications mirror"));
    mirror_ = SettingsControls::toggle();
    addRow(mirror, text("Show new notifications in the island"), mirror_);
    bind.toggle(mirror_, settings.notificationMirror, [this](bool on) {
        if (on && !b_.permissions.accessibilityGranted.value())
            b_.permissions.request(OnboardingPermission::accessibility);
        if (b_.refreshMirror) b_.refreshMirror();
    });
    mirrorHint_ = new QWidget;
    auto* hintRow = new QHBoxLayout(mirrorHint_);
    hintRow->setContentsMargins(0, 0, 0, 0);
    QLabel* needs = new QLabel(text("Needs Accessibility permission."), mirrorHint_);
    needs->setFont(captionFont(font()));
    LabelSupport::setTextColor(needs, DesignTokens::FormPalette::warning);
    hintRow->addWidget(needs);
    auto* open = new QPushButton(text("Open Settings"), mirrorHint_);
    open->setVisible(b_.permissions.canOpenSettings());
    connect(open, &QPushButton::clicked, this, [this] { b_.permissions.openAccessibilitySettings(); });
    hintRow->addWidget(open);
    hintRow->addStretch(1);
    addWide(mirror, mirrorHint_);
    addCaption(mirror,
               text("Reads notifications as they are sent to the desktop. Their text is kept in memory (last 20) "
                    "and never saved or sent. Clicking one starts the application that sent it."));
    bind.observe(settings.notificationMirror, [this](bool on) {
        mirrorOn_ = on;
        updateMirrorHint();
    });
    bind.keep(b_.permissions.accessibilityGranted.sink([this](bool granted) {
        trusted_ = granted;
        updateMirrorHint();
    }));

    QFrame* accessories = addSection(text("Bluetooth accessories"));
    accessoryConnect_ = SettingsControls::toggle();
    addRow(accessories, text("Show battery when an accessory connects"), accessoryConnect_);
    bind.toggle(accessoryConnect_, settings.accessoryConnectActivity);
    accessoryAlerts_ = SettingsControls::toggle();
    addRow(accessories, text("Low battery alerts for accessories"), accessoryAlerts_);
    bind.toggle(accessoryAlerts_, settings.accessoryLowAlerts);
    accessoryThreshold_ = thresholdPicker();
    accessoryThresholdRow_ = addRow(accessories, text("Warn at"), accessoryThreshold_);
    bind.choice(accessoryThreshold_, settings.batteryLowThreshold, kThresholds);
    bind.observe(settings.accessoryLowAlerts, [this](bool on) { accessoryThresholdRow_->setVisible(on); });
    addCaption(accessories,
               text("Headphones, keyboards, mice and controllers that report a battery level. Read from the "
                    "system's power service, so Korvid needs no Bluetooth permission."));
    finish();

    subscriptions_.push_back(b_.downloads.folder().sink([self](const std::optional<std::filesystem::path>& folder) {
        if (self) self->showFolder(folder);
    }));
}

UtilitiesSettingsView::~UtilitiesSettingsView() = default;

void UtilitiesSettingsView::showFolder(const std::optional<std::filesystem::path>& folder) {
    static_cast<MiddleElidedLabel*>(folder_)->setFullText(folder ? QString::fromStdString(folder->string())
                                                                 : text("None"));
    choose_->setText(folder ? text("Change\u2026") : text("Choose\u2026"));
    stop_->setVisible(folder.has_value());
}

void UtilitiesSettingsView::updateMirrorHint() { mirrorHint_->setVisible(mirrorOn_ && !trusted_); }
