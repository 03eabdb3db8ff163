#include "IslandCore/Island/FullscreenConcealGate.h"

bool FullscreenConcealGate::update(bool fullscreen, Date now) {
    if (!fullscreen) {
        since_.reset();
        return false;
    }
    if (!since_) since_ = now;
    return now.secondsSince(*since_) >= hold;
}
