#pragma once

// The desktop's screens from Qt (QGuiApplication::screens(), the primary one
// first): frames in global points, the available area, the device pixel
// ratio, and a display id made from the screen's name (a stable hash, as Qt
// does not expose the RandR output id). changed() sends when a screen is
// added or removed or one changes its geometry, available area or scale.

#include "Platform/Screens.h"
#include "Platform/Subject.h"

#include <QObject>

#include <cstdint>
#include <string_view>

class QScreen;

class QtScreens final : public QObject, public Screens {
public:
    QtScreens();

    std::vector<ScreenInfo> screens() const override;
    Publisher<std::monostate> changed() const override { return changed_.publisher(); }

    // FNV-1a of the name: the same output keeps its id across launches.
    static std::uint32_t displayID(std::string_view name);

private:
    void watch(QScreen* screen);
    void signalChange();

    Subject<std::monostate> changed_;
};
