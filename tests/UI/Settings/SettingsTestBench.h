#pragma once

// A settings store over fake user defaults, a fake login item, fake screens,
// hot keys over a fake registrar and the application's sections, given to
// the pages as the application gives its own.

#include "Features/Settings/SettingsPages.h"
#include "Platform/Fake/FakeHotKeyRegistrar.h"
#include "Platform/Fake/FakeLoginItem.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/SharedInstance.h"
#include "Services/Island/FeatureRegistry.h"
#include "Services/Shell/HotKeyCenter.h"
#include "Settings/SettingsStore.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

struct SettingsTestBench {
    std::filesystem::path folder = [] {
        char pattern[] = "/tmp/korvid-settings-XXXXXX";
        return std::filesystem::path(::mkdtemp(pattern));
    }();
    FakeUserDefaults defaults;
    SettingsStore settings{defaults, folder};
    ScopedShared<SettingsStore> settingsShared{settings};
    FakeLoginItem loginItem;
    FakeHotKeyRegistrar registrar;
    HotKeyCenter hotKeys{registrar};
    FeatureRegistry registry{FeatureRegistry::makeModules()};
    FakeScreens screens{
        {FakeScreens::screen("eDP-1", 1, {0, 0, 1512, 982}), FakeScreens::screen("HDMI-1", 7, {1512, 0, 1920, 1080})}};

    SettingsTestBench() {
        SettingsPages::Context context;
        context.screens = &screens;
        context.loginItem = &loginItem;
        context.registry = &registry;
        context.hotKeys = &hotKeys;
        SettingsPages::setContext(std::move(context));
    }
    ~SettingsTestBench() {
        SettingsPages::setContext({});
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // The keys written since the last call, in order.
    std::vector<std::string> takeWrites() {
        std::vector<std::string> keys;
        for (const auto& write : defaults.writes()) keys.push_back(write.key);
        defaults.clearWrites();
        return keys;
    }
    static void settle() { QCoreApplication::processEvents(); }
};
