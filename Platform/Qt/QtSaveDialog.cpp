#include "Platform/Qt/QtSaveDialog.h"

#include "Platform/OwnFolders.h"

#include <QFileInfo>
#include <QMessageBox>

QtSaveDialog::QtSaveDialog(const std::filesystem::path& folder, const std::string& proposedName,
                           const QString& nameFilter, const QString& suffix) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDirectory(QString::fromStdString(folder.string()));
    if (!nameFilter.isEmpty()) setNameFilter(nameFilter);
    if (!suffix.isEmpty()) setDefaultSuffix(suffix);
    selectFile(QString::fromStdString(proposedName));
}

std::optional<std::filesystem::path> QtSaveDialog::choose() {
    raise();
    activateWindow();
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(selectedFiles().front().toStdString());
}

void QtSaveDialog::accept() {
    // selectedFiles() is what Qt's own accept() writes to: the typed name in
    // the panel's folder, the default suffix added. A folder is Qt's to open.
    for (const QString& file : selectedFiles()) {
        if (QFileInfo(file).isDir() || !OwnFolders::holds(file.toStdString())) continue;
        QMessageBox::warning(this, windowTitle(), QString::fromUtf8(OwnFolders::kRefusal));
        return;
    }
    QFileDialog::accept();
}
