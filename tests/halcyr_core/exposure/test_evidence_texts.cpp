#include "exposure/evidence_texts.h"

#include <QtTest>

class TestEvidenceTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void found_line();
    void scan_balance_data();
    void scan_balance();
    void dashboard_line_data();
    void dashboard_line();
    void unverifiable_pages_in_the_dashboard_line();
    void request_data();
    void request_data_of_a_stored_page();
    void day_data();
    void day();
};

void TestEvidenceTexts::found_line()
{
    QCOMPARE(EvidenceTexts::found_line(QStringLiteral("https://annuaire.fr/p?id=%1"),
                                       QStringLiteral("06.12.34.56.78")),
             QStringLiteral("   🎯 Identifiant trouvé sur https://annuaire.fr/p?id=%1 : "
                            "« 06.12.34.56.78 »"));
}

void TestEvidenceTexts::scan_balance_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("sites");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("line");

    QTest::newRow("found") << 3 << 2 << 12
                           << "🎯 Votre identifiant apparaît sur 3 page(s) de 2 site(s).";
    QTest::newRow("none") << 0 << 0 << 12
                          << "🎯 Votre identifiant n'apparaît sur aucune des 12 page(s) lues.";
    QTest::newRow("nothing read")
        << 0 << 0 << 0 << "🎯 Votre identifiant n'apparaît sur aucune des 0 page(s) lues.";
}

void TestEvidenceTexts::scan_balance()
{
    QFETCH(int, pages);
    QFETCH(int, sites);
    QFETCH(int, read);
    QFETCH(QString, line);
    QCOMPARE(EvidenceTexts::scan_balance({pages, sites}, read), line);
}

void TestEvidenceTexts::dashboard_line_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("sites");
    QTest::addColumn<QString>("line");

    QTest::newRow("found")
        << 4 << 3 << "Exposition constatée : 4 page(s) sur 3 site(s) montrent votre identifiant.";
    QTest::newRow("none")
        << 0 << 0 << "Exposition constatée : votre identifiant n'a été trouvé sur aucune page lue.";
}

void TestEvidenceTexts::unverifiable_pages_in_the_dashboard_line()
{
    QCOMPARE(EvidenceTexts::dashboard_line({3, 2, 1, QStringLiteral("2026-03-05T10:00:00")}),
             QStringLiteral("Exposition constatée : 3 page(s) sur 2 site(s) montrent votre "
                            "identifiant, dont 1 vue le 05/03/2026, non vérifiable depuis."));
    QCOMPARE(EvidenceTexts::dashboard_line({3, 2, 2, QStringLiteral("2026-03-05T10:00:00")}),
             QStringLiteral("Exposition constatée : 3 page(s) sur 2 site(s) montrent votre "
                            "identifiant, dont 2 vue(s) le 05/03/2026, non vérifiable(s) "
                            "depuis."));
    QCOMPARE(EvidenceTexts::unverifiable_clause({3, 2, 0, QString()}), QString());
}

void TestEvidenceTexts::dashboard_line()
{
    QFETCH(int, pages);
    QFETCH(int, sites);
    QFETCH(QString, line);
    QCOMPARE(EvidenceTexts::dashboard_line({pages, sites}), line);
}

void TestEvidenceTexts::request_data()
{
    QCOMPARE(EvidenceTexts::request_data(QStringLiteral("06 12 34 56 78"), QDate(2026, 3, 7),
                                         QStringLiteral("Plombier Dupont, tél. 06 12 34 56 78")),
             QStringLiteral("06 12 34 56 78 (relevé le 07/03/2026 sur cette page : "
                            "« …Plombier Dupont, tél. 06 12 34 56 78… »)"));
}

void TestEvidenceTexts::request_data_of_a_stored_page()
{
    EvidenceRow row;
    row.matched_text = QStringLiteral("DUPONT Jean");
    row.snippet = QStringLiteral("Fiche de DUPONT Jean");
    row.first_seen = QStringLiteral("2025-11-02T08:00:00");
    row.last_seen = QStringLiteral("2026-01-31T23:59:59");
    QCOMPARE(EvidenceTexts::request_data(row),
             QStringLiteral("DUPONT Jean (relevé le 31/01/2026 sur cette page : "
                            "« …Fiche de DUPONT Jean… »)"));
}

void TestEvidenceTexts::day_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("day");

    QTest::newRow("stamp") << "2026-03-07T09:30:05"
                           << "07/03/2026";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("malformed") << "07/03/2026"
                               << "";
}

void TestEvidenceTexts::day()
{
    QFETCH(QString, stamp);
    QFETCH(QString, day);
    QCOMPARE(EvidenceTexts::day(stamp), day);
}

QTEST_GUILESS_MAIN(TestEvidenceTexts)
#include "test_evidence_texts.moc"
