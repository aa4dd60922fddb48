#include "database/database_manager.h"
#include "intelligence/entity_memory.h"
#include "intelligence/scan_delta_report.h"
#include "support/temp_workdir.h"

#include <QtTest>

class TestScanDeltaReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapshot_text_data();
    void snapshot_text();
    void domain_count_data();
    void domain_count();
    void history_text();
    void history_text_without_rows();
    void save_stores_counts_and_the_memory_snapshot();
};

void TestScanDeltaReport::snapshot_text_data()
{
    QTest::addColumn<QList<EntityTypeCount>>("counts");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty memory") << QList<EntityTypeCount>() << "Snapshot Memory 2.0 : {}";
    QTest::newRow("one kind") << QList<EntityTypeCount> {{"email", 12}}
                              << "Snapshot Memory 2.0 : {'email': 12}";
    QTest::newRow("kinds in the given order")
        << QList<EntityTypeCount> {{"address", 1}, {"email", 2}}
        << "Snapshot Memory 2.0 : {'address': 1, 'email': 2}";
    QTest::newRow("placeholder-like kind kept as is")
        << QList<EntityTypeCount> {{"%2", 3}} << "Snapshot Memory 2.0 : {'%2': 3}";
}

void TestScanDeltaReport::snapshot_text()
{
    QFETCH(QList<EntityTypeCount>, counts);
    QTEST(ScanDeltaReport::snapshot_text(counts), "expected");
}

void TestScanDeltaReport::domain_count_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("none") << QStringList() << qint64(0);
    QTest::newRow("www and case folded")
        << QStringList {"https://www.Site.fr/a", "http://site.fr/b", "https://SITE.FR"}
        << qint64(1);
    QTest::newRow("distinct domains")
        << QStringList {"https://a.fr", "https://b.fr/x"} << qint64(2);
    QTest::newRow("URLs without a domain skipped")
        << QStringList {"", "mailto:a@b.fr", "http://[::1", "https://a.fr"} << qint64(1);
}

void TestScanDeltaReport::domain_count()
{
    QFETCH(QStringList, urls);
    QTEST(ScanDeltaReport::domain_count(urls), "expected");
}

void TestScanDeltaReport::history_text()
{
    const QList<ScanDelta> deltas = {
        {"2024-05-02T09:00:00", "jean dupont", 2, 1, 0, 4, "Snapshot Memory 2.0 : {'email': 2}"},
        {"2024-05-01T08:00:00", "06 12 34 56 78", 0, 0, 0, 0, ""},
    };
    QCOMPARE(ScanDeltaReport::history_text(deltas),
             QStringLiteral("02/05/2024 09:00 — jean dupont\n"
                            "Nouveaux emails: 2 | téléphones: 1 | adresses: 0 | domaines: 4\n"
                            "Snapshot Memory 2.0 : {'email': 2}\n"
                            "\n"
                            "01/05/2024 08:00 — 06 12 34 56 78\n"
                            "Nouveaux emails: 0 | téléphones: 0 | adresses: 0 | domaines: 0"));
}

void TestScanDeltaReport::history_text_without_rows()
{
    QCOMPARE(ScanDeltaReport::history_text({}), QStringLiteral("Aucune nouveauté enregistrée."));
}

void TestScanDeltaReport::save_stores_counts_and_the_memory_snapshot()
{
    TempWorkdir workdir;
    DatabaseManager db(QStringLiteral("data/test.sqlite3"));
    EntityMemory memory(db);
    memory.remember(QStringLiteral("email"), QStringLiteral("a@site.fr"), "https://site.fr");
    memory.remember(QStringLiteral("email"), QStringLiteral("b@site.fr"), "https://site.fr");
    memory.remember(QStringLiteral("address"), QStringLiteral("1 rue X 75001 Paris"));

    ScanDeltaReport::save(memory, QStringLiteral("jean"), 5, 4, 3,
                          {"https://www.a.fr", "https://a.fr/x", "https://b.fr"});

    const QList<ScanDelta> deltas = memory.list_deltas();
    QCOMPARE(deltas.size(), 1);
    QCOMPARE(deltas[0].query, QStringLiteral("jean"));
    QCOMPARE(deltas[0].new_emails, qint64(5));
    QCOMPARE(deltas[0].new_phones, qint64(4));
    QCOMPARE(deltas[0].new_addresses, qint64(3));
    QCOMPARE(deltas[0].new_domains, qint64(2));
    QCOMPARE(deltas[0].delta_report,
             QStringLiteral("Snapshot Memory 2.0 : {'address': 1, 'email': 2}"));
}

QTEST_GUILESS_MAIN(TestScanDeltaReport)
#include "test_scan_delta_report.moc"
