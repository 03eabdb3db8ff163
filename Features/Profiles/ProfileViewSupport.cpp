#include "Features/Profiles/ProfileViewSupport.h"

#include "UI/Components/SymbolTable.h"
#include "UI/LabelSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace ProfileViewSupport {

QColor secondaryColor(const QWidget* widget) {
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

void makeSecondary(QLabel* label) {
    LabelSupport::setTextColor(label, secondaryColor(label));
}

void makeCaption(QLabel* label) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    makeSecondary(label);
}

QIcon symbolIcon(std::string_view symbol, double pointSize) {
    const QColor color = QApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (double ratio : {1.0, 2.0}) {
        QImage image = SymbolTable::image(symbol, pointSize, color, ratio);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QToolButton* symbolButton(std::string_view symbol, const QString& accessibleName, QWidget* parent, double pointSize) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(symbolIcon(symbol, pointSize));
    const int side = static_cast<int>(SymbolTable::boxSize(pointSize));
    button->setIconSize(QSize(side, side));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace ProfileViewSupport
