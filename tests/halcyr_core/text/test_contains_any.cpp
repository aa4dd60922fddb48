/*
 * Checks that contains_any finds at least one of the needles as a plain substring of the text,
 * with no regard to word boundaries.
 */
#include "text/contains_any.h"

#include <QtTest>

class TestContainsAny : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void substring_test_data();
    void substring_test();
};

void TestContainsAny::substring_test_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("needles");
    QTest::addColumn<bool>("expected");

    const QStringList words {"rgpd", "dpo"};
    QTest::newRow("whole word") << "page rgpd" << words << true;
    QTest::newRow("inside a word") << "monrgpdsite" << words << true;
    QTest::newRow("second needle") << "contact dpo" << words << true;
    QTest::newRow("none") << "contact" << words << false;
    // The comparison is exact, so a caller that wants to ignore case must bring text and needles
    // to the same case first.
    QTest::newRow("case counts") << "RGPD" << words << false;
    QTest::newRow("accented needle") << "démarchage" << QStringList {"démarchage"} << true;
    // With no needles nothing can match, so the answer is false whatever the text.
    QTest::newRow("no needles") << "rgpd" << QStringList() << false;
    QTest::newRow("empty text") << "" << words << false;
}

void TestContainsAny::substring_test()
{
    QFETCH(QString, text);
    QFETCH(QStringList, needles);
    QFETCH(bool, expected);
    QCOMPARE(contains_any(text, needles), expected);
}

QTEST_GUILESS_MAIN(TestContainsAny)
#include "test_contains_any.moc"
