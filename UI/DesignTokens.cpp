#include "UI/DesignTokens.h"

namespace DesignTokens::Typography {

namespace {

QFont makeFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

QFont title() { return makeFont(13, QFont::DemiBold); }
QFont body() { return makeFont(12, QFont::Normal); }
QFont caption() { return makeFont(11, QFont::Medium); }
QFont display() { return makeFont(34, QFont::DemiBold); }
QFont displaySmall() { return makeFont(26, QFont::DemiBold); }

}  // namespace DesignTokens::Typography
