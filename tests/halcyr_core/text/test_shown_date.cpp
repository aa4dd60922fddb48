/*
 * Checks how dates are turned into French day-first text: shown_timestamp gives the day and the
 * time to the minute, shown_day the day alone, and shown_date formats a QDate. Text that cannot be
 * read as a timestamp comes back unchanged from both string functions.
 */
#include "text/shown_date.h"

#include <QDateTime>
#include <QtTest>

class TestShownDate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stored_timestamps_data();
    void stored_timestamps();
    void timestamp_with_a_zone_is_shown_in_local_time();
    void dates();
};

void TestShownDate::stored_timestamps_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("moment");
    QTest::addColumn<QString>("day");
    // Seconds are cut off, not rounded, and the T is replaced by a space.
    QTest::newRow("stored form") << "2025-03-14T09:30:05"
                                 << "14/03/2025 09:30"
                                 << "14/03/2025";
    QTest::newRow("space for the T") << "2025-03-14 09:30:05"
                                     << "14/03/2025 09:30"
                                     << "14/03/2025";
    QTest::newRow("fraction of a second") << "2025-03-14T09:30:05.123"
                                          << "14/03/2025 09:30"
                                          << "14/03/2025";
    QTest::newRow("without seconds") << "2025-03-14T09:30"
                                     << "14/03/2025 09:30"
                                     << "14/03/2025";
    QTest::newRow("surrounding spaces") << " 2025-03-14T09:30:05 "
                                        << "14/03/2025 09:30"
                                        << "14/03/2025";
    QTest::newRow("midnight, last day") << "2025-12-31T00:00:00"
                                        << "31/12/2025 00:00"
                                        << "31/12/2025";
    // No time was stored, so none is made up: the moment equals the day, without a 00:00. A stored
    // midnight, in the row above, does show its 00:00.
    QTest::newRow("date alone") << "2025-03-14"
                                << "14/03/2025"
                                << "14/03/2025";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("not a timestamp") << "hier soir"
                                     << "hier soir"
                                     << "hier soir";
    // 30 February is not rolled over into March; the text fails to parse and is returned as
    // stored.
    QTest::newRow("impossible day") << "2025-02-30T10:00:00"
                                    << "2025-02-30T10:00:00"
                                    << "2025-02-30T10:00:00";
    QTest::newRow("already shown") << "14/03/2025"
                                   << "14/03/2025"
                                   << "14/03/2025";
}

void TestShownDate::stored_timestamps()
{
    QFETCH(QString, stored);
    QFETCH(QString, moment);
    QFETCH(QString, day);
    QCOMPARE(shown_timestamp(stored), moment);
    QCOMPARE(shown_day(stored), day);
}

void TestShownDate::timestamp_with_a_zone_is_shown_in_local_time()
{
    const QDateTime utc(QDate(2025, 3, 14), QTime(23, 30), Qt::UTC);
    // The expected text is computed through toLocalTime, so the test holds in whatever zone the
    // machine uses. At UTC+1, for example, 23:30Z on the 14th shows as 15/03/2025 00:30.
    QCOMPARE(shown_timestamp(QStringLiteral("2025-03-14T23:30:00Z")),
             utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

void TestShownDate::dates()
{
    QCOMPARE(shown_date(QDate(2025, 1, 2)), QStringLiteral("02/01/2025"));
    // A null QDate gives empty text.
    QCOMPARE(shown_date(QDate()), QString());
}

QTEST_GUILESS_MAIN(TestShownDate)
#include "test_shown_date.moc"
