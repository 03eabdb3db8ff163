#include "Features/AIUsage/AIUsageViewSupport.h"

#include "IslandCore/Foundation/RelativeDateText.h"
#include "Services/Shell/AppResources.h"
#include "UI/DesignTokens.h"
#include "UI/LabelSupport.h"

#include <QDateTime>

QString AIUsageViewSupport::text(std::string_view englishKey) {
    return QString::fromStdString(AppResources::localized(englishKey));
}

AIUsageSupport::DateFormat AIUsageViewSupport::dateFormat(std::function<Date()> now) {
    if (!now) now = [] { return Date::fromSecondsSince1970(QDateTime::currentMSecsSinceEpoch() / 1000.0); };
    AIUsageSupport::DateFormat format;
    format.localized = [](std::string_view key) { return AppResources::localized(key); };
    format.relative = [now](Date target) { return RelativeDateText::named(target, now(), LabelSupport::localeID()); };
    format.shortTime = [now](Date moment) { return LabelSupport::shortTime(moment, now()); };
    return format;
}

QColor AIUsageViewSupport::systemRed() { return DesignTokens::Palette::destructive; }
QColor AIUsageViewSupport::systemOrange() { return DesignTokens::Palette::warning; }

QColor AIUsageViewSupport::limitColor(std::optional<double> usedPct) {
    switch (AIUsageSupport::level(usedPct)) {
    case AIUsageSupport::LimitLevel::critical: return systemRed();
    case AIUsageSupport::LimitLevel::warning: return systemOrange();
    case AIUsageSupport::LimitLevel::normal: break;
    }
    return DesignTokens::Palette::accent;
}
