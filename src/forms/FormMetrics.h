#pragma once

#include <QFont>
#include <QRect>

namespace nachtwache {

inline constexpr int TwipsPerPixel = 15;

inline QRect FromTwips(int left, int top, int width, int height) {
    return {left / TwipsPerPixel, top / TwipsPerPixel, width / TwipsPerPixel,
            height / TwipsPerPixel};
}

// The forms were laid out for an 8.25-point dialog font at 96 dpi, 11 pixels high; the
// desktop's larger default would not fit their fixed sizes.
inline QFont DialogFont(QFont font, bool bold = false) {
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

}  // namespace nachtwache
