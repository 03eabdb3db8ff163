#include "Platform/Qt/QtOpenPanel.h"

#include "Platform/HomeFolder.h"

#include <QFileDialog>
#include <QStringList>

std::optional<std::filesystem::path> QtOpenPanel::chooseFile(const std::string& message,
                                                             const std::vector<std::string>& extensions) {
    return chooseFileIn({}, message, extensions);
}

std::optional<std::filesystem::path> QtOpenPanel::chooseFileIn(const std::filesystem::path& folder,
                                                               const std::string& message,
                                                               const std::vector<std::string>& extensions) {
    QFileDialog dialog;
    dialog.setDirectory(QString::fromStdString(HomeFolder::startFolder(folder).string()));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(QString::fromStdString(message));
    QStringList patterns;
    for (const auto& extension : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    if (!patterns.isEmpty()) dialog.setNameFilter(QString::fromStdString(message) + " (" + patterns.join(' ') + ")");
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}
