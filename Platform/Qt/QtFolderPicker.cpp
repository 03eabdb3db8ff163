#include "Platform/Qt/QtFolderPicker.h"

#include "Platform/HomeFolder.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QListView>
#include <QTreeView>

std::unique_ptr<QFileDialog> QtFolderPicker::makeDialog(const std::string& prompt, const std::string& message) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setDirectory(QString::fromStdString(HomeFolder::startFolder({}).string()));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setWindowTitle(QString::fromStdString(message));
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    // Qt's dialog picks one folder unless its views allow more.
    for (auto* view : dialog->findChildren<QListView*>()) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : dialog->findChildren<QTreeView*>()) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return dialog;
}

std::optional<std::vector<std::filesystem::path>> QtFolderPicker::chooseFolders(const std::string& prompt,
                                                                                const std::string& message) {
    auto dialog = makeDialog(prompt, message);
    dialog->raise();
    dialog->activateWindow();
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::filesystem::path> folders;
    for (const QString& file : dialog->selectedFiles()) folders.emplace_back(file.toStdString());
    return folders;
}
