#include "App/Features/UtilitiesFeature.h"

#include "IslandCore/Utilities/KeepAwakeSupport.h"
#include "IslandCore/Utilities/WeatherSupport.h"
#include "Platform/DesktopActivity.h"
#include "Platform/HomeFolder.h"
#include "Platform/Linux/FileManagerReveal.h"
#include "Platform/Linux/SysfsPowerSources.h"
#include "Platform/Linux/UPowerClient.h"
#include "Platform/Linux/UPowerPowerDevices.h"
#include "Platform/Linux/UPowerPowerSources.h"
#include "Platform/SessionEvents.h"
#include "Platform/SoundPlayer.h"
#include "Services/Shell/AppResources.h"
#include "Services/Utilities/RunningApplications.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QScreen>

#include <clocale>

namespace {

// The user's download folder as xdg-user-dir names it; none when it cannot say.
QString downloadFolder() {
    QProcess process;
    process.start(QStringLiteral("xdg-user-dir"), {QStringLiteral("DOWNLOAD")});
    if (!process.waitForFinished(2000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool externalDisplayAttached() {
    for (QScreen* screen : QGuiApplication::screens())
        if (!KeepAwakeSupport::isBuiltInConnector(screen->name().toStdString())) return true;
    return false;
}

}  // namespace

UtilitiesFeature::UtilitiesFeature(Backends backends) : inhibitor_(backends.queue) {
    MainQueue& queue = backends.queue;
    SettingsStore& settings = backends.settings;
    LiveActivityCenter& activities = backends.activities;
    const Desktop desktop = backends.desktop;
    if (UPowerClient::isRunning()) {
        powerSources_ = std::make_unique<UPowerPowerSources>(queue);
    } else {
        powerSources_ = std::make_unique<SysfsPowerSources>("/sys", queue);
    }
    powerDevices_ = std::make_unique<UPowerPowerDevices>(queue);
    folderWatcher_ = std::make_unique<InotifyFolderWatcher>(queue);
    http_ = std::make_unique<ModuleHttpClient>(queue);

    battery_ = std::make_unique<BatteryService>(settings, activities, backends.sounds, *powerSources_);
    accessories_ = std::make_unique<AccessoryService>(queue, settings, activities, *powerDevices_, backends.session);

    // Screens come and go with their outputs; applications are read from
    // their windows again whenever a window opens or closes.
    auto* app = qGuiApp;
    Subject<std::monostate> screens = screensChanged_;
    QObject::connect(app, &QGuiApplication::screenAdded, app, [screens] { screens.send({}); });
    QObject::connect(app, &QGuiApplication::screenRemoved, app, [screens] { screens.send({}); });
    KeepAwakeService::Environment environment;
    environment.externalDisplay = externalDisplayAttached;
    environment.screensChanged = screensChanged_.publisher();
    environment.runningApplications = [desktop] {
        return RunningApplications::ids(desktop.windows, desktop.workspace);
    };
    environment.applicationsChanged = desktop.activity.windowsChanged();
    keepAwake_ = std::make_unique<KeepAwakeService>(queue, settings, activities, inhibitor_, *battery_, environment);

    DownloadsService::Environment downloads;
    downloads.chooseFolder = []() -> std::optional<std::filesystem::path> {
        const QString folder = QFileDialog::getExistingDirectory(
            nullptr, QString::fromStdString(AppResources::localized("Choose the folder your browser downloads into")),
            QString::fromStdString(HomeFolder::startFolder(downloadFolder().toStdString()).string()));
        if (folder.isEmpty()) return std::nullopt;
        return std::filesystem::path(folder.toStdString());
    };
    downloads.reveal = [](const std::filesystem::path& file) { FileManagerReveal::showItem(file); };
    downloads.shelf = &backends.shelf;
    downloads_ = std::make_unique<DownloadsService>(queue, settings, activities, *folderWatcher_, downloads);

    const char* measurement = std::setlocale(LC_MEASUREMENT, nullptr);
    weather_ = std::make_unique<WeatherService>(
        queue, settings, *http_,
        WeatherService::optionsFromEnvironment(WeatherSupport::usesFahrenheit(measurement ? measurement : "")));
}

void UtilitiesFeature::start() {
    battery_->start();
    accessories_->start();
    keepAwake_->start();
    downloads_->start();
    weather_->start();
}

UtilitiesFeature::~UtilitiesFeature() = default;
