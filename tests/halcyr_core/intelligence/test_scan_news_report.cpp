#include "intelligence/scan_news_report.h"

#include <QtTest>

class TestScanNewsReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
};

void TestScanNewsReport::texts_data()
{
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("console");

    QTest::newRow("nothing") << QStringList() << QStringList() << QStringList()
                             << QStringLiteral("Rien de nouveau depuis le scan précédent.")
                             << QString();
    QTest::newRow("one address")
        << QStringList() << QStringList() << QStringList({"2 rue B"})
        << QStringLiteral("Nouveautés de ce scan :\n\nEmails (0) :\n- Aucun\n\n"
                          "Téléphones (0) :\n- Aucun\n\nAdresses (1) :\n- 2 rue B")
        << QStringLiteral("🆕 1 nouvelle(s) donnée(s) depuis le scan précédent : 0 email(s), "
                          "0 téléphone(s), 1 adresse(s).");
    QTest::newRow("every kind")
        << QStringList({"a@x.fr", "b@x.fr"}) << QStringList({"06 12 34 56 78"})
        << QStringList({"1 rue A", "2 rue B", "3 rue C"})
        << QStringLiteral("Nouveautés de ce scan :\n\nEmails (2) :\n- a@x.fr\n- b@x.fr\n\n"
                          "Téléphones (1) :\n- 06 12 34 56 78\n\n"
                          "Adresses (3) :\n- 1 rue A\n- 2 rue B\n- 3 rue C")
        << QStringLiteral("🆕 6 nouvelle(s) donnée(s) depuis le scan précédent : 2 email(s), "
                          "1 téléphone(s), 3 adresse(s).");
}

void TestScanNewsReport::texts()
{
    QFETCH(QStringList, emails);
    QFETCH(QStringList, phones);
    QFETCH(QStringList, addresses);
    QFETCH(QString, box);
    QFETCH(QString, console);
    const ScanNewValues news {emails, phones, addresses};
    QCOMPARE(ScanNewsReport::box_text(news), box);
    QCOMPARE(ScanNewsReport::console_line(news), console);
}

QTEST_APPLESS_MAIN(TestScanNewsReport)
#include "test_scan_news_report.moc"
