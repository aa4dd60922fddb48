#pragma once

#include <QRect>

// Where the main window opens on a screen whose available area is `available`.
struct WindowGeometry
{
    QRect frame;
    bool maximized = false;
};

// About 92 % x 88 % of the available area, at least 1100 x 720 but always 40 x 60 pixels
// inside it, centred; small screens (<= 1366 wide or <= 768 high) open maximised.
WindowGeometry adaptive_window_geometry(const QRect &available);
