#include "privacy/removal_deadline.h"

#include <QtTest>

class TestRemovalDeadline : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void one_month_after_data();
    void one_month_after();
    void stamps_data();
    void stamps();
    void lateness_data();
    void lateness();
};

void TestRemovalDeadline::one_month_after_data()
{
    QTest::addColumn<QDate>("sent");
    QTest::addColumn<QDate>("deadline");
    QTest::newRow("mid-month") << QDate(2025, 5, 15) << QDate(2025, 6, 15);
    QTest::newRow("31 January, common year") << QDate(2025, 1, 31) << QDate(2025, 2, 28);
    QTest::newRow("31 January, leap year") << QDate(2024, 1, 31) << QDate(2024, 2, 29);
    QTest::newRow("30 January, leap year") << QDate(2024, 1, 30) << QDate(2024, 2, 29);
    QTest::newRow("29 January, common year") << QDate(2023, 1, 29) << QDate(2023, 2, 28);
    QTest::newRow("century not leap") << QDate(2100, 1, 31) << QDate(2100, 2, 28);
    QTest::newRow("400-year leap") << QDate(2000, 1, 31) << QDate(2000, 2, 29);
    QTest::newRow("29 February") << QDate(2024, 2, 29) << QDate(2024, 3, 29);
    QTest::newRow("28 February, common year") << QDate(2025, 2, 28) << QDate(2025, 3, 28);
    QTest::newRow("31 March to 30 April") << QDate(2025, 3, 31) << QDate(2025, 4, 30);
    QTest::newRow("31 August to 30 September") << QDate(2025, 8, 31) << QDate(2025, 9, 30);
    QTest::newRow("30 November") << QDate(2025, 11, 30) << QDate(2025, 12, 30);
    QTest::newRow("year's end") << QDate(2025, 12, 31) << QDate(2026, 1, 31);
    QTest::newRow("mid-December") << QDate(2025, 12, 15) << QDate(2026, 1, 15);
}

void TestRemovalDeadline::one_month_after()
{
    QFETCH(QDate, sent);
    QFETCH(QDate, deadline);
    QCOMPARE(RemovalDeadline::one_month_after(sent), deadline);
    RemovalRequestRow row;
    row.sent_at = sent.toString(Qt::ISODate) + QStringLiteral("T23:59:59");
    QCOMPARE(RemovalDeadline::deadline(row), deadline);
}

void TestRemovalDeadline::stamps_data()
{
    QTest::addColumn<QString>("created_at");
    QTest::addColumn<QString>("sent_at");
    QTest::addColumn<QDate>("first_request");
    QTest::addColumn<QDate>("deadline");
    QTest::newRow("never sent") << "2025-03-14T09:30:05"
                                << "" << QDate(2025, 3, 14) << QDate();
    QTest::newRow("sent later") << "2025-03-14T09:30:05"
                                << "2025-04-30T00:00:00" << QDate(2025, 4, 30)
                                << QDate(2025, 5, 30);
    QTest::newRow("malformed sent stamp") << "2025-03-14T09:30:05"
                                          << "14/04/2025" << QDate(2025, 3, 14) << QDate();
}

void TestRemovalDeadline::stamps()
{
    QFETCH(QString, created_at);
    QFETCH(QString, sent_at);
    QFETCH(QDate, first_request);
    QFETCH(QDate, deadline);
    RemovalRequestRow row;
    row.created_at = created_at;
    row.sent_at = sent_at;
    QCOMPARE(RemovalDeadline::first_request_date(row), first_request);
    QCOMPARE(RemovalDeadline::deadline(row), deadline);
}

void TestRemovalDeadline::lateness_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sent_at");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("late");
    const QString sent = QStringLiteral("2024-01-31T18:00:00"); // deadline 29/02/2024
    QTest::newRow("sent, on the deadline") << "envoyée" << sent << QDate(2024, 2, 29) << false;
    QTest::newRow("sent, day after") << "envoyée" << sent << QDate(2024, 3, 1) << true;
    QTest::newRow("followed up, day after") << "relancée" << sent << QDate(2024, 3, 1) << true;
    QTest::newRow("followed up, next year") << "relancée" << sent << QDate(2025, 1, 1) << true;
    QTest::newRow("removed") << "supprimée" << sent << QDate(2024, 6, 1) << false;
    QTest::newRow("refused") << "refusée" << sent << QDate(2024, 6, 1) << false;
    QTest::newRow("prepared, stamp left over") << "préparée" << sent << QDate(2024, 6, 1) << false;
    QTest::newRow("sent without stamp") << "envoyée"
                                        << "" << QDate(2024, 6, 1) << false;
    QTest::newRow("sent 31 December, 31 January")
        << "envoyée"
        << "2025-12-31T10:00:00" << QDate(2026, 1, 31) << false;
    QTest::newRow("sent 31 December, 1 February")
        << "envoyée"
        << "2025-12-31T10:00:00" << QDate(2026, 2, 1) << true;
}

void TestRemovalDeadline::lateness()
{
    QFETCH(QString, status);
    QFETCH(QString, sent_at);
    QFETCH(QDate, today);
    QFETCH(bool, late);
    RemovalRequestRow row;
    row.status = status;
    row.created_at = QStringLiteral("2024-01-02T08:00:00");
    row.sent_at = sent_at;
    QCOMPARE(RemovalDeadline::is_late(row, today), late);
}

QTEST_APPLESS_MAIN(TestRemovalDeadline)
#include "test_removal_deadline.moc"
