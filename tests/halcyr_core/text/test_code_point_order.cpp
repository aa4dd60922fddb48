/*
 * Checks that code_point_less and its functor form CodePointLess order strings by Unicode code
 * point, which differs from comparing the UTF-16 units that QString stores. Each row names a pair
 * in ascending order.
 */
#include "text/code_point_order.h"

#include <QtTest>

class TestCodePointOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order_data();
    void order();
};

void TestCodePointOrder::order_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");

    QTest::newRow("ASCII") << "a@x.fr"
                           << "b@x.fr";
    QTest::newRow("capital before small") << "Z"
                                          << "a";
    QTest::newRow("prefix first") << "abc"
                                  << "abcd";
    QTest::newRow("empty first") << ""
                                 << "a";
    QTest::newRow("accent after ASCII") << "z"
                                        << "é";
    // 😀 is U+1F600, stored as the surrogates D83D DE00. Compared by unit, D83D would come before
    // E000; by code point, 1F600 comes after it.
    QTest::newRow("private use before a supplementary character") << "\uE000"
                                                                  << "😀";
    QTest::newRow("U+FFFF before a supplementary character") << "\uFFFF"
                                                             << "😀";
    QTest::newRow("supplementary characters among themselves") << "😀"
                                                               << "😁";
    QTest::newRow("difference after a long shared prefix")
        << "https://www.google.com/search?q=%22a%22"
        << "https://www.google.com/search?q=%22b%22";
}

void TestCodePointOrder::order()
{
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    // Besides the order itself, the reverse and the equal case must be false, as sorting and
    // ordered containers require of a strict comparison.
    QVERIFY(code_point_less(lower, higher));
    QVERIFY(!code_point_less(higher, lower));
    QVERIFY(!code_point_less(lower, lower));
    QVERIFY(CodePointLess()(lower, higher));
}

QTEST_GUILESS_MAIN(TestCodePointOrder)
#include "test_code_point_order.moc"
