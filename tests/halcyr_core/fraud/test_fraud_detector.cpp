#include "database/database_manager.h"
#include "database/sqlite_connection.h"
#include "database/table_schema.h"
#include "fraud/fraud_detector.h"
#include "support/temp_workdir.h"

#include <QFile>
#include <QtTest>

#include <memory>

class TestFraudDetector : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void creates_the_table_as_declared();
    void refuses_an_existing_table_without_its_columns_and_leaves_it_unchanged();

    void normalize_phone_data();
    void normalize_phone();
    void level_for_score_data();
    void level_for_score();

    void one_number_written_three_ways_is_one_report();
    void report_replaces_the_earlier_one_completely();
    void domain_reports_are_stored_without_www();
    void empty_values_are_not_stored();
    void list_reports_newest_first_with_limit();
    void is_reported_normalises_the_lookup();

    void analyze_email_data();
    void analyze_email();
    void analyze_phone_data();
    void analyze_phone();
    void analyze_domain_data();
    void analyze_domain();

    void analyze_all_sorts_stably_by_score();
    void analyze_all_keeps_two_spellings_of_one_number();
    void analyze_all_fails_as_a_whole();

    void import_typing_data();
    void import_typing();
    void import_counts_processed_lines();
    void import_with_an_explicit_type();
    void hostile_values_are_stored_as_typed_data();
    void hostile_values_are_stored_as_typed();
    void import_of_very_long_lines();
    void import_of_many_lines();
    void failure_mid_import_keeps_earlier_lines_data();
    void failure_mid_import_keeps_earlier_lines();
    void import_into_a_read_only_file_throws();

private:
    // Every stored report as "type | value | risk | source | notes", in insertion order.
    QStringList stored() const;
    void execute(const QString &sql) const;

    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<DatabaseManager> m_db;
    std::unique_ptr<FraudDetector> m_detector;
};

void TestFraudDetector::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_unique<DatabaseManager>();
    m_detector = std::make_unique<FraudDetector>(*m_db);
}

void TestFraudDetector::cleanup()
{
    m_detector.reset();
    m_db.reset();
    m_workdir.reset();
}

QStringList TestFraudDetector::stored() const
{
    SqliteConnection connection = m_db->connect();
    SqliteStatement select = connection.prepare(QStringLiteral(
        "SELECT entity_type, entity_value, risk_level, source, notes FROM fraud_reports"
        " ORDER BY id"));
    QStringList rows;
    while (select.step()) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << select.column_text(c);
        rows << row.join(QStringLiteral(" | "));
    }
    return rows;
}

void TestFraudDetector::execute(const QString &sql) const
{
    m_db->connect().exec(sql);
}

void TestFraudDetector::creates_the_table_as_declared()
{
    SqliteConnection connection = m_db->connect();
    SqliteStatement columns = connection.prepare(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk"
                       " FROM pragma_table_info('fraud_reports') ORDER BY cid"));
    QStringList declared;
    while (columns.step()) {
        declared << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(columns.column_text(0), columns.column_text(1), columns.column_text(2),
                             columns.column_is_null(3) ? QStringLiteral("-")
                                                       : columns.column_text(3),
                             columns.column_text(4));
    }
    QCOMPARE(declared,
             (QStringList {"id INTEGER 0 - 1", "entity_type TEXT 1 - 0", "entity_value TEXT 1 - 0",
                           "risk_level TEXT 0 'signalé' 0", "source TEXT 0 'utilisateur' 0",
                           "notes TEXT 0 '' 0", "created_at TEXT 1 - 0"}));

    SqliteStatement table_sql = connection.prepare(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'fraud_reports'"));
    QVERIFY(table_sql.step());
    QVERIFY(table_sql.column_text(0).contains(QStringLiteral("AUTOINCREMENT")));
    QVERIFY(table_sql.column_text(0).contains(QStringLiteral("UNIQUE(entity_type, entity_value)")));
}

void TestFraudDetector::refuses_an_existing_table_without_its_columns_and_leaves_it_unchanged()
{
    const QString path = m_workdir->file(QStringLiteral("other.sqlite3"));
    {
        SqliteConnection connection(path);
        connection.exec(QStringLiteral("CREATE TABLE fraud_reports (x TEXT);"
                                       "INSERT INTO fraud_reports VALUES ('gardé')"));
    }
    DatabaseManager other(path);
    QVERIFY_THROWS_EXCEPTION(TableSchemaError, FraudDetector detector(other));
    SqliteConnection connection(path);
    SqliteStatement select = connection.prepare(QStringLiteral("SELECT * FROM fraud_reports"));
    QVERIFY(select.step());
    QCOMPARE(select.column_count(), 1);
    QCOMPARE(select.column_text(0), QStringLiteral("gardé"));
}

