#include "Features/Onboarding/IslandIllustration.h"

#include "Features/Onboarding/OnboardingStyle.h"
#include "UI/Components/SymbolTable.h"

#include <QPainter>

IslandIllustration::IslandIllustration(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Korvid island"));
}

void IslandIllustration::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body((width() - bodyWidth) / 2.0, 0, bodyWidth, bodyHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(body, bodyHeight / 2.0, bodyHeight / 2.0);

    const QColor pink = OnboardingStyle::pink();
    const double noteSize = OnboardingStyle::bodySize;
    const double noteBox = SymbolTable::boxSize(noteSize);
    SymbolTable::paint(painter, QRectF(body.left() + sidePadding, body.center().y() - noteBox / 2, noteBox, noteBox),
                       "music.note", noteSize, pink);

    painter.setBrush(pink);
    const double barsWidth = 4 * barWidth + 3 * barSpacing;
    double x = body.right() - sidePadding - barsWidth;
    for (const int height : barHeights) {
        const QRectF bar(x, body.center().y() - height / 2.0, barWidth, height);
        painter.drawRoundedRect(bar, barWidth / 2.0, barWidth / 2.0);
        x += barWidth + barSpacing;
    }
}
