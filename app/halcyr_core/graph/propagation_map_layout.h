#pragma once

#include "graph/map_input.h"
#include "graph/propagation_map.h"

#include <QString>

#include <functional>

// Places the propagation map as a two-sided mind map: the term at the centre, the domains
// in a column on each side, each domain's e-mails, phones and addresses (in that order) in
// an outer column, one row per leaf. Every label has its own row band and column, so no two
// labels overlap whatever the number of domains. The same input gives the same map.
class PropagationMapLayout
{
public:
    // Width of a label's text and height of one line, in scene units.
    struct Metrics
    {
        std::function<qreal(const QString &)> text_width;
        qreal line_height = 16;
    };

    // Labels longer than this are cut and end with "…"; the node keeps the whole value.
    static constexpr qsizetype MAX_LABEL_LENGTH = 60;

    // A fixed width per character, for callers without a font.
    static Metrics fixed_metrics(qreal char_width = 7, qreal line_height = 16);

    explicit PropagationMapLayout(Metrics metrics = fixed_metrics());

    PropagationMap layout(const MapInput &input) const;

private:
    Metrics m_metrics;
};
