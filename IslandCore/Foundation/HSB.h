#pragma once

// A colour as hue, saturation, brightness and alpha. The only constructor
// normalises: the hue wraps into [0, 1) (1.2 becomes 0.2, -0.05 becomes
// 0.95), saturation and brightness are clamped to 0...1, alpha is kept.
class HSB {
public:
    HSB(double h, double s, double b, double a);

    double h() const { return h_; }
    double s() const { return s_; }
    double b() const { return b_; }
    double a() const { return a_; }

    friend bool operator==(const HSB&, const HSB&) = default;

private:
    double h_;
    double s_;
    double b_;
    double a_;
};