void TestFraudDetector::normalize_phone_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("normalised");

    const QString display = QStringLiteral("06 12 34 56 78");
    QTest::newRow("national with dots") << QStringLiteral("06.12.34.56.78") << display;
    QTest::newRow("national compact, spaces around") << QStringLiteral("  0612345678 ") << display;
    QTest::newRow("international +33 with spaces")
        << QStringLiteral("+33 6 12 34 56 78") << display;
    QTest::newRow("international 0033 compact") << QStringLiteral("0033612345678") << display;
    QTest::newRow("text around the number") << QStringLiteral("tél : 06-12-34-56-78") << display;
    QTest::newRow("0033 landline")
        << QStringLiteral("0033 1 23 45 67 89") << QStringLiteral("01 23 45 67 89");
    QTest::newRow("plus inside a national form")
        << QStringLiteral("06+1234567") << QStringLiteral("06 +1 23 45 67");
    QTest::newRow("nine digits stay as typed")
        << QStringLiteral(" 06 12 34 56 7 ") << QStringLiteral("06 12 34 56 7");
    QTest::newRow("eleven digits stay as typed")
        << QStringLiteral("06123456789") << QStringLiteral("06123456789");
    QTest::newRow("+33 with the trunk zero stays as typed")
        << QStringLiteral("+33 (0)6 12 34 56 78") << QStringLiteral("+33 (0)6 12 34 56 78");
    QTest::newRow("not a number keeps case and separators")
        << QStringLiteral("  Numéro PRIVÉ - 12 ") << QStringLiteral("Numéro PRIVÉ - 12");
    QTest::newRow("no value") << QString() << QString();
    QTest::newRow("spaces") << QStringLiteral("   ") << QString();
}

void TestFraudDetector::normalize_phone()
{
    QFETCH(QString, value);
    QFETCH(QString, normalised);
    QCOMPARE(FraudDetector::normalize_phone(value), normalised);
}

void TestFraudDetector::level_for_score_data()
{
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("level");
    QTest::newRow("0") << 0 << QStringLiteral("RAS");
    QTest::newRow("19") << 19 << QStringLiteral("RAS");
    QTest::newRow("20") << 20 << QStringLiteral("À VÉRIFIER");
    QTest::newRow("44") << 44 << QStringLiteral("À VÉRIFIER");
    QTest::newRow("45") << 45 << QStringLiteral("RISQUE MOYEN");
    QTest::newRow("74") << 74 << QStringLiteral("RISQUE MOYEN");
    QTest::newRow("75") << 75 << QStringLiteral("RISQUE ÉLEVÉ");
    QTest::newRow("100") << 100 << QStringLiteral("RISQUE ÉLEVÉ");
}

void TestFraudDetector::level_for_score()
{
    QFETCH(int, score);
    QFETCH(QString, level);
    QCOMPARE(FraudDetector::level_for_score(score), level);
}

void TestFraudDetector::one_number_written_three_ways_is_one_report()
{
    m_detector->add_report(QStringLiteral("phone"), QStringLiteral("06.12.34.56.78"));
    m_detector->add_report(QStringLiteral("phone"), QStringLiteral("+33 6 12 34 56 78"),
                           QStringLiteral("arnaque"));
    m_detector->add_report(QStringLiteral("phone"), QStringLiteral("0033612345678"),
                           QStringLiteral("démarchage"), QStringLiteral("liste"),
                           QStringLiteral("3 appels"));
    QCOMPARE(stored(), QStringList {"phone | 06 12 34 56 78 | démarchage | liste | 3 appels"});
}

