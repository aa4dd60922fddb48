/*
 * Pins the output of CoreGraph: the domain read from a URL, the text map and the table of counts
 * per domain. The map tests go from empty input through a small scan to lists long enough to be
 * capped, and compare whole texts, so a changed space, accent or box character fails. The order
 * differs between the two outputs: the map keeps domains as first seen and sorts the other values,
 * while the matrix sorts its domains. Each test builds its own CoreGraph, so none relies on what
 * another left behind.
 */
#include "graph/core_graph.h"

#include <QtTest>

class TestCoreGraph : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void domain_from_url_data();
    void domain_from_url();
    void map_of_nothing();
    void map_of_a_small_scan();
    void map_caps_each_section();
    void map_sorts_by_code_point();
    void domain_matrix();
    void domain_matrix_without_maps();
};

namespace {

// Writes a row as "domain emails phones addresses", such as "b.fr 2 1 0", so that QCOMPARE works
// on plain string lists and can show the entry that differs.
QStringList matrix_lines(const QList<DomainCountRow> &rows)
{
    QStringList lines;
    for (const DomainCountRow &row : rows)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(row.domain)
                     .arg(row.emails)
                     .arg(row.phones)
                     .arg(row.addresses);
    return lines;
}

} // namespace

void TestCoreGraph::domain_from_url_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");

    QTest::newRow("www removed, then lower-cased") << "https://www.Example.COM/x"
                                                   << "example.com";
    QTest::newRow("upper-case WWW kept, lower-cased") << "https://WWW.Example.com/"
                                                      << "www.example.com";
    QTest::newRow("upper-case scheme") << "HTTPS://WWW.SITE.FR"
                                       << "www.site.fr";
    QTest::newRow("www inside the host") << "https://fr.www.site.fr"
                                         << "fr.site.fr";
    QTest::newRow("user part dropped, port kept") << "https://Jean@www.Site.fr:8080/a"
                                                  << "site.fr:8080";
    // The host ends at the "?", so the slash inside the query plays no part.
    QTest::newRow("query and fragment cut") << "http://site.fr?q=a/b#c"
                                            << "site.fr";
    QTest::newRow("scheme-relative") << "//www.site.fr/x"
                                     << "site.fr";
    QTest::newRow("IPv6 host") << "https://[::1]:8080/"
                               << "[::1]:8080";
    // Without "//" there is no host to read, and the result is empty even though the text looks
    // like a site.
    QTest::newRow("no //") << "www.site.fr/page"
                           << "";
    QTest::newRow("mailto") << "mailto:jean@site.fr"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unclosed bracket") << "https://[::1/x"
                                      << "";
    QTest::newRow("unopened bracket") << "https://::1]/x"
                                      << "";
    // Brackets are accepted around an IP address only; a name between them gives an empty domain,
    // as unbalanced brackets do.
    QTest::newRow("bracketed host that is no address") << "https://[site.fr]/"
                                                       << "";
}

void TestCoreGraph::domain_from_url()
{
    QFETCH(QString, url);
    // QTEST reads the expected value from the "domain" column itself, which is why that column has
    // no QFETCH.
    QTEST(CoreGraph().domain_from_url(url), "domain");
}

void TestCoreGraph::map_of_nothing()
{
    // An empty query is replaced by a placeholder, and an empty section keeps its heading with one
    // line saying so. The text ends without a newline.
    QCOMPARE(CoreGraph().build_graph_text({}, {}, {}, {}, {}),
             QStringLiteral("CARTE DE PROPAGATION DES DONNÉES PUBLIQUES\n"
                            "\n"
                            "Recherche centrale : [recherche inconnue]\n"
                            "\n"
                            "┌─ DOMAINES OBSERVÉS\n"
                            "│  └─ Aucun domaine\n"
                            "\n"
                            "┌─ EMAILS COLLECTÉS\n"
                            "│  └─ Aucun email\n"
                            "\n"
                            "┌─ TÉLÉPHONES COLLECTÉS\n"
                            "│  └─ Aucun téléphone\n"
                            "\n"
                            "┌─ ADRESSES COLLECTÉES\n"
                            "│  └─ Aucune adresse\n"
                            "\n"
                            "Résumé :\n"
                            "- Domaines : 0\n"
                            "- Emails : 0\n"
                            "- Téléphones : 0\n"
                            "- Adresses : 0"));
}

