#include "UI/LabelSupport.h"

#include "IslandCore/Foundation/LocaleID.h"
#include "IslandCore/Foundation/MomentText.h"
#include "Platform/SystemCalendar.h"
#include "Services/Shell/AppResources.h"

#include <QLocale>
#include <QPalette>

namespace LabelSupport {

QLabel* makeLabel(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    setTextColor(label, color);
    return label;
}

std::string localeID() { return LocaleID::forICU(QLocale().name().toStdString()); }

std::string shortTime(Date moment, Date now) {
    return MomentText::shortTime(moment, now, SystemCalendar::current(), localeID());
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QString localized(std::string_view englishKey) { return QString::fromStdString(AppResources::localized(englishKey)); }

QString localizedCount(std::string_view oneKey, std::string_view otherKey, std::int64_t count) {
    return QString::fromStdString(AppResources::localizedCount(oneKey, otherKey, count));
}

QString localized(std::string_view englishKey, std::initializer_list<QString> arguments) {
    const QString format = localized(englishKey);
    const QString marker = QStringLiteral("%@");
    QString result;
    qsizetype from = 0;
    for (const QString& argument : arguments) {
        const qsizetype at = format.indexOf(marker, from);
        if (at < 0) break;
        result += format.mid(from, at - from) + argument;
        from = at + marker.size();
    }
    return result + format.mid(from);
}

}  // namespace LabelSupport