void TestFraudDetector::report_replaces_the_earlier_one_completely()
{
    execute(QStringLiteral("INSERT INTO fraud_reports"
                           " (entity_type, entity_value, risk_level, source, notes, created_at)"
                           " VALUES ('email', 'a@x.fr', 'ancien', 'vieux', 'notes anciennes',"
                           " '2001-01-01T00:00:00'),"
                           " ('email', 'b@x.fr', 'signalé', 'utilisateur', '',"
                           " '2002-01-01T00:00:00')"));

    m_detector->add_report(QStringLiteral("email"), QStringLiteral(" A@X.FR "));

    QCOMPARE(stored(),
             (QStringList {"email | b@x.fr | signalé | utilisateur | ",
                           "email | a@x.fr | signalé | utilisateur | "}));
    const QList<FraudReport> reports = m_detector->list_reports();
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].entity_value, QStringLiteral("a@x.fr"));
    QVERIFY(reports[0].created_at > QStringLiteral("2024-01-01T00:00:00"));
    QVERIFY(QDateTime::fromString(reports[0].created_at, Qt::ISODate).isValid());
    QCOMPARE(reports[0].created_at.size(), 19);
}

void TestFraudDetector::domain_reports_are_stored_without_www()
{
    m_detector->add_report(QStringLiteral("domain"), QStringLiteral("  WWW.Arnaque.XYZ "));
    QCOMPARE(stored(), QStringList {"domain | arnaque.xyz | signalé | utilisateur | "});

    const FraudVerdict verdict = m_detector->analyze_domain(QStringLiteral("www.arnaque.xyz"));
    QCOMPARE(verdict.value, QStringLiteral("arnaque.xyz"));
    QCOMPARE(verdict.score, 97);
    QCOMPARE(verdict.reasons,
             QStringLiteral("domaine déjà signalé (signalé), extension souvent à vérifier"));
    QVERIFY(m_detector->is_reported(QStringLiteral("domain"), QStringLiteral("www.arnaque.xyz")));
}

void TestFraudDetector::empty_values_are_not_stored()
{
    m_detector->add_report(QStringLiteral("phone"), QStringLiteral("  \t "));
    m_detector->add_report(QStringLiteral("email"), QString());
    m_detector->add_report(QStringLiteral("domain"), QStringLiteral(" www. "));
    QCOMPARE(stored(), QStringList());
}

void TestFraudDetector::list_reports_newest_first_with_limit()
{
    execute(
        QStringLiteral("INSERT INTO fraud_reports (entity_type, entity_value, created_at) VALUES"
                       " ('domain', 'b.fr', '2020-05-01T10:00:00'),"
                       " ('domain', 'c.fr', '2021-01-01T00:00:00'),"
                       " ('domain', 'a.fr', '2020-05-01T10:00:00'),"
                       " ('email', 'z@z.fr', '2019-12-31T23:59:59')"));
    QStringList values;
    for (const FraudReport &report : m_detector->list_reports())
        values << report.entity_value;
    QCOMPARE(values, (QStringList {"c.fr", "a.fr", "b.fr", "z@z.fr"}));

    const QList<FraudReport> two = m_detector->list_reports(2);
    QCOMPARE(two.size(), 2);
    QCOMPARE(two[0].entity_type, QStringLiteral("domain"));
    QCOMPARE(two[0].entity_value, QStringLiteral("c.fr"));
    QCOMPARE(two[0].risk_level, QStringLiteral("signalé"));
    QCOMPARE(two[0].source, QStringLiteral("utilisateur"));
    QCOMPARE(two[0].notes, QString());
    QCOMPARE(two[0].created_at, QStringLiteral("2021-01-01T00:00:00"));
}

void TestFraudDetector::is_reported_normalises_the_lookup()
{
    m_detector->add_report(QStringLiteral("phone"), QStringLiteral("0612345678"),
                           QStringLiteral("arnaque"), QStringLiteral("moi"),
                           QStringLiteral("note"));
    m_detector->add_report(QStringLiteral("email"), QStringLiteral("x@y.fr"));

    const auto phone
        = m_detector->is_reported(QStringLiteral("phone"), QStringLiteral("+33 6 12 34 56 78"));
    QVERIFY(phone.has_value());
    QCOMPARE(phone->risk_level, QStringLiteral("arnaque"));
    QCOMPARE(phone->source, QStringLiteral("moi"));
    QCOMPARE(phone->notes, QStringLiteral("note"));
    QVERIFY(m_detector->is_reported(QStringLiteral("email"), QStringLiteral(" X@Y.FR ")));
    QVERIFY(!m_detector->is_reported(QStringLiteral("domain"), QStringLiteral("x@y.fr")));
    QVERIFY(!m_detector->is_reported(QStringLiteral("email"), QStringLiteral("%")));
}

