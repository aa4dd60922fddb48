#include "database/database_manager.h"
#include "intelligence/domain_memory.h"
#include "intelligence/term_snapshots.h"
#include "support/temp_workdir.h"

#include <QtTest>

class TestTermSnapshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldest_first_for_one_term();
};

void TestTermSnapshots::oldest_first_for_one_term()
{
    TempWorkdir workdir;
    DatabaseManager db(QStringLiteral("data/test.sqlite3"));
    DomainMemory memory(db);
    memory.save_snapshot(QStringLiteral("Camille"), 10, 1, 0, 0, 2, QString());
    memory.save_snapshot(QStringLiteral("autre"), 99, 9, 9, 9, 9, QString());
    memory.save_snapshot(QStringLiteral("Camille"), 12, 2, 1, 0, 3, QString());
    memory.save_snapshot(QStringLiteral("camille"), 50, 5, 5, 5, 5, QString());
    memory.save_snapshot(QStringLiteral("Camille"), 14, 3, 1, 1, 4, QString());

    TermSnapshots snapshots(db);
    QList<qint64> urls;
    for (const ScanSnapshot &snapshot : snapshots.of_query(QStringLiteral("Camille")))
        urls << snapshot.total_urls;
    QCOMPARE(urls, QList<qint64>({10, 12, 14}));

    const QList<ScanSnapshot> latest = snapshots.of_query(QStringLiteral("Camille"), 2);
    QCOMPARE(latest.size(), 2);
    QCOMPARE(latest[0].total_urls, 12);
    QCOMPARE(latest[1].total_emails, 3);
    QCOMPARE(latest[1].high_priority, 4);
    QVERIFY(snapshots.of_query(QStringLiteral("personne")).isEmpty());
}

QTEST_GUILESS_MAIN(TestTermSnapshots)
#include "test_term_snapshots.moc"
