#include "IslandCore/Island/ScrollGestureSupport.h"

namespace ScrollGestureSupport {

bool isIslandGesture(IslandPresentation presentation, double yFromTop, double headerHeight) {
    switch (presentation) {
    case IslandPresentation::hidden: return false;
    case IslandPresentation::compact: return true;
    case IslandPresentation::expanded:
    case IslandPresentation::full: return yFromTop <= headerHeight;
    }
    return false;
}

}  // namespace ScrollGestureSupport