namespace {

void add_verdict_columns()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("reasons");
}

const QString NOTHING = QStringLiteral("aucun signalement local");

} // namespace

void TestFraudDetector::analyze_email_data()
{
    add_verdict_columns();
    QTest::newRow("ordinary") << "jean.dupont@example.fr"
                              << "jean.dupont@example.fr" << 0 << "RAS" << NOTHING;
    QTest::newRow("keywords and hyphens, trimmed and lower-cased")
        << "  Support.PayPal@Secure-Login-Verify.com "
        << "support.paypal@secure-login-verify.com" << 28 << "À VÉRIFIER"
        << "mots-clés sensibles dans l'adresse, domaine avec nombreux tirets";
    QTest::newRow("keyword in the domain only") << "jean@colis-suivi.fr"
                                                << "jean@colis-suivi.fr" << 18 << "RAS"
                                                << "mots-clés sensibles dans l'adresse";
    QTest::newRow("disposable") << "jean@yopmail.com"
                                << "jean@yopmail.com" << 35 << "À VÉRIFIER"
                                << "domaine de mail temporaire possible";
    QTest::newRow("disposable hint in the local part does not count")
        << "yopmail@example.fr"
        << "yopmail@example.fr" << 0 << "RAS" << NOTHING;
    QTest::newRow("25-character local part with a digit")
        << "abcdefghijklmnopqrstuvwx1@example.fr"
        << "abcdefghijklmnopqrstuvwx1@example.fr" << 12 << "RAS"
        << "identifiant long avec chiffres";
    QTest::newRow("24-character local part with a digit")
        << "abcdefghijklmnopqrstuvw1@example.fr"
        << "abcdefghijklmnopqrstuvw1@example.fr" << 0 << "RAS" << NOTHING;
    QTest::newRow("long local part without digit")
        << "abcdefghijklmnopqrstuvwxyz@example.fr"
        << "abcdefghijklmnopqrstuvwxyz@example.fr" << 0 << "RAS" << NOTHING;
    QTest::newRow("one hyphen in the domain") << "a@b-c.fr"
                                              << "a@b-c.fr" << 0 << "RAS" << NOTHING;
    QTest::newRow("every local rule")
        << "verify.account.12345678901234@a-b-tempmail.com"
        << "verify.account.12345678901234@a-b-tempmail.com" << 75 << "RISQUE ÉLEVÉ"
        << "mots-clés sensibles dans l'adresse, domaine de mail temporaire possible, "
           "identifiant long avec chiffres, domaine avec nombreux tirets";
    QTest::newRow("no at sign: only the report lookup")
        << "support-security-account"
        << "support-security-account" << 0 << "RAS" << NOTHING;
    QTest::newRow("reported address and reported domain, capped")
        << "Arnaque@Scam.example"
        << "arnaque@scam.example" << 100 << "RISQUE ÉLEVÉ"
        << "email déjà signalé (signalé), domaine déjà signalé (frauduleux)";
    QTest::newRow("reported domain behind www.") << "autre@WWW.scam.example"
                                                 << "autre@www.scam.example" << 70 << "RISQUE MOYEN"
                                                 << "domaine déjà signalé (frauduleux)";
    QTest::newRow("reported domain only") << "autre@scam.example"
                                          << "autre@scam.example" << 70 << "RISQUE MOYEN"
                                          << "domaine déjà signalé (frauduleux)";
    QTest::newRow("empty") << ""
                           << "" << 0 << "RAS" << NOTHING;
}

void TestFraudDetector::analyze_email()
{
    QFETCH(QString, input);
    QFETCH(QString, value);
    QFETCH(int, score);
    QFETCH(QString, level);
    QFETCH(QString, reasons);
    m_detector->add_report(QStringLiteral("email"), QStringLiteral("arnaque@scam.example"));
    m_detector->add_report(QStringLiteral("domain"), QStringLiteral("scam.example"),
                           QStringLiteral("frauduleux"));

    const FraudVerdict verdict = m_detector->analyze_email(input);
    QCOMPARE(verdict.type, QStringLiteral("email"));
    QCOMPARE(verdict.value, value);
    QCOMPARE(verdict.score, score);
    QCOMPARE(verdict.level, level);
    QCOMPARE(verdict.reasons, reasons);
}

