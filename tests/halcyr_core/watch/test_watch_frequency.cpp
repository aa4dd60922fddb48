// How often the watch runs: its words, its systemd calendar, and when a watch is due.

#include "watch/watch_frequency.h"

#include <QtTest>

// Checks what each WatchFrequency value turns into, and when a watch is due. Two of the tests are
// table-driven: Qt Test runs the `_data` slot first, then the slot of the same name once per row,
// where QFETCH reads the columns by name. The remaining test pins the list of frequencies, the
// default, and the strings that must not be read as a key. The dates are fixed, so no result
// depends on the day the tests run.
class TestWatchFrequency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_each_frequency_data();
    void names_each_frequency();
    void reads_back_only_its_own_words();
    void is_due_data();
    void is_due();
};

void TestWatchFrequency::names_each_frequency_data()
{
    QTest::addColumn<WatchFrequency>("frequency");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("on_calendar");
    QTest::addColumn<QDateTime>("next_after_31_january");
    // One day after 31 January 2027 at 9:30 is 1 February; the time of day is kept.
    QTest::newRow("daily") << WatchFrequency::Daily << "chaque jour"
                           << "daily" << QDateTime(QDate(2027, 2, 1), QTime(9, 30));
    // 31 January plus seven days is 7 February.
    QTest::newRow("weekly") << WatchFrequency::Weekly << "chaque semaine"
                            << "weekly" << QDateTime(QDate(2027, 2, 7), QTime(9, 30));
    // A calendar month, to the last day of a shorter one.
    QTest::newRow("monthly") << WatchFrequency::Monthly << "chaque mois"
                             << "monthly" << QDateTime(QDate(2027, 2, 28), QTime(9, 30));
}

void TestWatchFrequency::names_each_frequency()
{
    QFETCH(WatchFrequency, frequency);
    QFETCH(QString, label);
    QFETCH(QString, on_calendar);
    QFETCH(QDateTime, next_after_31_january);
    QCOMPARE(watch_frequency::label(frequency), label);
    QCOMPARE(watch_frequency::on_calendar(frequency), on_calendar);
    QCOMPARE(watch_frequency::next_after(frequency, QDateTime(QDate(2027, 1, 31), QTime(9, 30))),
             next_after_31_january);
    // A key must read back as the frequency it was made from.
    QCOMPARE(watch_frequency::from_key(watch_frequency::key(frequency)), frequency);
}

void TestWatchFrequency::reads_back_only_its_own_words()
{
    // The list comparison checks the order too, shortest interval first.
    QCOMPARE(watch_frequency::all(),
             (QList<WatchFrequency> {WatchFrequency::Daily, WatchFrequency::Weekly,
                                     WatchFrequency::Monthly}));
    QCOMPARE(watch_frequency::DEFAULT, WatchFrequency::Weekly);
    QCOMPARE(watch_frequency::from_key(QString()), std::nullopt);
    // Reading is case-sensitive, and the French label below is not a key either.
    QCOMPARE(watch_frequency::from_key(QStringLiteral("Weekly")), std::nullopt);
    QCOMPARE(watch_frequency::from_key(QStringLiteral("chaque semaine")), std::nullopt);
}

void TestWatchFrequency::is_due_data()
{
    QTest::addColumn<WatchFrequency>("frequency");
    QTest::addColumn<QDateTime>("last");
    QTest::addColumn<bool>("due");
    // These two values must stay equal to the "now" that is_due() passes, since each row is placed
    // relative to it.
    const QDate day(2027, 3, 15);
    const QTime noon(12, 0);
    // A null QDateTime stands for a watch that never ran.
    QTest::newRow("never run") << WatchFrequency::Monthly << QDateTime() << true;
    // 14 March at 12:01 is one minute short of a day before noon on the 15th.
    QTest::newRow("daily, 23 h 59 ago")
        << WatchFrequency::Daily << QDateTime(day.addDays(-1), noon.addSecs(60)) << false;
    QTest::newRow("daily, a day ago")
        << WatchFrequency::Daily << QDateTime(day.addDays(-1), noon) << true;
    QTest::newRow("weekly, six days ago")
        << WatchFrequency::Weekly << QDateTime(day.addDays(-6), noon) << false;
    // The limit itself counts: exactly seven days is due.
    QTest::newRow("weekly, a week ago")
        << WatchFrequency::Weekly << QDateTime(day.addDays(-7), noon) << true;
    // 15 February to 15 March is 28 days: a month, though less than four weeks and a half.
    QTest::newRow("monthly, a calendar month ago")
        << WatchFrequency::Monthly << QDateTime(day.addMonths(-1), noon) << true;
    // 15 February at 12:01 plus a month is 15 March at 12:01, a minute after "now".
    QTest::newRow("monthly, a month less a minute ago")
        << WatchFrequency::Monthly << QDateTime(day.addMonths(-1), noon.addSecs(60)) << false;
    // A last run in the future, here 17 March, is due at once; adding a week to it would hold the
    // watch back until 24 March.
    QTest::newRow("clock set back")
        << WatchFrequency::Weekly << QDateTime(day.addDays(2), noon) << true;
}

void TestWatchFrequency::is_due()
{
    QFETCH(WatchFrequency, frequency);
    QFETCH(QDateTime, last);
    QFETCH(bool, due);
    QCOMPARE(watch_frequency::is_due(frequency, last, QDateTime(QDate(2027, 3, 15), QTime(12, 0))),
             due);
}

QTEST_GUILESS_MAIN(TestWatchFrequency)
#include "test_watch_frequency.moc"
