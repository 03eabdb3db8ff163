#include "IslandCore/Island/IslandEvent.h"

std::string IslandEvent::toString() const {
    switch (kind) {
    case Kind::selectSection: return "selectSection(\"" + sectionID + "\")";
    case Kind::hoverOpenElapsed: return "hoverOpenElapsed";
    case Kind::hoverCloseElapsed: return "hoverCloseElapsed";
    case Kind::click: return "click";
    case Kind::clickOutside: return "clickOutside";
    case Kind::escape: return "escape";
    case Kind::swipeDown: return "swipeDown";
    case Kind::pageNext: return "pageNext";
    case Kind::pagePrevious: return "pagePrevious";
    case Kind::conceal: return "conceal";
    case Kind::unconceal: return "unconceal";
    case Kind::makeWay: return "makeWay";
    case Kind::comeBack: return "comeBack(\"" + sectionID + "\")";
    }
    return {};
}
