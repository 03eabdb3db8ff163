#include "Platform/Qt/QtFilePanels.h"

#include "Platform/HomeFolder.h"
#include "Platform/Qt/QtSaveDialog.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QListView>
#include <QStandardPaths>
#include <QTreeView>

namespace {

void prepare(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

bool run(QFileDialog& dialog) {
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

std::unique_ptr<QtSaveDialog> QtFilePanels::makeSaveDialog(const std::string& proposedName,
                                                           const std::string& extension) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suffix = QString::fromStdString(extension);
    return std::make_unique<QtSaveDialog>(HomeFolder::startFolder(documents.toStdString()), proposedName,
                                          suffix.isEmpty() ? QString() : QStringLiteral("*.%1").arg(suffix), suffix);
}

std::unique_ptr<QFileDialog> QtFilePanels::makeOpenDialog(const std::filesystem::path& folder,
                                                          const std::string& prompt) {
    auto dialog = std::make_unique<QFileDialog>();
    prepare(*dialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Files and folders both: Qt's dialog takes a folder as a choice in
    // existing-files mode only when its views allow several items.
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setDirectory(QString::fromStdString(HomeFolder::startFolder(folder).string()));
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(prompt));
    for (auto* view : dialog->findChildren<QListView*>()) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (auto* view : dialog->findChildren<QTreeView*>()) view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return dialog;
}

std::optional<std::filesystem::path> QtFilePanels::chooseSaveLocation(const std::string& proposedName,
                                                                      const std::string& extension) {
    return makeSaveDialog(proposedName, extension)->choose();
}

std::vector<std::filesystem::path> QtFilePanels::chooseItems(const std::filesystem::path& folder,
                                                             const std::string& prompt) {
    auto dialog = makeOpenDialog(folder, prompt);
    std::vector<std::filesystem::path> items;
    if (!run(*dialog)) return items;
    for (const QString& file : dialog->selectedFiles()) items.emplace_back(file.toStdString());
    return items;
}
