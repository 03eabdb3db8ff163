#include "IslandCore/Foundation/HSB.h"

#include <algorithm>
#include <cmath>

HSB::HSB(double h, double s, double b, double a)
    // fmod keeps the sign of the dividend; the second pass maps negatives into [0, 1).
    : h_(std::fmod(std::fmod(h, 1.0) + 1.0, 1.0)), s_(std::clamp(s, 0.0, 1.0)), b_(std::clamp(b, 0.0, 1.0)), a_(a) {}