void TestFraudDetector::analyze_phone_data()
{
    add_verdict_columns();
    QTest::newRow("landline with varied digits") << "01.23.45.67.89"
                                                 << "01 23 45 67 89" << 0 << "RAS" << NOTHING;
    QTest::newRow("special rate") << "0899123456"
                                  << "08 99 12 34 56" << 25 << "À VÉRIFIER"
                                  << "préfixe surtaxé ou spécial possible";
    QTest::newRow("082 and 081") << "08 21 23 45 67"
                                 << "08 21 23 45 67" << 25 << "À VÉRIFIER"
                                 << "préfixe surtaxé ou spécial possible";
    QTest::newRow("mobile") << "+33 7 12 34 56 78"
                            << "07 12 34 56 78" << 5 << "RAS"
                            << "mobile : à vérifier si démarchage répété";
    QTest::newRow("only 0 and 6") << "06 06 06 06 06"
                                  << "06 06 06 06 06" << 35 << "À VÉRIFIER"
                                  << "mobile : à vérifier si démarchage répété, "
                                     "séquence très répétitive";
    QTest::newRow("one digit") << "0000000000"
                               << "00 00 00 00 00" << 30 << "À VÉRIFIER"
                               << "séquence très répétitive";
    QTest::newRow("short number of two digits") << "112"
                                                << "112" << 30 << "À VÉRIFIER"
                                                << "séquence très répétitive";
    QTest::newRow("reported mobile") << "06-11-22-33-44"
                                     << "06 11 22 33 44" << 90 << "RISQUE ÉLEVÉ"
                                     << "numéro déjà signalé (démarchage), mobile : à vérifier "
                                        "si démarchage répété";
    QTest::newRow("not a number") << "  Numéro Privé "
                                  << "Numéro Privé" << 0 << "RAS" << NOTHING;
    QTest::newRow("empty") << ""
                           << "" << 0 << "RAS" << NOTHING;
}

void TestFraudDetector::analyze_phone()
{
    QFETCH(QString, input);
    QFETCH(QString, value);
    QFETCH(int, score);
    QFETCH(QString, level);
    QFETCH(QString, reasons);
    m_detector->add_report(QStringLiteral("phone"), QStringLiteral("0611223344"),
                           QStringLiteral("démarchage"));

    const FraudVerdict verdict = m_detector->analyze_phone(input);
    QCOMPARE(verdict.type, QStringLiteral("phone"));
    QCOMPARE(verdict.value, value);
    QCOMPARE(verdict.score, score);
    QCOMPARE(verdict.level, level);
    QCOMPARE(verdict.reasons, reasons);
}

void TestFraudDetector::analyze_domain_data()
{
    add_verdict_columns();
    QTest::newRow("ordinary, www removed") << " WWW.Example.FR "
                                           << "example.fr" << 0 << "RAS" << NOTHING;
    QTest::newRow("two words, two hyphens, .xyz")
        << "secure-login-portail.xyz"
        << "secure-login-portail.xyz" << 42 << "À VÉRIFIER"
        << "mots-clés sensibles dans le domaine, domaine avec nombreux tirets, "
           "extension souvent à vérifier";
    QTest::newRow("ending only at the end") << "top.example.com"
                                            << "top.example.com" << 0 << "RAS" << NOTHING;
    QTest::newRow("each checked ending") << "a.click"
                                         << "a.click" << 12 << "RAS"
                                         << "extension souvent à vérifier";
    QTest::newRow("quest") << "a.quest"
                           << "a.quest" << 12 << "RAS"
                           << "extension souvent à vérifier";
    QTest::newRow("rest") << "a.rest"
                          << "a.rest" << 12 << "RAS"
                          << "extension souvent à vérifier";
    QTest::newRow("top") << "a.top"
                         << "a.top" << 12 << "RAS"
                         << "extension souvent à vérifier";
    QTest::newRow("one hyphen") << "mon-site.fr"
                                << "mon-site.fr" << 0 << "RAS" << NOTHING;
    // Kept from fuzzing: one removal left a new "www.", so the stored form changed again
    // at look-up and the report was never found.
    QTest::newRow("www. formed again by the removal")
        << "wwwww.w.colis-suivi.top"
        << "colis-suivi.top" << 100 << "RISQUE ÉLEVÉ"
        << "domaine déjà signalé (signalé), mots-clés sensibles dans le domaine, "
           "extension souvent à vérifier";
    QTest::newRow("reported with www, rated without")
        << "colis-suivi.top"
        << "colis-suivi.top" << 100 << "RISQUE ÉLEVÉ"
        << "domaine déjà signalé (signalé), mots-clés sensibles dans le domaine, "
           "extension souvent à vérifier";
}

