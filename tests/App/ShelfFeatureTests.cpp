// The shelf as the application wires it: its section module over the shelf
// and the floating shelf, its views, and the mime-data conversion the drop
// areas and tile drags use while it lives.

#include "App/Features/ShelfFeature.h"
#include "Platform/Fake/FakeDragPasteboard.h"
#include "Platform/Fake/FakeEventMonitorBackend.h"
#include "Platform/Fake/FakePanelWindows.h"
#include "Platform/Fake/FakePointer.h"
#include "Platform/Fake/FakeScreens.h"
#include "Platform/Fake/FakeShareTargets.h"
#include "Platform/Fake/FakeUserDefaults.h"
#include "Platform/Fake/FakeWorkspace.h"
#include "Platform/Fake/VirtualMainQueue.h"
#include "Services/Island/IslandInteraction.h"
#include "Services/Island/LiveActivityCenter.h"
#include "Services/Shell/AppPaths.h"
#include "Services/Shell/DragTracker.h"
#include "Settings/SettingsStore.h"
#include "tests/Support/TempFolder.h"

#include <QApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ShelfFeatureTest, ItsModuleHoldsTheShelfAndThePanelAndDropsReadMimeDataWhileItLives) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int argc = 1;
    char name[] = "ShelfFeatureTests";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TempFolder support("shelf-feature");
    ::setenv(AppPaths::kSupportDirVariable, support.path().c_str(), 1);

    VirtualMainQueue queue;
    FakeUserDefaults defaults;
    SettingsStore settings(defaults, support.path());
    FakeWorkspace workspace;
    FakeShareTargets shareTargets;
    LiveActivityCenter activities(queue);
    IslandInteraction interaction;
    FakePointer pointer;
    FakeScreens screens({FakeScreens::screen("main", 1, Rect(0, 0, 1920, 1080))});
    FakeEventMonitorBackend monitors;
    FakeDragPasteboard dragPasteboard;
    DragTracker dragTracker(monitors, dragPasteboard);
    FakePanelWindows panels;
    EXPECT_FALSE(DropTargetView::mimeConversion().contentsOf);
    {
        ShelfFeature shelf({queue,
                            settings,
                            workspace,
                            shareTargets,
                            activities,
                            interaction,
                            {pointer, screens, monitors, dragTracker, panels}});
        const FeatureRegistry::ModuleRef own = shelf.module();
        FeatureRegistry registry(FeatureRegistry::makeModules({own}));
        EXPECT_EQ(registry.module("shelf"), own);
        shelf.registerViews(registry);
        EXPECT_TRUE(own->hasViewFactory());
        ASSERT_TRUE(own->badgePublisher());

        // Joining the island's sections starts the floating shelf's triggers;
        // leaving them hides the panel.
        EXPECT_FALSE(shelf.panel().isStarted());
        own->setActive(true);
        EXPECT_TRUE(shelf.panel().isStarted());
        shelf.panel().showAtCursor();
        EXPECT_TRUE(shelf.panel().isVisible());
        own->setActive(false);
        EXPECT_FALSE(shelf.panel().isVisible());

        // Drop areas read Qt's mime data as the clipboard does.
        const auto& conversion = DropTargetView::mimeConversion();
        ASSERT_TRUE(conversion.contentsOf && conversion.mimeDataFor);
        QMimeData dropped;
        dropped.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
        EXPECT_EQ(conversion.contentsOf(dropped).filePaths(), std::vector<std::filesystem::path>{"/tmp/a.txt"});
        shelf.stop();
    }
    EXPECT_FALSE(DropTargetView::mimeConversion().contentsOf) << "the conversion goes with the feature";
    ::unsetenv(AppPaths::kSupportDirVariable);
}

}  // namespace
