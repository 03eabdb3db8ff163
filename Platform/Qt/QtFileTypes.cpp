#include "Platform/Qt/QtFileTypes.h"

#include <QMimeDatabase>

namespace {

QString qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::optional<std::string> QtFileTypes::typeForFileName(std::string_view name) const {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(qstring(name), QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return std::nullopt;
    return type.name().toStdString();
}

bool QtFileTypes::inherits(std::string_view type, std::string_view ancestor) const {
    const QMimeType mime = QMimeDatabase().mimeTypeForName(qstring(type));
    return mime.isValid() && mime.inherits(qstring(ancestor));
}
