#pragma once

// The keep-awake controls at the bottom of the full home section. A
// stand-in until the keep-awake feature lands: it shows nothing and takes no
// space. The utilities feature replaces this class.

#include <QWidget>

class KeepAwakeStrip : public QWidget {
public:
    explicit KeepAwakeStrip(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("keepAwakeStrip"));
        setFixedHeight(0);
    }
};