void TestFraudDetector::analyze_domain()
{
    QFETCH(QString, input);
    QFETCH(QString, value);
    QFETCH(int, score);
    QFETCH(QString, level);
    QFETCH(QString, reasons);
    m_detector->add_report(QStringLiteral("domain"), QStringLiteral("www.colis-suivi.top"));

    const FraudVerdict verdict = m_detector->analyze_domain(input);
    QCOMPARE(verdict.type, QStringLiteral("domain"));
    QCOMPARE(verdict.value, value);
    QCOMPARE(verdict.score, score);
    QCOMPARE(verdict.level, level);
    QCOMPARE(verdict.reasons, reasons);
}

void TestFraudDetector::analyze_all_sorts_stably_by_score()
{
    // U+FF41 sorts before U+1F600 by code point, after it by UTF-16 unit.
    const QList<FraudVerdict> verdicts = m_detector->analyze_all(
        {QStringLiteral("b@x.fr"), QStringLiteral("a@yopmail.com"), QStringLiteral("a@x.fr"),
         QStringLiteral("b@x.fr")},
        {QStringLiteral("0612345678"), QStringLiteral("0123456789"), QStringLiteral("0899123456")},
        {QStringLiteral("😀.fr"), QStringLiteral("\uFF41.fr"), QStringLiteral("secure.top")});

    QStringList order;
    for (const FraudVerdict &verdict : verdicts)
        order << QStringLiteral("%1 %2 %3").arg(verdict.type, verdict.value).arg(verdict.score);
    QCOMPARE(
        order,
        (QStringList {"email a@yopmail.com 35", "domain secure.top 30", "phone 08 99 12 34 56 25",
                      "phone 06 12 34 56 78 5", "email a@x.fr 0", "email b@x.fr 0",
                      "phone 01 23 45 67 89 0", "domain \uFF41.fr 0", "domain 😀.fr 0"}));
}

void TestFraudDetector::analyze_all_keeps_two_spellings_of_one_number()
{
    const QList<FraudVerdict> verdicts = m_detector->analyze_all(
        {}, {QStringLiteral("06.12.34.56.78"), QStringLiteral("+33 6 12 34 56 78")});
    QCOMPARE(verdicts.size(), 2);
    QCOMPARE(verdicts[0].value, QStringLiteral("06 12 34 56 78"));
    QCOMPARE(verdicts[1].value, QStringLiteral("06 12 34 56 78"));
    QCOMPARE(m_detector->analyze_all().size(), 0);
}

void TestFraudDetector::analyze_all_fails_as_a_whole()
{
    execute(QStringLiteral("DROP TABLE fraud_reports"));
    QVERIFY_THROWS_EXCEPTION(
        SqliteError,
        m_detector->analyze_all({QStringLiteral("a@x.fr")}, {QStringLiteral("0612345678")}));
}

void TestFraudDetector::import_typing_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("rows");

    const auto row = [](const char *type, const QString &value) {
        return QStringList {QStringLiteral("%1 | %2 | signalé | import | Import liste signalements")
                                .arg(QLatin1String(type), value)};
    };
    QTest::newRow("address") << "  Jean.Dupont@Example.FR "
                             << row("email", "jean.dupont@example.fr");
    QTest::newRow("first address inside text")
        << "De : <Arnaque@Mail.xyz>, copie b@c.fr" << row("email", "arnaque@mail.xyz");
    QTest::newRow("address before number") << "06 12 34 56 78 ou a@b.fr" << row("email", "a@b.fr");
    QTest::newRow("at sign without address, then number")
        << "appel@ 01.23.45.67.89" << row("phone", "01 23 45 67 89");
    QTest::newRow("number with dots") << "06.12.34.56.78" << row("phone", "06 12 34 56 78");
    QTest::newRow("number inside text")
        << "Appel du +33 6 12 34 56 78 hier" << row("phone", "06 12 34 56 78");
    QTest::newRow("domain with scheme, www and path")
        << "https://WWW.Arnaque-Colis.xyz/suivi?id=1" << row("domain", "arnaque-colis.xyz");
    QTest::newRow("http scheme") << "http://example.com" << row("domain", "example.com");
    QTest::newRow("bare host with path") << "example.com/a/b" << row("domain", "example.com");
    QTest::newRow("upper-case scheme is not removed")
        << "HTTPS://Example.com/x" << row("domain", "https:");
    QTest::newRow("at sign without address, no number")
        << "contact@ inconnu" << row("domain", "contact@ inconnu");
    // Kept from fuzzing: the stored form changed when normalised again at look-up, so
    // these reports were never found.
    QTest::newRow("www. formed again by the removal")
        << "wwwww.w.arnaque.fr" << row("domain", "arnaque.fr");
    QTest::newRow("www. removal uncovering a space")
        << "arnaque.fr www." << row("domain", "arnaque.fr");
    QTest::newRow("scheme only") << "https://" << QStringList();
    QTest::newRow("comment") << "  # https://example.com" << QStringList();
    QTest::newRow("blank") << " \t " << QStringList();
}

