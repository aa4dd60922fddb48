#include "config.h"
#include "privacy/bloctel_helper.h"

#include <QtTest>

class TestBloctelHelper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void report_with_every_field();
    void report_with_placeholders();
    void report_dated_today_by_default();
    void report_names_the_given_requester_data();
    void report_names_the_given_requester();
    void number_of_a_search_by_kind_data();
    void number_of_a_search_by_kind();
};

namespace {

const QDate REPORT_DATE(2025, 12, 31);

QString report(const QString &phone, const QString &caller, const QString &company,
               const QString &call_date, const QString &urls, const QString &notes)
{
    return QStringLiteral("Rapport préparatoire Bloctel\n"
                          "\n"
                          "Prénom : ")
        + DEFAULT_USER_FIRSTNAME + QStringLiteral("\nAdresse email : ") + DEFAULT_USER_EMAIL
        + QStringLiteral("\n\nNuméro personnel concerné :\n") + phone
        + QStringLiteral("\n\nNuméro appelant signalé :\n") + caller
        + QStringLiteral("\n\nSociété indiquée :\n") + company
        + QStringLiteral("\n\nDate / heure de l'appel :\n") + call_date
        + QStringLiteral("\n\nPages / sources publiques trouvées par Ombrelis Pro :\n") + urls
        + QStringLiteral("\n\nObservations :\n") + notes
        + QStringLiteral("\n\nDate : 31/12/2025\n\nLiens utiles :\n- Bloctel : ") + BLOCTEL_HOME_URL
        + QStringLiteral("\n- Créer un signalement : ") + BLOCTEL_SIGNAL_URL
        + QStringLiteral("\n- Mes signalements : ") + BLOCTEL_MY_REPORTS_URL
        + QStringLiteral("\n- 33700 : ") + SIGNAL_SPAM_33700_URL + QStringLiteral("\n\n---\n")
        + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE + u'\n';
}

} // namespace

void TestBloctelHelper::report_with_every_field()
{
    const QString urls = QStringLiteral("- https://a.example/\n- https://b.example/x");
    const QString text = BloctelReportBuilder().build(
        QStringLiteral("06 12 34 56 78"), urls, QStringLiteral("09 70 00 00 00"),
        QStringLiteral("Isolation & Co"), QStringLiteral("  "),
        QStringLiteral("Appels répétés.\nTous les jours."), REPORT_DATE);
    QCOMPARE(text,
             report(QStringLiteral("06 12 34 56 78"), QStringLiteral("09 70 00 00 00"),
                    QStringLiteral("Isolation & Co"), QStringLiteral("  "), urls,
                    QStringLiteral("Appels répétés.\nTous les jours.")));
}

void TestBloctelHelper::report_with_placeholders()
{
    const QString urls = QStringLiteral("- https://a.example/");
    QCOMPARE(BloctelReportBuilder().build(QStringLiteral("0612345678"), urls, QString(), QString(),
                                          QString(), QString(), REPORT_DATE),
             report(QStringLiteral("0612345678"), QStringLiteral("[Numéro appelant si connu]"),
                    QStringLiteral("[Société si connue]"), QStringLiteral("[Date si connue]"), urls,
                    QStringLiteral("Rapport préparé avec Ombrelis Pro.")));

    const QString all_missing
        = BloctelReportBuilder().build(QString(), QString(), {}, {}, {}, {}, REPORT_DATE);
    QVERIFY(all_missing.contains(QStringLiteral("concerné :\n[Votre numéro concerné]\n\n")));
    QVERIFY(all_missing.contains(QStringLiteral("Ombrelis Pro :\n[URLs trouvées]\n\n")));
}

void TestBloctelHelper::report_dated_today_by_default()
{
    const QString text = BloctelReportBuilder().build(QStringLiteral("x"), QStringLiteral("y"));
    QVERIFY(text.contains(QStringLiteral("\nDate : ")
                          + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) + u'\n'));
}

void TestBloctelHelper::report_names_the_given_requester_data()
{
    QTest::addColumn<QString>("last_name");
    QTest::addColumn<QString>("identity_lines");
    QTest::newRow("with a last name")
        << QStringLiteral(" O'Neil ") << QStringLiteral("Prénom : Zoé\nNom : O'Neil\n");
    QTest::newRow("without a last name") << QString() << QStringLiteral("Prénom : Zoé\n");
}

void TestBloctelHelper::report_names_the_given_requester()
{
    QFETCH(QString, last_name);
    QFETCH(QString, identity_lines);
    const UserIdentity requester {QStringLiteral("Zoé"), last_name,
                                  QStringLiteral("zoe@exemple.fr"), QStringLiteral("Paris")};
    const QString text = BloctelReportBuilder().build(QStringLiteral("x"), QStringLiteral("y"), {},
                                                      {}, {}, {}, REPORT_DATE, requester);
    QVERIFY(text.startsWith(QStringLiteral("Rapport préparatoire Bloctel\n\n") + identity_lines
                            + QStringLiteral("Adresse email : zoe@exemple.fr\n\nNuméro")));
    QVERIFY(!text.contains(QStringLiteral("Paris")));
}

void TestBloctelHelper::number_of_a_search_by_kind_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("number");
    QTest::newRow("national, grouped") << "06 12 34 56 78"
                                       << "06 12 34 56 78";
    QTest::newRow("national, dotted, spaced") << "  06.12.34.56.78 "
                                              << "06 12 34 56 78";
    QTest::newRow("national, in one") << "0142685300"
                                      << "01 42 68 53 00";
    QTest::newRow("international") << "+33 6 12 34 56 78"
                                   << "06 12 34 56 78";
    QTest::newRow("international, 0033") << "0033612345678"
                                         << "06 12 34 56 78";
    QTest::newRow("e-mail") << "jean.dupont@exemple.fr"
                            << "";
    QTest::newRow("pseudonym") << "camille_75"
                               << "";
    QTest::newRow("name") << "Jean Dupont"
                          << "";
    QTest::newRow("name and number") << "Jean 06 12 34 56 78"
                                     << "";
    QTest::newRow("e-mail and number") << "jean@exemple.fr 06 12 34 56 78"
                                       << "";
    QTest::newRow("too few digits") << "06 12 34 56"
                                    << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestBloctelHelper::number_of_a_search_by_kind()
{
    QFETCH(QString, term);
    QFETCH(QString, number);
    QCOMPARE(BloctelReportBuilder::number_of_search(term), number);
}

QTEST_GUILESS_MAIN(TestBloctelHelper)
#include "test_bloctel_helper.moc"
