#include "Features/Settings/GeneralSettingsView.h"

#include "Features/Settings/SettingsControls.h"
#include "Platform/LoginItem.h"
#include "Platform/Screens.h"
#include "Services/Shell/UpdateService.h"
#include "Settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

const SettingsFormSupport::SliderScale kSizeScale{0.85, 1.4, 0.05};

}  // namespace

GeneralSettingsView::GeneralSettingsView(SettingsStore& settings, LoginItem& loginItem, const Screens* screens,
                                         std::function<void()> showWelcome, std::function<void()> checkForUpdates,
                                         QWidget* parent)
    : SettingsForm(parent), login_(loginItem) {
    SettingsBinder& bind = binder();
    QFrame* main = addSection();

    launch_ = SettingsControls::toggle();
    addRow(main, text("Launch at login"), launch_);
    loginError_ = addError(main);
    showLoginState();
    connect(launch_, &QCheckBox::toggled, this, [this](bool on) {
        login_.set(on);
        showLoginState();
    });

    displayMode_ = SettingsControls::picker(
        {text("Primary display (automatic)"), text("Display with the pointer"), text("A specific display")});
    addRow(main, text("Show island on"), displayMode_);
    bind.choice(displayMode_, settings.displayMode,
                {DisplayMode::automatic, DisplayMode::followCursor, DisplayMode::specific});

    std::vector<std::optional<std::uint32_t>> ids;
    QStringList names;
    if (screens)
        for (const ScreenInfo& screen : screens->screens()) {
            if (!screen.displayID) continue;
            ids.push_back(screen.displayID);
            names << QString::fromStdString(screen.name);
        }
    display_ = SettingsControls::picker(names);
    displayRow_ = addRow(main, text("Display"), display_);
    bind.choice(display_, settings.specificDisplayID, ids);
    bind.observe(settings.displayMode,
                 [this](DisplayMode mode) { displayRow_->setVisible(mode == DisplayMode::specific); });

    welcome_ =
        new QPushButton(text("Show Welcome & Permissions\u2026").replace(QLatin1Char('&'), QStringLiteral("&&")));
    addLeading(main, welcome_);
    connect(welcome_, &QPushButton::clicked, this, [showWelcome = std::move(showWelcome)] {
        if (showWelcome) showWelcome();
    });

    QFrame* shape = addSection();
    pill_ = SettingsControls::picker({text("Floating pill"), text("Bar at the top edge")});
    addRow(shape, text("Closed island shape"), pill_);
    bind.choice(pill_, settings.pillOnPlainScreens, {true, false});
    addCaption(shape,
               text("The pill floats just below the top edge of the screen; the bar hangs from the edge itself. Hover "
                    "or click either to open the island."));

    size_ = new SettingsSegments({text("Small"), text("Medium"), text("Large"), text("Custom")});
    addRow(shape, text("Island size"), size_);
    bind.segments(
        size_, settings.islandSize,
        {IslandSizePreset::small, IslandSizePreset::medium, IslandSizePreset::large, IslandSizePreset::custom});
    width_ = SettingsControls::slider();
    widthText_ = SettingsControls::valueText(44);
    widthRow_ = addRow(shape, text("Width"), SettingsControls::sliderWithText(width_, widthText_));
    bind.slider(width_, settings.islandCustomWidth, kSizeScale, widthText_, &SettingsFormSupport::percentText);
    height_ = SettingsControls::slider();
    heightText_ = SettingsControls::valueText(44);
    heightRow_ = addRow(shape, text("Height"), SettingsControls::sliderWithText(height_, heightText_));
    bind.slider(height_, settings.islandCustomHeight, kSizeScale, heightText_, &SettingsFormSupport::percentText);
    bind.observe(settings.islandSize, [this](IslandSizePreset size) {
        widthRow_->setVisible(size == IslandSizePreset::custom);
        heightRow_->setVisible(size == IslandSizePreset::custom);
    });
    addCaption(shape,
               text("Calendar, Clipboard, Notes, Watch and AI Usage open larger; other sections use a fixed, smaller "
                    "size. The closed island keeps its own size."));

    QFrame* behaviour = addSection();
    fullscreen_ = SettingsControls::toggle();
    addRow(behaviour, text("Hide when an app is fullscreen"), fullscreen_);
    bind.toggle(fullscreen_, settings.hideInFullscreen);
    menuBarIcon_ = SettingsControls::toggle();
    addRow(behaviour, linuxText("Show menu bar icon"), menuBarIcon_);
    bind.toggle(menuBarIcon_, settings.showMenuBarIcon);

    // Updates come from the system's package manager: there is no schedule to switch.
    QFrame* updates = addSection(text("Updates"));
    auto* automatic = SettingsControls::toggle();
    automatic->setEnabled(false);
    addRow(updates, text("Check for updates automatically"), automatic);
    checkUpdates_ = new QPushButton(text("Check for Updates\u2026"));
    addLeading(updates, checkUpdates_);
    connect(checkUpdates_, &QPushButton::clicked, this, [checkForUpdates = std::move(checkForUpdates)] {
        if (checkForUpdates) checkForUpdates();
    });
    addCaption(updates, text(UpdateService::kPackageManagerNotice));
    finish();
}

void GeneralSettingsView::showLoginState() {
    {
        const QSignalBlocker quiet(launch_);
        launch_->setChecked(login_.enabled());
    }
    loginError_->setText(login_.error() ? QString::fromStdString(*login_.error()) : QString());
    loginError_->setVisible(login_.error().has_value());
}
