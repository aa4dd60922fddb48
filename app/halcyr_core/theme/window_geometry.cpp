#include "theme/window_geometry.h"

#include <algorithm>

namespace {

int floor_div(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

WindowGeometry adaptive_window_geometry(const QRect &available)
{
    const int gw = available.width();
    const int gh = available.height();
    int width = std::max(1100, static_cast<int>(gw * 0.92));
    int height = std::max(720, static_cast<int>(gh * 0.88));
    width = std::min(width, gw - 40);
    height = std::min(height, gh - 60);

    WindowGeometry geometry;
    geometry.frame = QRect(available.x() + std::max(0, floor_div(gw - width, 2)),
                           available.y() + std::max(0, floor_div(gh - height, 2)), width, height);
    geometry.maximized = gw <= 1366 || gh <= 768;
    return geometry;
}
