#include "Platform/Qt/QtDetachedLaunch.h"

#include <QProcess>
#include <QStringList>

namespace QtDetachedLaunch {

bool start(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty()) return false;
    QStringList rest;
    for (size_t i = 1; i < arguments.size(); ++i) rest << QString::fromStdString(arguments[i]);
    return QProcess::startDetached(QString::fromStdString(arguments.front()), rest);
}

}  // namespace QtDetachedLaunch
