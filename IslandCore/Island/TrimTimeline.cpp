#include "IslandCore/Island/TrimTimeline.h"

#include "IslandCore/Island/TimingCurve.h"

namespace TrimTimeline {

double grow(double elapsed, double delay) { return TimingCurve::easeOut().valueAt(elapsed, delay, growSeconds); }

double bloom(int index, double elapsed, double delay) {
    const double begin = delay + bloomLeadSeconds + bloomStaggerSeconds * index;
    return TimingCurve::linear().valueAt(elapsed, begin, bloomSeconds);
}

double end(double delay) {
    return delay + bloomLeadSeconds + bloomStaggerSeconds * (bloomLayerCount - 1) + bloomSeconds;
}

}  // namespace TrimTimeline
