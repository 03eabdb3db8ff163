#pragma once

// The settings bench with what the feature pages read besides the store: the
// permissions over fake privacy access on a virtual main queue.

#include "Platform/Fake/FakePrivacyAccess.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Permissions/Permissions.h"
#include "tests/UI/RenderSupport.h"
#include "tests/UI/Settings/SettingsTestBench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

struct FeaturePageBench : SettingsTestBench {
    VirtualMainQueue queue;
    ScopedShared<MainQueue> queueShared{queue};
    FakePrivacyAccess privacy;
    Permissions permissions{privacy, defaults, queue};

    // A control bound to the store: a switch (clicked) or a picker (row `index` chosen).
    struct BoundControl {
        QWidget* control;
        int index;
        const char* key;
    };
    // Changes each control as the user would; each must write exactly its own key.
    void expectEachWritesItsKey(std::initializer_list<BoundControl> controls) {
        for (const BoundControl& c : controls) {
            if (auto* box = qobject_cast<QCheckBox*>(c.control))
                box->click();
            else
                Q_EMIT static_cast<QComboBox*>(c.control)->activated(c.index);
            EXPECT_EQ(takeWrites(), std::vector<std::string>{c.key});
        }
    }

    // Shows `page` at the detail pane's size and saves its picture as <name>.png.
    static void picture(QWidget& page, const std::string& name, int height = 500) {
        page.resize(610, height);
        page.show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        settle();
        RenderSupport::save(page.grab().toImage(), name);
    }
};
