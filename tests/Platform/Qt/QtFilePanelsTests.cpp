// Qt's file and folder panels open at home, not in the folder Korvid was
// started from, unless the caller names a folder that exists.

#include "Platform/Qt/QtFilePanels.h"
#include "Platform/Qt/QtFolderPicker.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "tests/Platform/Qt/QtTestApplication.h"
#include "tests/Support/TempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace {

// Runs `open` (which shows a modal panel) and answers the panel with Cancel,
// returning the folder it showed.
std::optional<QString> folderShownBy(const std::function<void()>& open) {
    std::optional<QString> shown;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel && waited.elapsed() < 30000) return;
        poll.stop();
        if (!panel) return;
        shown = panel->directory().absolutePath();
        panel->reject();
    });
    poll.start();
    open();
    return shown;
}

TEST(QtFilePanels, StartAtHomeUnlessGivenAFolderThatExists) {
    ensureQtApplication();
    TempFolder home("file-panels-home");
    TempFolder started("file-panels-started");
    TempFolder given("file-panels-given");
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* configNow = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> oldConfig = configNow ? std::optional<std::string>(configNow) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);  // no user-dirs.dirs: ~/Documents
    const QString oldDirectory = QDir::currentPath();
    ::setenv("HOME", home.path().c_str(), 1);
    QDir::setCurrent(QString::fromStdString(started.path().string()));

    QtOpenPanel files;
    const auto canonical = [](const std::filesystem::path& path) {
        return QDir(QString::fromStdString(path.string())).canonicalPath();
    };
    const struct {
        const char* panel;
        std::function<void()> open;
        QString expected;
    } cases[] = {
        {"an open panel (the lyrics import)",
         [&] {
             files.chooseFile("Choose a lyrics file", {"lrc", "txt"});
         },
         canonical(home.path())},
        {"an open panel in a named folder", [&] { files.chooseFileIn(given.path(), "Choose an application", {}); },
         canonical(given.path())},
        {"a folder panel (shelf destinations)", [] { QtFolderPicker().chooseFolders("Add", "Choose folders"); },
         canonical(home.path())},
        {"an open panel in a folder that is gone",
         [&] { files.chooseFileIn(given.path() / "gone", "Choose an application", {}); }, canonical(home.path())},
        {"the shelf's open panel in a folder that is gone",
         [&] { QtFilePanels().chooseItems(given.path() / "gone", "Add"); }, canonical(home.path())},
        {"a save panel (the notes' Export as Markdown\u2026) without a documents folder",
         [] { QtFilePanels().chooseSaveLocation("Shopping list.md", "md"); }, canonical(home.path())},
        {"a save panel with a documents folder",
         [&] {
             std::filesystem::create_directory(home.path() / "Documents");
             QtFilePanels().chooseSaveLocation("Shopping list.md", "md");
         },
         canonical(home.path()) + QStringLiteral("/Documents")},
    };
    for (const auto& c : cases) {
        const std::optional<QString> shown = folderShownBy(c.open);
        ASSERT_TRUE(shown) << c.panel << ": no panel opened";
        EXPECT_EQ(QDir(*shown).canonicalPath(), c.expected) << c.panel;
    }

    QDir::setCurrent(oldDirectory);
    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
