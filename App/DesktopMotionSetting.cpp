#include "App/DesktopMotionSetting.h"

#include "IslandCore/Settings/ReduceMotionSupport.h"
#include "Platform/Linux/ChildProcess.h"
#include "Platform/Linux/DesktopMotion.h"
#include "Platform/Log.h"

#include <utility>

namespace {

constexpr char kSchema[] = "org.gnome.desktop.interface";
constexpr char kKey[] = "enable-animations";
// "enable-animations: false" is the longest line worth reading.
constexpr int64_t kMaxLineBytes = 256;

}  // namespace

DesktopMotionSetting::DesktopMotionSetting(Sources sources) : sources_(std::move(sources)) {
    reduceMotion_ = sources_.read && sources_.read();
    if (!sources_.children || !sources_.gsettings) return;
    // One line: GNOME's setting as it is now.
    query_ = sources_.children(
        {*sources_.gsettings, {"get", kSchema, kKey}, {}, kMaxLineBytes},
        [this](const std::string& line) {
            if (const auto reduce = ReduceMotionSupport::fromGSettings(line); reduce && !changed_)
                reduceMotion_ = reduceMotion_ || *reduce;
        },
        [](int32_t) {});
    if (const std::error_code error = query_->start()) {
        Log::app().info("Cannot ask for the desktop's animation setting: %{public}s", error.message());
        query_.reset();
    }
    // Each line names the key and its new value, which is the desktop's latest word.
    monitor_ = sources_.children(
        {*sources_.gsettings, {"monitor", kSchema, kKey}, {}, kMaxLineBytes},
        [this](const std::string& line) {
            if (const auto reduce = ReduceMotionSupport::fromGSettingsMonitor(line)) {
                reduceMotion_ = *reduce;
                changed_ = true;
            }
        },
        [](int32_t) {});
    if (const std::error_code error = monitor_->start()) {
        Log::app().info("Not following the desktop's animation setting: %{public}s", error.message());
        monitor_.reset();
    }
}

DesktopMotionSetting::~DesktopMotionSetting() { stop(); }

void DesktopMotionSetting::stop() {
    if (query_) query_->stop();
    if (monitor_) monitor_->stop();
}

DesktopMotionSetting::Sources DesktopMotionSetting::desktop(LineStreamChild::Factory children) {
    return {[] { return DesktopMotion::reduceMotion(); }, std::move(children),
            [] {
                const auto program = ChildProcess::findProgram("gsettings");
                return program ? std::optional<std::string>(program->string()) : std::nullopt;
            }()};
}