void TestFraudDetector::import_typing()
{
    QFETCH(QString, line);
    QFETCH(QStringList, rows);
    m_detector->import_lines({line});
    QCOMPARE(stored(), rows);
    for (const FraudReport &report : m_detector->list_reports())
        QVERIFY(m_detector->is_reported(report.entity_type, report.entity_value));
}

void TestFraudDetector::import_counts_processed_lines()
{
    const int count = m_detector->import_lines(
        {QStringLiteral("# liste du jour"), QStringLiteral(""),
         QStringLiteral("  Escroc@Exemple.FR"), QStringLiteral("06.12.34.56.78"),
         QStringLiteral("https://Faux-Site.example/page"), QStringLiteral("https://")},
        QStringLiteral("auto"), QStringLiteral("utilisateur"));
    QCOMPARE(count, 4);
    QCOMPARE(stored(),
             (QStringList {
                 "email | escroc@exemple.fr | signalé | utilisateur | Import liste signalements",
                 "phone | 06 12 34 56 78 | signalé | utilisateur | Import liste signalements",
                 "domain | faux-site.example | signalé | utilisateur | Import liste "
                 "signalements"}));
}

void TestFraudDetector::import_with_an_explicit_type()
{
    QCOMPARE(
        m_detector->import_lines({QStringLiteral(" +33 6 12 34 56 78 "), QStringLiteral("# x")},
                                 QStringLiteral("phone"), QStringLiteral("liste")),
        1);
    QCOMPARE(m_detector->import_lines({QStringLiteral("https://WWW.Site.fr/x")},
                                      QStringLiteral("domain"), QStringLiteral("liste")),
             1);
    QCOMPARE(
        stored(),
        (QStringList {"phone | 06 12 34 56 78 | signalé | liste | Import liste signalements",
                      "domain | https://site.fr/x | signalé | liste | Import liste signalements"}));
}

void TestFraudDetector::hostile_values_are_stored_as_typed_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("statement injection") << QStringLiteral("x'); drop table fraud_reports; --");
    QTest::newRow("quotes") << QStringLiteral("o'brien \"le\" `vrai`");
    QTest::newRow("like wildcards") << QStringLiteral("%_%");
    QTest::newRow("nul inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b.fr");
    QTest::newRow("emoji and accents") << QStringLiteral("🛡️ sécurité ♦ 😀");
    QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc");
}

void TestFraudDetector::hostile_values_are_stored_as_typed()
{
    QFETCH(QString, value);
    m_detector->add_report(QStringLiteral("email"), value, value, value, value);
    QCOMPARE(m_detector->import_lines({value}, QStringLiteral("domain"), value), 1);

    const QList<FraudReport> reports = m_detector->list_reports();
    QCOMPARE(reports.size(), 2);
    for (const FraudReport &report : reports) {
        QCOMPARE(report.entity_value, value);
        QCOMPARE(report.source, value);
    }
    const auto email = m_detector->is_reported(QStringLiteral("email"), value);
    QVERIFY(email.has_value());
    QCOMPARE(email->risk_level, value);
    QCOMPARE(email->notes, value);
    QVERIFY(m_detector->is_reported(QStringLiteral("domain"), value));
    QVERIFY(!m_detector->is_reported(QStringLiteral("phone"), value));
    QCOMPARE(m_detector->analyze_email(value).value, value);
}

