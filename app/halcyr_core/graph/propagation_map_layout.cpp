#include "graph/propagation_map_layout.h"

#include <algorithm>

namespace {

// Distances in scene units.
constexpr qreal DOT_RADIUS = 5;
constexpr qreal LABEL_GAP = 8; // between a dot and its label
constexpr qreal ROW_GAP = 4; // between two leaf rows
constexpr qreal BLOCK_GAP = 10; // between the leaf blocks of two domains
constexpr qreal TERM_TO_DOMAINS = 140;
constexpr qreal DOMAIN_TO_LEAVES = 70;
constexpr qreal MARGIN = 20;

struct Leaf
{
    MapNodeKind kind;
    const QString *value;
    bool is_new;
};

QList<Leaf> leaves_of(const MapDomain &domain, const MapInput &input)
{
    QList<Leaf> leaves;
    leaves.reserve(domain.emails.size() + domain.phones.size() + domain.addresses.size());
    for (const QString &value : domain.emails)
        leaves.append({MapNodeKind::Email, &value, input.new_emails.contains(value)});
    for (const QString &value : domain.phones)
        leaves.append({MapNodeKind::Phone, &value, input.new_phones.contains(value)});
    for (const QString &value : domain.addresses)
        leaves.append({MapNodeKind::Address, &value, input.new_addresses.contains(value)});
    return leaves;
}

qsizetype rows_of(const MapDomain &domain)
{
    return std::max<qsizetype>(
        1, domain.emails.size() + domain.phones.size() + domain.addresses.size());
}

QString label_of(const QString &value)
{
    if (value.size() <= PropagationMapLayout::MAX_LABEL_LENGTH)
        return value;
    return value.first(PropagationMapLayout::MAX_LABEL_LENGTH - 1) + QChar(0x2026);
}

// A site where the term was seen is marked.
QString domain_label(const MapDomain &domain)
{
    const QString label = label_of(domain.domain);
    return domain.evidence ? QStringLiteral("🎯 ") + label : label;
}

} // namespace

PropagationMapLayout::Metrics PropagationMapLayout::fixed_metrics(qreal char_width,
                                                                  qreal line_height)
{
    return {[char_width](const QString &text) { return char_width * text.size(); }, line_height};
}

PropagationMapLayout::PropagationMapLayout(Metrics metrics) : m_metrics(std::move(metrics)) { }

PropagationMap PropagationMapLayout::layout(const MapInput &input) const
{
    const qreal line = m_metrics.line_height;
    const qreal row = line + ROW_GAP;
    PropagationMap map;
    map.unattached_values = input.unattached_values;

    // A node whose label starts beside its dot, on the side given by `direction` (+1 right,
    // -1 left).
    auto add_node
        = [&](MapNodeKind kind, const QString &value, QPointF anchor, int direction, bool is_new) {
              MapNode node {kind, value, label_of(value), anchor, {}, is_new};
              const qreal width = m_metrics.text_width(node.label);
              const qreal left = direction > 0 ? anchor.x() + DOT_RADIUS + LABEL_GAP
                                               : anchor.x() - DOT_RADIUS - LABEL_GAP - width;
              node.label_rect = QRectF(left, anchor.y() - line / 2, width, line);
              map.nodes.append(std::move(node));
              return map.nodes.size() - 1;
          };

    const QString term
        = input.query.isEmpty() ? QStringLiteral("[recherche inconnue]") : input.query;
    const QString term_label = label_of(term);
    const qreal term_half = m_metrics.text_width(term_label) / 2;
    MapNode centre {MapNodeKind::Term, term, term_label, QPointF(0, 0), {}, false};
    centre.label_rect = QRectF(-term_half, DOT_RADIUS + 2, 2 * term_half, line);
    map.nodes.append(centre);

    // The first domains, up to half of all leaf rows, go to the right; the others to the left.
    qsizetype total_rows = 0;
    for (const MapDomain &domain : input.domains)
        total_rows += rows_of(domain);
    qsizetype split = 0;
    for (qsizetype rows = 0; split < input.domains.size() && 2 * rows < total_rows; ++split)
        rows += rows_of(input.domains[split]);

    auto place_side = [&](qsizetype first, qsizetype last, int direction) {
        if (first == last)
            return;
        qreal height = -BLOCK_GAP;
        qreal domain_width = 0;
        for (qsizetype i = first; i < last; ++i) {
            height += rows_of(input.domains[i]) * row + BLOCK_GAP;
            domain_width
                = std::max(domain_width, m_metrics.text_width(domain_label(input.domains[i])));
        }
        const qreal domain_x = direction * (term_half + TERM_TO_DOMAINS);
        const qreal leaf_x
            = domain_x + direction * (2 * DOT_RADIUS + LABEL_GAP + domain_width + DOMAIN_TO_LEAVES);
        qreal top = -height / 2;
        for (qsizetype i = first; i < last; ++i) {
            const MapDomain &domain = input.domains[i];
            const qreal block = rows_of(domain) * row;
            const qsizetype domain_node
                = add_node(MapNodeKind::Domain, domain.domain, QPointF(domain_x, top + block / 2),
                           direction, false);
            if (domain.evidence) {
                MapNode &node = map.nodes[domain_node];
                node.label = domain_label(domain);
                const qreal width = m_metrics.text_width(node.label);
                if (direction < 0)
                    node.label_rect.setLeft(node.label_rect.right() - width);
                else
                    node.label_rect.setWidth(width);
            }
            map.edges.append({0, domain_node});
            qreal y = top + row / 2;
            for (const Leaf &leaf : leaves_of(domain, input)) {
                const qsizetype leaf_node
                    = add_node(leaf.kind, *leaf.value, QPointF(leaf_x, y), direction, leaf.is_new);
                map.edges.append({domain_node, leaf_node});
                y += row;
            }
            top += block + BLOCK_GAP;
        }
    };
    place_side(0, split, +1);
    place_side(split, input.domains.size(), -1);

    QRectF bounds;
    for (const MapNode &node : std::as_const(map.nodes)) {
        bounds |= node.label_rect;
        bounds |= QRectF(node.anchor - QPointF(DOT_RADIUS, DOT_RADIUS),
                         QSizeF(2 * DOT_RADIUS, 2 * DOT_RADIUS));
    }
    map.bounds = bounds.adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
    return map;
}