void TestCoreGraph::map_of_a_small_scan()
{
    const QStringList urls {QStringLiteral("https://www.Site-B.fr/a"),
                            QStringLiteral("https://site-a.fr/"),
                            QStringLiteral("https://site-b.fr/b"),
                            QStringLiteral("not a url"),
                            QStringLiteral("https://[broken/x"),
                            QStringLiteral("https://WWW.site-c.fr/"),
                            QString()};
    // The repeated address is listed and counted once, and sorting puts "anne" ahead of "zoe".
    const QStringList emails {QStringLiteral("zoe@site-a.fr"), QStringLiteral("anne@site-b.fr"),
                              QStringLiteral("zoe@site-a.fr")};
    const QStringList phones {QStringLiteral("06 12 34 56 78"), QStringLiteral("01 23 45 67 89")};

    // Even the last entry of a section is drawn with "├─"; "└─" appears only on the line for an
    // empty section.
    QCOMPARE(CoreGraph().build_graph_text(QStringLiteral("jean dupont"), urls, emails, phones, {}),
             QStringLiteral("CARTE DE PROPAGATION DES DONNÉES PUBLIQUES\n"
                            "\n"
                            "Recherche centrale : jean dupont\n"
                            "\n"
                            "┌─ DOMAINES OBSERVÉS\n"
                            "│  ├─ site-b.fr\n"
                            "│  ├─ site-a.fr\n"
                            "│  ├─ www.site-c.fr\n"
                            "\n"
                            "┌─ EMAILS COLLECTÉS\n"
                            "│  ├─ anne@site-b.fr\n"
                            "│  ├─ zoe@site-a.fr\n"
                            "\n"
                            "┌─ TÉLÉPHONES COLLECTÉS\n"
                            "│  ├─ 01 23 45 67 89\n"
                            "│  ├─ 06 12 34 56 78\n"
                            "\n"
                            "┌─ ADRESSES COLLECTÉES\n"
                            "│  └─ Aucune adresse\n"
                            "\n"
                            "Résumé :\n"
                            "- Domaines : 3\n"
                            "- Emails : 2\n"
                            "- Téléphones : 2\n"
                            "- Adresses : 0"));
}

// Shows that the caps limit the lines listed and not the totals, and that repeats are removed
// before the caps apply. Capping the raw URLs at 40 would leave only 20 domains, as they come in
// pairs.
void TestCoreGraph::map_caps_each_section()
{
    // Every list comes in reverse order and twice over; domains also come with and
    // without "www.".
    const auto number = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')); };
    QStringList urls, emails, phones, addresses;
    for (int i = 45; i >= 1; --i) {
        urls << QStringLiteral("https://www.d%1.fr/page").arg(number(i))
             << QStringLiteral("https://d%1.fr/").arg(number(i));
    }
    for (int round = 0; round < 2; ++round) {
        // The numbers are padded to two digits, so text order equals number order. Counting down
        // means the rising order expected below can only come from the map's own sort.
        for (int i = 55; i >= 1; --i) {
            emails << QStringLiteral("e%1@site.fr").arg(number(i));
            phones << QStringLiteral("06 00 00 00 %1").arg(number(i));
        }
        for (int i = 35; i >= 1; --i)
            addresses << QStringLiteral("%1 rue de la Paix 75002 Paris").arg(number(i));
    }

    QStringList expected {QStringLiteral("CARTE DE PROPAGATION DES DONNÉES PUBLIQUES"), QString(),
                          QStringLiteral("Recherche centrale : dupont"), QString(),
                          QStringLiteral("┌─ DOMAINES OBSERVÉS")};
    // Domains are not sorted: the 40 first seen are kept, d45 down to d06, and d05 to d01 are left
    // out.
    for (int i = 45; i > 5; --i)
        expected << QStringLiteral("│  ├─ d%1.fr").arg(number(i));
    expected << QString() << QStringLiteral("┌─ EMAILS COLLECTÉS");
    // Sorting comes before the cap, so e01 to e50 remain. Capping the input order first would have
    // kept e55 down to e06.
    for (int i = 1; i <= 50; ++i)
        expected << QStringLiteral("│  ├─ e%1@site.fr").arg(number(i));
    expected << QString() << QStringLiteral("┌─ TÉLÉPHONES COLLECTÉS");
    for (int i = 1; i <= 50; ++i)
        expected << QStringLiteral("│  ├─ 06 00 00 00 %1").arg(number(i));
    expected << QString() << QStringLiteral("┌─ ADRESSES COLLECTÉES");
    for (int i = 1; i <= 30; ++i)
        expected << QStringLiteral("│  ├─ %1 rue de la Paix 75002 Paris").arg(number(i));
    // The totals count distinct values before the cap: 55 e-mails, neither the 50 listed nor the
    // 110 passed in.
    expected << QString() << QStringLiteral("Résumé :") << QStringLiteral("- Domaines : 45")
             << QStringLiteral("- Emails : 55") << QStringLiteral("- Téléphones : 55")
             << QStringLiteral("- Adresses : 35");

    const QString map
        = CoreGraph().build_graph_text(QStringLiteral("dupont"), urls, emails, phones, addresses);

    // Comparing line by line lets a failure point at the first line that differs.
    QCOMPARE(map.split(u'\n'), expected);
    QVERIFY(!map.endsWith(u'\n'));
}

