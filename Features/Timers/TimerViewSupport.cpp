#include "Features/Timers/TimerViewSupport.h"

#include "Services/Shell/AppResources.h"

namespace TimerViewSupport {

Observer::Observer(TimerService& service, std::function<void()> changed)
    : service_(service), state_(service.state().value()), message_(service.finishedMessage().value()) {
    stateSubscription_ = service.state().publisher().dropFirst().sink([this, changed](const TimerState& state) {
        state_ = state;
        if (changed) changed();
    });
    messageSubscription_ =
        service.finishedMessage().publisher().dropFirst().sink([this, changed](const std::optional<std::string>& m) {
            message_ = m;
            if (changed) changed();
        });
}

QLabel* makeLabel(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString localized(const char* englishKey) { return QString::fromStdString(AppResources::localized(englishKey)); }

Date now(const TimerService& service) { return service.now(); }

}  // namespace TimerViewSupport
