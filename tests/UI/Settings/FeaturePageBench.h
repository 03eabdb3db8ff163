#pragma once

// The settings bench with what the feature pages read besides the store: the
// permissions over fake privacy access on a virtual main queue.

#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Permissions/Permissions.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

#include <string>

struct FeaturePageBench : SettingsTestBench {
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakePrivacyAccess privacy;
    Permissions permissions{privacy, defaults, queue};
    ScopedShared<Permissions> permissionsShared{permissions};

    // Shows `page` at the detail pane's size and saves its picture as <name>.png.
    static void picture(QWidget& page, const std::string& name, int height = 500) {
        page.resize(610, height);
        page.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        settle();
        RenderSupport::save(page.grab().toImage(), name);
    }
};