void TestCoreGraph::map_sorts_by_code_point()
{
    // The emoji is U+1F600, stored as a surrogate pair starting with 0xD83D. Comparing UTF-16
    // units would put it before U+FF01; comparing code points puts it after.
    const QStringList emails {QStringLiteral("z@x.fr"), QStringLiteral("😀@x.fr"),
                              QStringLiteral("\uFF01@x.fr"), QStringLiteral("é@x.fr"),
                              QStringLiteral("A@x.fr")};

    const QStringList lines = CoreGraph().build_graph_text({}, {}, emails, {}, {}).split(u'\n');

    const qsizetype heading = lines.indexOf(QStringLiteral("┌─ EMAILS COLLECTÉS"));
    // Takes the five lines below the heading. If the heading were missing, indexOf would give -1
    // and the slice would start at the title, so the comparison would still fail.
    QCOMPARE(lines.mid(heading + 1, 5),
             QStringList({QStringLiteral("│  ├─ A@x.fr"), QStringLiteral("│  ├─ z@x.fr"),
                          QStringLiteral("│  ├─ é@x.fr"), QStringLiteral("│  ├─ \uFF01@x.fr"),
                          QStringLiteral("│  ├─ 😀@x.fr")}));
}

void TestCoreGraph::domain_matrix()
{
    // The two b.fr URLs share one row and "bad" gives none. The rows come out sorted, although
    // b.fr is seen first.
    const QStringList urls {QStringLiteral("https://www.b.fr/1"), QStringLiteral("https://a.fr/"),
                            QStringLiteral("https://b.fr/2"), QStringLiteral("bad"),
                            QStringLiteral("https://c.fr")};
    // "unseen.fr" has an e-mail but no URL. Rows come from the URLs alone, so it must not appear.
    const CoreGraph::ValuesByDomain emails {
        {QStringLiteral("b.fr"), {QStringLiteral("x@b.fr"), QStringLiteral("y@b.fr")}},
        {QStringLiteral("a.fr"), {QStringLiteral("z@a.fr")}},
        {QStringLiteral("unseen.fr"), {QStringLiteral("q@unseen.fr")}}};
    const CoreGraph::ValuesByDomain phones {{QStringLiteral("b.fr"), {QStringLiteral("01")}}};
    // The matrix counts entries as given: the same address twice makes 2, whereas the map counts
    // distinct values.
    const CoreGraph::ValuesByDomain addresses {
        {QStringLiteral("c.fr"), {QStringLiteral("1 rue A"), QStringLiteral("1 rue A")}}};

    QCOMPARE(matrix_lines(CoreGraph().build_domain_matrix(urls, emails, phones, addresses)),
             QStringList({"a.fr 1 0 0", "b.fr 2 1 0", "c.fr 0 0 2"}));
}

void TestCoreGraph::domain_matrix_without_maps()
{
    const QStringList urls {QStringLiteral("https://z.fr"), QStringLiteral("https://é.fr"),
                            QStringLiteral("https://a.fr")};

    // Left-out maps count as empty, so the domains still get rows of zeros. "é" sorts after "z"
    // because the order does not follow French spelling rules.
    QCOMPARE(matrix_lines(CoreGraph().build_domain_matrix(urls)),
             QStringList({"a.fr 0 0 0", "z.fr 0 0 0", "é.fr 0 0 0"}));
}

QTEST_GUILESS_MAIN(TestCoreGraph)
#include "test_core_graph.moc"
