#include "Platform/Qt/QtFileChooser.h"

#include "Platform/HomeFolder.h"
#include "Platform/Qt/QtSaveDialog.h"

#include <QFileDialog>

namespace {

QString filter(const std::string& suffix) {
    const QString s = QString::fromStdString(suffix);
    return s.toUpper() + QStringLiteral(" (*.") + s + QStringLiteral(")");
}

std::optional<std::filesystem::path> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return std::filesystem::path(path.toStdString());
}

}  // namespace

std::optional<std::filesystem::path> QtFileChooser::chooseSaveLocation(const std::string& proposedName,
                                                                       const std::string& suffix) {
    return QtSaveDialog(HomeFolder::startFolder({}), proposedName, filter(suffix), QString::fromStdString(suffix))
        .choose();
}

std::optional<std::filesystem::path> QtFileChooser::chooseFileToOpen(const std::string& suffix) {
    return chosen(QFileDialog::getOpenFileName(
        nullptr, QString(), QString::fromStdString(HomeFolder::startFolder({}).string()), filter(suffix)));
}
