/*
 * Checks which of several collected addresses best_recipient picks. QtTest calls choice() once per
 * row of choice_data(), passing the collected list and the address expected back. Together the
 * rows fix a ranking: privacy words in the local part come first, then "contact", then whatever
 * was collected first.
 */
#include "exposure/best_recipient.h"

#include <QtTest>

class TestBestRecipient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
};

void TestBestRecipient::choice_data()
{
    QTest::addColumn<QStringList>("collected");
    QTest::addColumn<QString>("best");

    // An empty list gives an empty string, so the caller needs no separate check before the call.
    QTest::newRow("none") << QStringList {} << "";
    QTest::newRow("only one") << QStringList {"ventes@site.fr"} << "ventes@site.fr";
    QTest::newRow("first collected when nothing is preferred")
        << QStringList {"ventes@site.fr", "jean@site.fr"} << "ventes@site.fr";
    QTest::newRow("contact before the first collected")
        << QStringList {"ventes@site.fr", "contact@site.fr"} << "contact@site.fr";
    QTest::newRow("privacy address before contact")
        << QStringList {"contact@site.fr", "rgpd@site.fr"} << "rgpd@site.fr";
    QTest::newRow("dpo before rgpd")
        << QStringList {"rgpd@site.fr", "dpo@site.fr"} << "dpo@site.fr";
    QTest::newRow("donnees before cnil")
        << QStringList {"cnil@site.fr", "donnees@site.fr"} << "donnees@site.fr";
    QTest::newRow("data-protection")
        << QStringList {"contact@site.fr", "data-protection@site.fr"} << "data-protection@site.fr";
    QTest::newRow("privacy") << QStringList {"info@site.fr", "privacy@site.fr"}
                             << "privacy@site.fr";
    // Case is ignored only for comparing; the address comes back with the capitals it was
    // collected with.
    QTest::newRow("local part compared without case")
        << QStringList {"contact@site.fr", "DPO@site.fr"} << "DPO@site.fr";
    // "dpo" at the start or end of a longer local part earns no rank, so the third address wins.
    QTest::newRow("local part must be whole")
        << QStringList {"dpo-office@site.fr", "mydpo@site.fr", "contact@site.fr"}
        << "contact@site.fr";
    QTest::newRow("domain holding a preferred word does not count")
        << QStringList {"jean@dpo.fr", "contact@site.fr"} << "contact@site.fr";
}

void TestBestRecipient::choice()
{
    QFETCH(QStringList, collected);
    QFETCH(QString, best);
    QCOMPARE(best_recipient(collected), best);
}

QTEST_GUILESS_MAIN(TestBestRecipient)
#include "test_best_recipient.moc"
