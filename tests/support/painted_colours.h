#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

// Reading the colours a widget painted, with room for anti-aliasing.
namespace painted_colours {

inline bool close_to(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of `area` are close to `colour`.
inline int count(const QImage &image, const QRect &area, const QColor &colour)
{
    int found = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += close_to(image.pixelColor(x, y), colour) ? 1 : 0;
    }
    return found;
}

} // namespace painted_colours
