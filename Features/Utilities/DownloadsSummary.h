#pragma once

// The downloads in progress, at the bottom of the full home section. A
// stand-in until the downloads feature lands: it lists nothing and takes no
// space. The utilities feature replaces this class.

#include <QWidget>

class DownloadsSummary : public QWidget {
public:
    explicit DownloadsSummary(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("downloadsSummary"));
        setFixedHeight(0);
    }
};
