#include "UI/Components/ApplicationIcon.h"

#include <QFileInfo>
#include <QString>

namespace ApplicationIcon {

QIcon named(std::string_view icon) {
    if (icon.empty()) return {};
    const QString name = QString::fromUtf8(icon.data(), static_cast<qsizetype>(icon.size()));
    if (name.startsWith(QLatin1Char('/'))) return QFileInfo(name).isFile() ? QIcon(name) : QIcon();
    return QIcon::fromTheme(name);
}

}  // namespace ApplicationIcon
