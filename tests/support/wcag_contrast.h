#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

// The WCAG 2.1 contrast ratio: 1 for equal colours, 21 for black on white; text needs at
// least 4.5, other marks 3.
namespace wcag {

inline double relative_luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = relative_luminance(a);
    const double lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double TEXT_MINIMUM = 4.5;
constexpr double GRAPHICS_MINIMUM = 3.0;

} // namespace wcag
