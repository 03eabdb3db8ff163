#pragma once

// The compact weather view over the weather service. A stand-in until the
// weather feature lands: the stand-in service has no snapshot, so the badge
// shows nothing and takes no space. The weather feature replaces this class.

#include <QWidget>

class WeatherBadge : public QWidget {
public:
    // `detailed` adds the condition and the day's high and low.
    explicit WeatherBadge(bool detailed, QWidget* parent = nullptr) : QWidget(parent), detailed_(detailed) {
        setObjectName(QStringLiteral("weatherBadge"));
        setVisible(false);
    }

    bool isDetailed() const { return detailed_; }

private:
    bool detailed_;
};
