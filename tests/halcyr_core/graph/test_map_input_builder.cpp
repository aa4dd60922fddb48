/*
 * Checks how MapInputBuilder places the values of a scan under its domains. build() takes flat
 * lists of URLs and values, and Sources gives the domains where a value was seen; the value goes
 * under the matching domains, or adds to unattached_values if there are none. A domain can have
 * two names, the one shown on the map and the one the scan files under, and the last test covers
 * the case where they differ.
 */
#include "graph/map_input_builder.h"

#include <QtTest>

class TestMapInputBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_go_under_the_domains_they_were_seen_on();
    void domains_follow_the_text_map();
    void values_are_matched_under_the_domain_the_scan_filed_them();
};

void TestMapInputBuilder::values_go_under_the_domains_they_were_seen_on()
{
    MapInputBuilder::Sources sources;
    sources.email_domains = {
        {QStringLiteral("b@x.fr"), {QStringLiteral("a.example"), QStringLiteral("b.example")}},
        {QStringLiteral("a@x.fr"), {QStringLiteral("a.example")}},
        {QStringLiteral("old@x.fr"), {QStringLiteral("elsewhere.example")}},
    };
    sources.phone_domains = {{QStringLiteral("06 12 34 56 78"), {QStringLiteral("b.example")}}};
    const MapInput input = MapInputBuilder().build(
        QStringLiteral("terme"),
        {QStringLiteral("https://a.example/p"), QStringLiteral("https://b.example/q")},
        {QStringLiteral("b@x.fr"), QStringLiteral("a@x.fr"), QStringLiteral("b@x.fr"),
         QStringLiteral("old@x.fr")},
        {QStringLiteral("06 12 34 56 78")}, {QStringLiteral("1 rue X")}, sources);

    QCOMPARE(input.query, QStringLiteral("terme"));
    QCOMPARE(input.domains.size(), 2);
    QCOMPARE(input.domains[0].emails, QStringList({"a@x.fr", "b@x.fr"}));
    QCOMPARE(input.domains[0].phones, QStringList());
    QCOMPARE(input.domains[1].emails, QStringList({"b@x.fr"}));
    QCOMPARE(input.domains[1].phones, QStringList({"06 12 34 56 78"}));
    // "old@x.fr" was seen only off the observed domains; the address has no known source.
    QCOMPARE(input.unattached_values, 2);
}

void TestMapInputBuilder::domains_follow_the_text_map()
{
    const MapInput input = MapInputBuilder().build(
        QString(),
        {QStringLiteral("https://www.Zeta.example/1"), QStringLiteral("not a url"),
         QStringLiteral("https://alpha.example/"), QStringLiteral("https://zeta.example/2")},
        {}, {}, {}, {});
    // The first and last URLs both become "zeta.example", which keeps its first place ahead of
    // "alpha.example"; the text that is no URL adds no domain.
    QCOMPARE(input.domains.size(), 2);
    QCOMPARE(input.domains[0].domain, QStringLiteral("zeta.example"));
    QCOMPARE(input.domains[1].domain, QStringLiteral("alpha.example"));
}

// A scan files what it finds on "http://WWW.Site.fr/" and "https://site.fr/" under "site.fr"; the
// map names those URLs' domains "www.site.fr" and "site.fr", and the value goes under both.
void TestMapInputBuilder::values_are_matched_under_the_domain_the_scan_filed_them()
{
    const QStringList urls
        = {QStringLiteral("http://WWW.Site.fr/"), QStringLiteral("https://site.fr/"),
           QStringLiteral("https://evil@autre.fr/")};
    QCOMPARE(MapInputBuilder::contact_domains(urls),
             QSet<QString>({QStringLiteral("site.fr"), QStringLiteral("autre.fr")}));
    MapInputBuilder::Sources sources;
    sources.email_domains = {{QStringLiteral("dpo@site.fr"), {QStringLiteral("site.fr")}},
                             {QStringLiteral("x@autre.fr"), {QStringLiteral("autre.fr")}}};
    const MapInput input = MapInputBuilder().build(
        QString(), urls, {QStringLiteral("dpo@site.fr"), QStringLiteral("x@autre.fr")}, {}, {},
        sources);
    QCOMPARE(input.domains.size(), 3);
    QCOMPARE(input.domains[0].domain, QStringLiteral("www.site.fr"));
    QCOMPARE(input.domains[0].emails, QStringList({"dpo@site.fr"}));
    QCOMPARE(input.domains[1].domain, QStringLiteral("site.fr"));
    QCOMPARE(input.domains[1].emails, QStringList({"dpo@site.fr"}));
    QCOMPARE(input.domains[2].domain, QStringLiteral("autre.fr"));
    QCOMPARE(input.domains[2].emails, QStringList({"x@autre.fr"}));
    QCOMPARE(input.unattached_values, 0);
}

QTEST_APPLESS_MAIN(TestMapInputBuilder)
#include "test_map_input_builder.moc"
