#pragma once

// The Utilities page: keep-awake's display option, the watched downloads
// folder and the download wing, the weather (the utilities' own section),
// the internal battery's alerts (or a note that there is no battery), the
// notifications mirror, and the accessories' battery alerts. The two
// "Warn at" pickers edit the same threshold. Turning the mirror on asks for
// accessibility when it is missing and shows an orange hint until it is
// granted; every change of the mirror setting is handed to the mirror.

#include "Features/Settings/SettingsForm.h"
#include "Platform/Cancellable.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class BatteryService;
class DownloadsService;
class Permissions;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class SettingsStore;
class WeatherService;
class WeatherSettingsSection;

class UtilitiesSettingsView final : public SettingsForm {
    Q_OBJECT

public:
    struct Backends {
        SettingsStore& settings;
        DownloadsService& downloads;
        BatteryService& battery;
        WeatherService& weather;
        Permissions& permissions;
        // Starts or stops the notifications mirror after its setting changed.
        std::function<void()> refreshMirror;
    };

    explicit UtilitiesSettingsView(Backends backends, QWidget* parent = nullptr);
    ~UtilitiesSettingsView() override;

    QCheckBox* keepDisplayToggle() const { return keepDisplay_; }
    // The watched folder's path (elided in the middle) or "None".
    QLabel* folderText() const { return folder_; }
    QPushButton* chooseFolderButton() const { return choose_; }
    QPushButton* stopButton() const { return stop_; }
    QCheckBox* downloadsToggle() const { return downloads_; }
    WeatherSettingsSection* weather() const { return weather_; }
    QLabel* noBatteryText() const { return noBattery_; }
    QCheckBox* batteryAlertsToggle() const { return batteryAlerts_; }
    QComboBox* batteryThresholdPicker() const { return batteryThreshold_; }
    QCheckBox* chargingToggle() const { return charging_; }
    QCheckBox* mirrorToggle() const { return mirror_; }
    QWidget* mirrorHint() const { return mirrorHint_; }
    QCheckBox* accessoryConnectToggle() const { return accessoryConnect_; }
    QCheckBox* accessoryAlertsToggle() const { return accessoryAlerts_; }
    QComboBox* accessoryThresholdPicker() const { return accessoryThreshold_; }
    QWidget* accessoryThresholdRow() const { return accessoryThresholdRow_; }

private:
    void showFolder(const std::optional<std::filesystem::path>& folder);
    void updateMirrorHint();

    Backends b_;
    QCheckBox* keepDisplay_ = nullptr;
    QLabel* folder_ = nullptr;
    QPushButton* choose_ = nullptr;
    QPushButton* stop_ = nullptr;
    QCheckBox* downloads_ = nullptr;
    WeatherSettingsSection* weather_ = nullptr;
    QLabel* noBattery_ = nullptr;
    std::vector<QWidget*> batteryRows_;
    QCheckBox* batteryAlerts_ = nullptr;
    QComboBox* batteryThreshold_ = nullptr;
    QCheckBox* charging_ = nullptr;
    QCheckBox* mirror_ = nullptr;
    QWidget* mirrorHint_ = nullptr;
    QCheckBox* accessoryConnect_ = nullptr;
    QCheckBox* accessoryAlerts_ = nullptr;
    QComboBox* accessoryThreshold_ = nullptr;
    QWidget* accessoryThresholdRow_ = nullptr;
    bool mirrorOn_ = false;
    bool trusted_ = false;
    Cancellables subscriptions_;
};
