#include "Platform/Qt/QtFolderPicker.h"
#include "Platform/Qt/QtTextPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TextPrompt::Request renameRequest() {
    return {"Copies with new names",
            "Use {name} for the original name, {n} for a number and {date} for today. The originals are not changed.",
            "{name} {n}", "Make Copies", "Cancel"};
}

QPushButton* button(QDialog& dialog, const QString& title) {
    for (auto* b : dialog.findChildren<QPushButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

TEST(ShelfPromptTests, TheRenamePromptShowsItsFieldAndDefaultButton) {
    auto dialog = QtTextPrompt::makeDialog(renameRequest());
    dialog->adjustSize();
    auto* field = dialog->findChild<QLineEdit*>("field");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "{name} {n}");
    EXPECT_EQ(field->size(), QSize(260, 24));
    ASSERT_TRUE(button(*dialog, "Make Copies"));
    EXPECT_TRUE(button(*dialog, "Make Copies")->isDefault());
    ASSERT_TRUE(button(*dialog, "Cancel"));

    // For looking at: the prompt as drawn.
    const QString folder = QDir::temp().filePath("shelf-png");
    QDir().mkpath(folder);
    dialog->grab().save(folder + "/rename-prompt.png");
}

TEST(ShelfPromptTests, AskGivesTheFieldOrNothing) {
    QtTextPrompt prompt;
    // Answer the modal prompt from inside its own event loop.
    auto answer = [](const QString& title, const QString& text) {
        QTimer::singleShot(0, [title, text] {
            for (auto* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (!dialog || !dialog->isVisible()) continue;
                dialog->findChild<QLineEdit*>("field")->setText(text);
                button(*dialog, title)->click();
            }
        });
    };
    answer("Make Copies", "");
    EXPECT_EQ(prompt.ask(renameRequest()), std::optional<std::string>("")) << "an emptied field is an answer";
    answer("Cancel", "ignored");
    EXPECT_EQ(prompt.ask(renameRequest()), std::nullopt);
}

}  // namespace

namespace {

TEST(ShelfPromptTests, TheFolderPanelPicksSeveralFolders) {
    const QString root =
        QDir::temp().filePath("shelf-folder-panel-" + QString::number(QCoreApplication::applicationPid()));
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/Alpha");
    QDir().mkpath(root + "/Beta");
    auto dialog = QtFolderPicker::makeDialog("Add", "Choose folders to pin as shelf destinations");
    dialog->setDirectory(root);
    dialog->resize(640, 400);
    dialog->show();
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Add");

    // Click the first folder, then Control-click the second, as a user would.
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_TRUE(list);
    QElapsedTimer timer;
    timer.start();
    while (list->model()->rowCount(list->rootIndex()) < 2 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 2);
    auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = list->visualRect(list->model()->index(row, 0, list->rootIndex()));
        const QPointF at = rect.center();
        QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QApplication::sendEvent(list->viewport(), &press);
        QApplication::sendEvent(list->viewport(), &release);
    };
    click(0, Qt::NoModifier);
    click(1, Qt::ControlModifier);
    QStringList chosen = dialog->selectedFiles();
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{root + "/Alpha", root + "/Beta"}));

    dialog->grab().save(QDir::temp().filePath("shelf-png") + "/folder-panel.png");
    dialog->hide();
    QDir(root).removeRecursively();
}

}  // namespace
