// The drawn propagation map of 50 and 500 domains: layout, scene and the first paint of a
// 1200x800 view fitted on the whole map, from the input to the painted pixels.
//
// The input is the tests' synthetic map (zero to six leaves per domain, 3 on average).
// Each size is measured in a fresh view, several times; the median is reported.
// Prints one line per size, then `map: ms_50=<median> ms_500=<median>` (goal: ms_500 <= 100).
#include "halcyr_core/graph/map_fixtures.h"
#include "ui/charts/map_graphics_view.h"
#include "ui/charts/propagation_map_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int RUNS = 7;

double once(const MapInput &input)
{
    PropagationMapView view;
    view.resize(1200, 800);
    view.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    view.show_map(input);
    QImage frame(view.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    view.view()->viewport()->render(&frame);
    return clock.nsecsElapsed() / 1e6;
}

double median_ms(int domains)
{
    const MapInput input = synthetic_map_input(domains);
    QList<double> times;
    for (int run = 0; run < RUNS; ++run)
        times << once(input);
    std::sort(times.begin(), times.end());
    std::fprintf(stderr, "%d domains: min %.1f ms, median %.1f ms, max %.1f ms\n", domains,
                 times.front(), times[RUNS / 2], times.back());
    return times[RUNS / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    once(synthetic_map_input(10)); // loads fonts and the platform once
    const double ms_50 = median_ms(50);
    const double ms_500 = median_ms(500);
    std::printf("map: ms_50=%.1f ms_500=%.1f\n", ms_50, ms_500);
    return 0;
}