void TestFraudDetector::import_of_very_long_lines()
{
    const QString domain = QString(100000, u'é');
    QString address = QString(99990, u'a') + QStringLiteral("@b.fr");
    QString digits(100000, u'7');
    digits[0] = u'0';
    QCOMPARE(m_detector->import_lines({domain, address, digits, QString(100000, u'@')}), 4);
    QCOMPARE(stored(),
             (QStringList {"domain | " + domain + " | signalé | import | Import liste signalements",
                           "email | " + address + " | signalé | import | Import liste signalements",
                           "phone | 07 77 77 77 77 | signalé | import | Import liste signalements",
                           "domain | " + QString(100000, u'@')
                               + " | signalé | import | Import liste signalements"}));
}

void TestFraudDetector::import_of_many_lines()
{
    QStringList lines;
    lines.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("site-%1.example").arg(i);
    QCOMPARE(m_detector->import_lines(lines), 100000);
    QCOMPARE(m_detector->list_reports(-1).size(), 100000);
    QVERIFY(
        m_detector->is_reported(QStringLiteral("domain"), QStringLiteral("site-99999.example")));
}

void TestFraudDetector::failure_mid_import_keeps_earlier_lines_data()
{
    QTest::addColumn<QString>("raise");
    QTest::addColumn<int>("kept");

    // ABORT undoes the failing statement only, ROLLBACK the whole open transaction (as a
    // full disk or an I/O error can); 700 reports span two write batches.
    QTest::newRow("statement undone, third report") << QStringLiteral("ABORT") << 2;
    QTest::newRow("transaction undone, third report") << QStringLiteral("ROLLBACK") << 2;
    QTest::newRow("statement undone, second batch") << QStringLiteral("ABORT") << 700;
    QTest::newRow("transaction undone, second batch") << QStringLiteral("ROLLBACK") << 700;
}

void TestFraudDetector::failure_mid_import_keeps_earlier_lines()
{
    QFETCH(QString, raise);
    QFETCH(int, kept);
    // Refuses every write once `kept` reports are stored, as a file that has become
    // read-only.
    execute(QStringLiteral("CREATE TRIGGER refuse_writes BEFORE INSERT ON fraud_reports"
                           " WHEN (SELECT COUNT(*) FROM fraud_reports) >= %1"
                           " BEGIN SELECT RAISE(%2, 'attempt to write a readonly database'); END")
                .arg(kept)
                .arg(raise));
    QStringList lines {QStringLiteral("a@x.fr"), QStringLiteral("# commentaire"),
                       QStringLiteral("0612345678")};
    for (int i = 2; i < kept + 3; ++i)
        lines << QStringLiteral("site-%1.example").arg(i);
    try {
        m_detector->import_lines(lines);
        QFAIL("the import went on after a write failed");
    } catch (const SqliteError &error) {
        QCOMPARE(error.message(), QStringLiteral("attempt to write a readonly database"));
    }

    const QStringList rows = stored();
    QCOMPARE(rows.size(), kept);
    QCOMPARE(rows.first(),
             QStringLiteral("email | a@x.fr | signalé | import | Import liste signalements"));
    QCOMPARE(
        rows[1],
        QStringLiteral("phone | 06 12 34 56 78 | signalé | import | Import liste signalements"));
    QCOMPARE(rows.last(),
             QStringLiteral("%1 | %2 | signalé | import | Import liste signalements")
                 .arg(kept == 2 ? QStringLiteral("phone") : QStringLiteral("domain"),
                      kept == 2 ? QStringLiteral("06 12 34 56 78")
                                : QStringLiteral("site-%1.example").arg(kept - 1)));
}

void TestFraudDetector::import_into_a_read_only_file_throws()
{
    m_detector->add_report(QStringLiteral("email"), QStringLiteral("garde@x.fr"));
    QFile file(m_db->db_path());
    const QFileDevice::Permissions writable = file.permissions();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                | QFileDevice::ReadOther));
    QFile probe(m_db->db_path());
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        QVERIFY(file.setPermissions(writable));
        QSKIP("file permissions are not enforced for this user");
    }
    QVERIFY_THROWS_EXCEPTION(SqliteError, m_detector->import_lines({QStringLiteral("b@x.fr")}));
    QVERIFY(file.setPermissions(writable));
    QCOMPARE(stored(), QStringList {"email | garde@x.fr | signalé | utilisateur | "});
}

QTEST_GUILESS_MAIN(TestFraudDetector)
#include "test_fraud_detector.moc"
