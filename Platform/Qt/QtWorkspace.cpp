#include "Platform/Qt/QtWorkspace.h"

#include <QDesktopServices>
#include <QUrl>

bool QtWorkspace::openFile(const std::filesystem::path& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

bool QtWorkspace::openURL(const URL& url) {
    const QUrl qurl(QString::fromStdString(url.absoluteString()), QUrl::StrictMode);
    return qurl.isValid() && QDesktopServices::openUrl(qurl);
}
