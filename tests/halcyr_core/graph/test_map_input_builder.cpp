#include "graph/map_input_builder.h"

#include <QtTest>

class TestMapInputBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void values_go_under_the_domains_they_were_seen_on();
    void domains_follow_the_text_map();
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
    QCOMPARE(input.domains.size(), 2);
    QCOMPARE(input.domains[0].domain, QStringLiteral("zeta.example"));
    QCOMPARE(input.domains[1].domain, QStringLiteral("alpha.example"));
}

QTEST_APPLESS_MAIN(TestMapInputBuilder)
#include "test_map_input_builder.moc"
