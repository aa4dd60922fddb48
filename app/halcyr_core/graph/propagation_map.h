#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

enum class MapNodeKind { Term, Domain, Email, Phone, Address };

// One node of the drawn propagation map. `anchor` is the centre of its dot; `label_rect`
// is where its label is written, in the same scene coordinates.
struct MapNode
{
    MapNodeKind kind = MapNodeKind::Term;
    QString value;
    QString label;
    QPointF anchor;
    QRectF label_rect;
    bool is_new = false;

    bool operator==(const MapNode &) const = default;
};

// Indexes into PropagationMap::nodes.
struct MapEdge
{
    qsizetype from = 0;
    qsizetype to = 0;

    bool operator==(const MapEdge &) const = default;
};

// The positioned map: the term is node 0, each domain is followed by its leaves.
struct PropagationMap
{
    QList<MapNode> nodes;
    QList<MapEdge> edges;
    // Every dot and label, with a margin.
    QRectF bounds;
    // Collected values seen on none of the observed domains: counted, not drawn.
    qsizetype unattached_values = 0;

    bool operator==(const PropagationMap &) const = default;
};
