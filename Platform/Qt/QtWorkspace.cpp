#include "Platform/Qt/QtWorkspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

bool QtWorkspace::openFile(const std::filesystem::path& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

bool QtWorkspace::openURL(const URL& url) {
    const QUrl qurl(QString::fromStdString(url.absoluteString()), QUrl::StrictMode);
    return qurl.isValid() && QDesktopServices::openUrl(qurl);
}

bool QtWorkspace::launchApplication(const DesktopEntry& entry) {
    if (entry.path.empty()) return false;
    return QProcess::startDetached(QStringLiteral("gio"),
                                   {QStringLiteral("launch"), QString::fromStdString(entry.path.string())});
}

bool QtWorkspace::revealFile(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return openFile(folder);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(QString::fromStdString(path.string())).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), nullptr);
    const QUrl folderURL = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folderURL](QDBusPendingCallWatcher* finished) {
        if (finished->isError()) QDesktopServices::openUrl(folderURL);
        finished->deleteLater();
    });
    return true;
}
