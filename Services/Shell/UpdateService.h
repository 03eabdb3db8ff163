#pragma once

// Software updates. Korvid on Linux is installed and updated by the
// system's package manager: this wrapper keeps the interface of an updater
// (made without starting, started once at launch, asked for a check by the
// user) but never downloads, installs or runs anything. A check shows the
// message kPackageManagerNotice through the presenter App/ installed (logged
// when there is none). App/ makes the one the tray menu, start-up and the
// settings window use. Main thread only.

#include <functional>
#include <string>

class UpdateService {
public:
    static constexpr const char* kPackageManagerNotice =
        "Korvid is updated by your system's package manager. Use it to check for and install new versions.";

    // The updater: made on first use, not started.
    class Controller {
    public:
        // Starts the scheduled checks: there are none; logs where updates come from.
        void startUpdater();
        bool isStarted() const { return started_; }
        // A check the user asked for: shows the notice.
        void checkForUpdates();

    private:
        friend class UpdateService;
        explicit Controller(UpdateService& service) : service_(service) {}
        UpdateService& service_;
        bool started_ = false;
    };

    UpdateService() = default;
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    Controller& controller() { return controller_; }
    // What menus and buttons call.
    void checkForUpdates() { controller_.checkForUpdates(); }

    // Shows a message to the user (title, text).
    std::function<void(const std::string& title, const std::string& text)> presenter;

private:
    Controller controller_{*this};
};
