#include "UI/SeeThrough.h"

#include <QString>
#include <QWidget>

namespace SeeThrough {

void apply(QWidget& widget) { widget.setStyleSheet(QStringLiteral("*:!window { background: transparent; }")); }

}  // namespace SeeThrough
