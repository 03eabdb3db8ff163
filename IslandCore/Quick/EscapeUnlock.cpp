#include "IslandCore/Quick/EscapeUnlock.h"

bool EscapeUnlock::registerPress(int64_t keyCode, bool isRepeat, Date at) {
    if (isRepeat) return false;
    if (keyCode != kEscapeKeyCode) {
        count_ = 0;
        last_.reset();
        return false;
    }
    if (last_ && at.secondsSince(*last_) > maxGap_) count_ = 0;
    ++count_;
    last_ = at;
    return count_ >= required_;
}
