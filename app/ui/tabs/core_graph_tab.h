#pragma once

#include "graph/core_graph.h"
#include "scan/scan_session.h"

#include <QWidget>

#include <functional>
#include <memory>

class MapInputJob;
class PropagationMapView;
class QTextEdit;
class WindowContext;

// The "🕸 CORE Graph" tab: the text map of the current search and the drawn propagation
// map, with the last scan's news marked.
class CoreGraphTab : public QWidget
{
    Q_OBJECT

public:
    explicit CoreGraphTab(WindowContext &context, QWidget *parent = nullptr);

    // The text map and the drawn map.
    void refresh();
    void refresh_text();
    // The end-of-scan step that draws the map again, with the scan's news marked; the
    // domains of the values are looked up a slice per event-loop turn.
    std::function<SliceScheduler::Step()> map_step();

private:
    // "🕸 Générer la carte": refreshes, then brings the map into view and says it is ready.
    void generate();
    // Draws the map of what was found; false when it could not be.
    bool draw_map();
    std::unique_ptr<MapInputJob> map_job();
    void report_export_failure(const QString &message);

    WindowContext &m_context;
    CoreGraph m_core_graph;
    QTextEdit *m_output = nullptr;
    PropagationMapView *m_map = nullptr;
};
