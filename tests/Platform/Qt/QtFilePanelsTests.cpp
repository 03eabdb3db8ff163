// Qt's file and folder panels open at home, not in the folder Korvid was
// started from, unless the caller names a folder that exists; its save panels
// refuse a file in Korvid's own folders.

#include "Platform/OwnFolders.h"
#include "Platform/Qt/QtFileChooser.h"
#include "Platform/Qt/QtFilePanels.h"
#include "Platform/Qt/QtFolderPicker.h"
#include "Platform/Qt/QtOpenPanel.h"
#include "tests/Platform/Qt/QtTestApplication.h"
#include "tests/Support/TempFolder.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// What a save panel did with the names typed into it, each confirmed with Return.
struct SaveDialogRun {
    // For each name: the text of the message shown over the panel (empty
    // when none), and whether the message's parent was the panel.
    std::vector<std::string> messages;
    std::vector<bool> overThePanel;
    // The panel's folder once each name was handled (while it stayed open).
    std::vector<std::string> folders;
    // What the panel answered.
    std::optional<std::filesystem::path> chosen;
};

// Runs `open` (which shows a modal save panel) and types `names` into its
// file name one after the other, each confirmed with Return once the panel is
// in front again and its file name has the keyboard. A message over the panel is answered as a user who goes on
// would: Yes where Qt asks whether to replace a file, else OK. A panel still
// open after the last name is cancelled.
SaveDialogRun typeIntoSaveDialog(const std::function<std::optional<std::filesystem::path>()>& open,
                                 const std::vector<QString>& names) {
    SaveDialogRun run;
    QPointer<QFileDialog> panel;
    QPointer<QMessageBox> answered;
    size_t typed = 0;
    bool pressing = false;  // Return was sent for the last name and not yet handled
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (waited.elapsed() > 30000) {
            ADD_FAILURE() << "the save panel did not get through the names typed";
            poll.stop();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) box->reject();
            if (panel) panel->reject();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box == answered) return;
            answered = box;
            run.messages.back() = box->text().toStdString();
            run.overThePanel.back() = panel && box->parentWidget() == panel;
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            // Later: the message runs a modal loop of its own from within this poll's turn.
            QMetaObject::invokeMethod(
                box,
                [box, yes] {
                    if (yes)
                        yes->click();
                    else
                        box->accept();
                },
                Qt::QueuedConnection);
            return;
        }
        auto* shown = qobject_cast<QFileDialog*>(modal);
        if (!shown || pressing) return;
        panel = shown;
        auto* edit = shown->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the save panel has no file name field";
            poll.stop();
            shown->reject();
            return;
        }
        // Typed where a user types: the field has the keyboard (Qt's panel
        // follows the typing with its selection only then).
        if (!edit->hasFocus()) {
            shown->activateWindow();
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (typed > 0) run.folders.push_back(QDir(shown->directory()).canonicalPath().toStdString());
        if (typed == names.size()) {
            poll.stop();
            shown->reject();
            return;
        }
        edit->setText(names[typed++]);
        run.messages.emplace_back();
        run.overThePanel.push_back(false);
        pressing = true;
        QMetaObject::invokeMethod(
            edit,
            [edit, &pressing] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(edit, &press);
                pressing = false;
            },
            Qt::QueuedConnection);
    });
    poll.start();
    run.chosen = open();
    poll.stop();
    return run;
}

// A home with Korvid's support folder (its lock file and a store) and its
// settings folder, both named as Korvid's own.
class SaveDialogsInKorvidsFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        const char* homeNow = std::getenv("HOME");
        oldHome = homeNow ? std::optional<std::string>(homeNow) : std::nullopt;
        ::setenv("HOME", home.path().c_str(), 1);
        TempFolder::write(lock, "1234 5678\n");
        TempFolder::write(support / "notes.json", "[]");
        TempFolder::write(settings / "defaults.json", "{}");
        OwnFolders::set({support, settings});
    }
    void TearDown() override {
        OwnFolders::set({});
        if (oldHome)
            ::setenv("HOME", oldHome->c_str(), 1);
        else
            ::unsetenv("HOME");
    }

    TempFolder home{"save-dialogs-home"};
    std::filesystem::path support = home / ".local/share/Korvid";
    std::filesystem::path settings = home / ".config/Korvid";
    std::filesystem::path lock = support / "Korvid.lock";
    std::optional<std::string> oldHome;
};

TEST_F(SaveDialogsInKorvidsFolders, RefuseAFileThereWithTheSentenceAndStayOpenForAnotherChoice) {
    const std::string refusal = OwnFolders::kRefusal;
    const QString inSupport = QString::fromStdString(support.string());
    const struct {
        const char* panel;
        std::function<std::optional<std::filesystem::path>()> open;
        std::filesystem::path elsewhere;
    } cases[] = {
        {"the notes' Export as Markdown\u2026 (QtFilePanels)",
         [] { return QtFilePanels().chooseSaveLocation("Shopping list.md", "md"); }, home / "Shopping list.md"},
        {"the profiles' Export\u2026 (QtFileChooser)",
         [] { return QtFileChooser().chooseSaveLocation("Korvid Profiles.json", "json"); },
         home / "Korvid Profiles.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        // The lock file by its full path; the support folder, which the panel
        // opens; a store's name without its suffix there (notes.md or
        // notes.json once the panel adds the suffix); a file elsewhere.
        const SaveDialogRun run =
            typeIntoSaveDialog(c.open, {QString::fromStdString(lock.string()), inSupport, QStringLiteral("notes"),
                                        QString::fromStdString(c.elsewhere.string())});
        EXPECT_EQ(run.messages, (std::vector<std::string>{refusal, "", refusal, ""}));
        EXPECT_EQ(run.overThePanel, (std::vector<bool>{true, false, true, false}));
        EXPECT_EQ(run.folders.size() >= 2 ? run.folders[1] : std::string(),
                  QDir(inSupport).canonicalPath().toStdString())
            << "a folder typed is opened, not refused";
        EXPECT_EQ(run.chosen, std::optional<std::filesystem::path>(c.elsewhere));
        EXPECT_EQ(TempFolder::read(lock), "1234 5678\n");
    }
}

}  // namespace
