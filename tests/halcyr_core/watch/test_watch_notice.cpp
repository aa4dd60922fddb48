// The notification text of a watch: one sentence per count that is not zero, in a fixed
// order, joined by one space.

#include "watch/watch_notice.h"

#include <QtTest>

// Runs watch_notice_text() on one row of counts at a time and compares the whole sentence text.
// The rows set each count alone, then two that are apart, then all five, so a missing, misplaced
// or extra sentence shows up.
class TestWatchNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void text_data();
    void text();
};

void TestWatchNotice::text_data()
{
    QTest::addColumn<WatchCounts>("counts");
    QTest::addColumn<QString>("expected");

    const QString fresh = QStringLiteral("🎯 3 nouvelle(s) page(s) montrent votre identifiant.");
    const QString again = QStringLiteral("🔁 2 page(s) le montrent à nouveau.");
    const QString verified = QStringLiteral("✅ 1 suppression(s) vérifiée(s).");
    const QString late = QStringLiteral("⏰ 4 demande(s) en retard.");

    // The braces fill WatchCounts in the order its members are declared: new, reappeared,
    // verified, still shown, late. With nothing to tell, the text is empty.
    QTest::newRow("nothing") << WatchCounts {} << QString();
    QTest::newRow("new pages alone") << WatchCounts {3, 0, 0, 0, 0} << fresh;
    QTest::newRow("reappeared alone") << WatchCounts {0, 2, 0, 0, 0} << again;
    QTest::newRow("verified removals alone") << WatchCounts {0, 0, 1, 0, 0} << verified;
    QTest::newRow("late requests alone") << WatchCounts {0, 0, 0, 0, 4} << late;
    // Pages still shown are counted but not told.
    QTest::newRow("still shown alone") << WatchCounts {0, 0, 0, 5, 0} << QString();
    // The sentences skipped in between must leave no extra space.
    QTest::newRow("first and last") << WatchCounts {3, 0, 0, 0, 4} << fresh + " " + late;
    // The 5 pages still shown add nothing between the other sentences.
    QTest::newRow("all") << WatchCounts {3, 2, 1, 5, 4}
                         << QStringList {fresh, again, verified, late}.join(' ');
}

void TestWatchNotice::text()
{
    QFETCH(WatchCounts, counts);
    QFETCH(QString, expected);
    QCOMPARE(watch_notice_text(counts), expected);
}

QTEST_GUILESS_MAIN(TestWatchNotice)
#include "test_watch_notice.moc"
