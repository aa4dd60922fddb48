/*
 * Checks the layout that turns a MapInput into positioned nodes, parent-to-child edges and bounds.
 * The tests build an input by hand or take one from the shared fixtures, run PropagationMapLayout
 * on it and inspect the returned map. Edges refer to nodes by their index, so the order of the
 * node list is part of what is checked. The overlap rows set their own character width; the other
 * tests rely on the layout's default metrics.
 */
#include "graph/propagation_map_layout.h"
#include "halcyr_core/graph/map_fixtures.h"
#include "support/small_map_input.h"

#include <QtTest>

class TestPropagationMapLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void term_only();
    void small_map_nodes_edges_and_kinds();
    // Qt Test pairs this slot by name with labels_never_overlap() and runs that test once per row,
    // so the two names must change together.
    void labels_never_overlap_data();
    void labels_never_overlap();
    void same_input_same_map();
    void long_values_are_cut_in_the_label_only();
    void bounds_hold_every_label();
};

namespace {

QString describe(const MapNode &node)
{
    // The second arg() call fills both remaining markers in one pass, so a value that itself
    // contains "%3" is not expanded again.
    return QStringLiteral("%1:%2%3")
        .arg(int(node.kind))
        .arg(node.value, node.is_new ? QStringLiteral("*") : QString());
}

} // namespace

void TestPropagationMapLayout::term_only()
{
    // An input with no term and no domains still yields the root node, with a placeholder label,
    // and bounds that enclose it.
    const PropagationMap map = PropagationMapLayout().layout(MapInput {});
    QCOMPARE(map.nodes.size(), 1);
    QCOMPARE(map.nodes[0].kind, MapNodeKind::Term);
    QCOMPARE(map.nodes[0].label, QStringLiteral("[recherche inconnue]"));
    QVERIFY(map.edges.isEmpty());
    QVERIFY(map.bounds.contains(map.nodes[0].label_rect));
}

void TestPropagationMapLayout::small_map_nodes_edges_and_kinds()
{
    const PropagationMap map = PropagationMapLayout().layout(small_map_input());

    QStringList nodes;
    for (const MapNode &node : map.nodes)
        nodes << describe(node);
    // Term 0, Domain 1, Email 2, Phone 3, Address 4; "*" marks a new value. Each domain is
    // followed by its e-mails, phones and addresses.
    QCOMPARE(nodes,
             QStringList({QStringLiteral("0:Camille Martin"), QStringLiteral("1:annuaire.example"),
                          QStringLiteral("2:c.martin@annuaire.example"),
                          QStringLiteral("3:06 12 34 56 78*"),
                          QStringLiteral("4:12 rue des Lilas 75011 Paris"),
                          QStringLiteral("1:blog.example"), QStringLiteral("1:forum.example"),
                          QStringLiteral("2:camille@forum.example*")}));
    // Each pair is parent index, then child index. Node 5, blog.example, has no leaves, so the
    // next domain follows at once as node 6 and owns leaf 7.
    const QList<MapEdge> edges {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 5}, {0, 6}, {6, 7}};
    QCOMPARE(map.edges, edges);

    // Three leaf rows of the first domain are half of the five rows: it goes right alone.
    QVERIFY(map.nodes[1].anchor.x() > 0);
    QVERIFY(map.nodes[5].anchor.x() < 0);
    QVERIFY(map.nodes[6].anchor.x() < 0);
    // Leaves lie beyond their domain, in one column, top to bottom.
    QVERIFY(map.nodes[2].anchor.x() > map.nodes[1].label_rect.right());
    QCOMPARE(map.nodes[3].anchor.x(), map.nodes[2].anchor.x());
    QVERIFY(map.nodes[2].anchor.y() < map.nodes[3].anchor.y());
    // On the left side the direction is mirrored: a leaf's anchor has to be smaller than the left
    // edge of its domain's label.
    QVERIFY(map.nodes[7].anchor.x() < map.nodes[6].label_rect.left());
    // A domain sits at the middle of its leaves.
    QCOMPARE(map.nodes[1].anchor.y(), map.nodes[3].anchor.y());
}

void TestPropagationMapLayout::labels_never_overlap_data()
{
    QTest::addColumn<int>("domains");
    QTest::addColumn<qreal>("char_width");
    QTest::newRow("1 domain") << 1 << 7.0;
    QTest::newRow("50 domains") << 50 << 7.0;
    // Nearly doubles the label widths of the previous row, so spacing that ignored the metrics
    // would show up here.
    QTest::newRow("50 domains, wide font") << 50 << 13.0;
    QTest::newRow("300 domains") << 300 << 7.0;
}

void TestPropagationMapLayout::labels_never_overlap()
{
    QFETCH(int, domains);
    QFETCH(qreal, char_width);
    const PropagationMap map = PropagationMapLayout(PropagationMapLayout::fixed_metrics(char_width))
                                   .layout(synthetic_map_input(domains));
    // One edge fewer than nodes is what a tree has: each node except the root hangs from one
    // parent.
    QCOMPARE(map.edges.size(), map.nodes.size() - 1);
    for (qsizetype i = 0; i < map.nodes.size(); ++i) {
        // Starting at i + 1 tests each pair once and keeps a label from being compared with
        // itself.
        for (qsizetype j = i + 1; j < map.nodes.size(); ++j) {
            if (map.nodes[i].label_rect.intersects(map.nodes[j].label_rect))
                QFAIL(qPrintable(QStringLiteral("labels of \"%1\" and \"%2\" overlap")
                                     .arg(map.nodes[i].label, map.nodes[j].label)));
        }
    }
}

void TestPropagationMapLayout::same_input_same_map()
{
    const MapInput input = synthetic_map_input(60);
    const PropagationMap first = PropagationMapLayout().layout(input);
    QVERIFY(first == PropagationMapLayout().layout(input));
}

void TestPropagationMapLayout::long_values_are_cut_in_the_label_only()
{
    MapInput input;
    const QString address = QString(100, u'a');
    // With one domain and one address, the nodes are term 0, domain 1 and address 2.
    input.domains = {{QStringLiteral("x.example"), {}, {}, {address}}};
    const PropagationMap map = PropagationMapLayout().layout(input);
    QCOMPARE(map.nodes[2].value, address);
    QCOMPARE(map.nodes[2].label.size(), PropagationMapLayout::MAX_LABEL_LENGTH);
    // The ellipsis counts towards MAX_LABEL_LENGTH, so a cut label keeps one character less of the
    // value.
    QVERIFY(map.nodes[2].label.endsWith(QChar(0x2026)));
    // The width follows the cut label, at 7.0 per character, and not the 100 characters of the
    // value.
    QCOMPARE(map.nodes[2].label_rect.width(), 7.0 * PropagationMapLayout::MAX_LABEL_LENGTH);
}

void TestPropagationMapLayout::bounds_hold_every_label()
{
    const PropagationMap map = PropagationMapLayout().layout(synthetic_map_input(20));
    for (const MapNode &node : map.nodes) {
        QVERIFY(map.bounds.contains(node.label_rect));
        QVERIFY(map.bounds.contains(node.anchor));
    }
}

// No application object is created, so the layout paths used here must work without one.
QTEST_APPLESS_MAIN(TestPropagationMapLayout)
#include "test_propagation_map_layout.moc"
