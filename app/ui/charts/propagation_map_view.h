#pragma once

#include "graph/map_input.h"
#include "graph/propagation_map.h"

#include <QColor>
#include <QDateTime>
#include <QGraphicsScene>
#include <QStringList>
#include <QWidget>

class MapGraphicsView;
class QPushButton;

// The drawn propagation map: buttons "Ajuster" (fit the whole map) and
// "🖼 Exporter l'image" above a zoomable, draggable view of the map's scene. Dots and edges
// take the colour of their kind; values new in the latest scan get a halo and a highlighted
// label; a legend sits above the map. On screen the map follows the dark theme; exported
// pictures are drawn on a light background. Screen readers read the numbers of nodes, links
// and new values in its accessible description.
class PropagationMapView : public QWidget
{
    Q_OBJECT
public:
    // Keys of QGraphicsItem::data on the scene's items. A node item has its kind, its value
    // and whether it is new; there is one edge item per kind of the nodes the edges lead to,
    // with the number of its edges.
    enum DataKey { PartKey = 0, KindKey = 1, NewKey = 2, ValueKey = 3, CountKey = 4 };
    // Values under PartKey.
    enum Part { NodePart = 1, EdgePart = 2, LegendPart = 3 };

    // The colours behind and around the dots.
    struct Look
    {
        QColor background;
        QColor text;
        QColor new_label_background;
        // A label drawn too small to read.
        QColor label_bar;
        // How opaque the edges are drawn over the background.
        int edge_alpha;
    };
    static const Look SCREEN_LOOK;
    static const Look PICTURE_LOOK;

    explicit PropagationMapView(QWidget *parent = nullptr);

    static QColor colour_of(MapNodeKind kind);
    static QColor new_value_colour();

    // The folder the export writes into (TextExporter::export_dir of the window).
    void set_export_dir(const QString &dir) { m_export_dir = dir; }

    // Lays the input out with the view's font, redraws the scene and fits it in the view.
    void show_map(const MapInput &input);
    const PropagationMap &map() const { return m_map; }
    QGraphicsScene *scene() { return &m_scene; }
    // "{nodes} nœuds et {edges} liens, dont {new} nouveaux.", or the text of an empty map.
    QString summary() const;
    MapGraphicsView *view() const { return m_view; }
    QPushButton *fit_button() const { return m_fit; }
    QPushButton *export_button() const { return m_export; }

    void fit_all();
    // Writes "carte_{yyyyMMdd_HHmmss}.png" and ".svg" into the export folder and returns
    // their paths, PNG first. Throws ExportError when the folder or a file cannot be written.
    QStringList export_image(const QDateTime &moment = QDateTime::currentDateTime());

Q_SIGNALS:
    // After the export button: the written paths, or the failure's message.
    void image_exported(const QStringList &paths);
    void export_failed(const QString &message);

private:
    void export_from_button();
    void build_scene();
    // Draws the scene in `look` from now on.
    void set_look(const Look &look);

    Look m_look = SCREEN_LOOK;
    QGraphicsScene m_scene;
    bool m_shown = false;
    PropagationMap m_map;
    QString m_export_dir;
    MapGraphicsView *m_view = nullptr;
    QPushButton *m_fit = nullptr;
    QPushButton *m_export = nullptr;
};
