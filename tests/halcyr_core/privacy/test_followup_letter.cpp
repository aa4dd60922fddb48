#include "config.h"
#include "privacy/followup_letter.h"

#include <QtTest>

class TestFollowUpLetter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subject_data();
    void subject();
    void late_request_letter();
    void deadline_sentence_data();
    void deadline_sentence();
    void signature_skips_missing_values();
};

namespace {

const QString EXPIRED = QStringLiteral(" Ce délai a expiré le ");

QString brand()
{
    return QStringLiteral("---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE + u'\n';
}

RemovalRequestRow request()
{
    RemovalRequestRow row;
    row.id = 3;
    row.url = QStringLiteral("https://annuaire.example/fiche?id=42&x=<b>");
    row.contact_email = QStringLiteral("dpo@annuaire.example");
    row.personal_data
        = QStringLiteral("- Nom : Zoé \"Z\" O'Neil 👩‍💻\n- Téléphone : 06 12 34 56 78");
    row.subject = QStringLiteral("Demande de suppression de données personnelles");
    row.status = QStringLiteral("envoyée");
    row.created_at = QStringLiteral("2025-01-20T10:00:00");
    row.sent_at = QStringLiteral("2025-01-31T09:15:00");
    return row;
}

const UserIdentity JEAN {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                         QStringLiteral("jean.dupont@exemple.fr"), QStringLiteral("Paris")};

} // namespace

void TestFollowUpLetter::subject_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored subject") << "Suppression 'fiche' <42>"
                                    << "Relance : Suppression 'fiche' <42>";
    QTest::newRow("no subject") << ""
                                << "Relance : Demande de suppression de données personnelles";
}

void TestFollowUpLetter::subject()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    RemovalRequestRow row = request();
    row.subject = stored;
    QCOMPARE(FollowUpLetterBuilder().subject(row), expected);
}

void TestFollowUpLetter::late_request_letter()
{
    const QString letter = FollowUpLetterBuilder().build(request(), JEAN, QDate(2025, 3, 1));
    const QString expected
        = QStringLiteral(
              "Bonjour,\n"
              "\n"
              "Le 31/01/2025, je vous ai demandé de supprimer des données personnelles me "
              "concernant, publiées sur la page suivante :\n"
              "\n"
              "https://annuaire.example/fiche?id=42&x=<b>\n"
              "\n"
              "Données personnelles concernées :\n"
              "- Nom : Zoé \"Z\" O'Neil 👩‍💻\n"
              "- Téléphone : 06 12 34 56 78\n"
              "\n"
              "L'article 12, paragraphe 3, du RGPD vous impose de répondre à une telle demande "
              "dans un délai d'un mois à compter de sa réception. Ce délai a expiré le "
              "28/02/2025 sans réponse de votre part.\n"
              "\n"
              "Je vous demande donc à nouveau d'effacer ces données, conformément à l'article 17 "
              "du RGPD (droit à l'effacement), et de me confirmer cet effacement.\n"
              "\n"
              "Sans réponse de votre part, je déposerai une plainte auprès de la CNIL (Commission "
              "nationale de l'informatique et des libertés).\n"
              "\n"
              "Relance effectuée le : 01/03/2025\n"
              "\n"
              "Cordialement,\n"
              "\n"
              "Jean Dupont\n"
              "jean.dupont@exemple.fr\n"
              "\n")
        + brand();
    QCOMPARE(letter, expected);
}

void TestFollowUpLetter::deadline_sentence_data()
{
    QTest::addColumn<QString>("sent_at");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("first_date");
    QTest::addColumn<QString>("expiry");
    QTest::newRow("on the deadline")
        << "2025-01-31T09:15:00" << QDate(2025, 2, 28) << "Le 31/01/2025," << QString();
    QTest::newRow("day after, leap year")
        << "2024-01-31T09:15:00" << QDate(2024, 3, 1) << "Le 31/01/2024,"
        << QStringLiteral("Ce délai a expiré le 29/02/2024 sans réponse de votre part.");
    QTest::newRow("never marked sent: creation date, no deadline")
        << "" << QDate(2030, 1, 1) << "Le 20/01/2025," << QString();
}

void TestFollowUpLetter::deadline_sentence()
{
    QFETCH(QString, sent_at);
    QFETCH(QDate, today);
    QFETCH(QString, first_date);
    QFETCH(QString, expiry);
    RemovalRequestRow row = request();
    row.sent_at = sent_at;
    const QString letter = FollowUpLetterBuilder().build(row, JEAN, today);
    QVERIFY(letter.startsWith(QStringLiteral("Bonjour,\n\n") + first_date));
    if (expiry.isEmpty())
        QVERIFY(!letter.contains(EXPIRED));
    else
        QVERIFY(letter.contains(QStringLiteral("sa réception. ") + expiry + u'\n'));
    QVERIFY(letter.contains(QStringLiteral("l'article 17 du RGPD")));
    QVERIFY(letter.contains(QStringLiteral("plainte auprès de la CNIL")));
}

void TestFollowUpLetter::signature_skips_missing_values()
{
    RemovalRequestRow row = request();
    row.personal_data = QStringLiteral("  ");
    const QString letter = FollowUpLetterBuilder().build(
        row, {QStringLiteral(" Zoé "), QString(), QString(), QString()}, QDate(2025, 2, 1));
    QVERIFY(letter.contains(QStringLiteral("concernées :\n[Données personnelles concernées]\n")));
    QVERIFY(letter.endsWith(QStringLiteral("Cordialement,\n\nZoé\n\n") + brand()));
}

QTEST_APPLESS_MAIN(TestFollowUpLetter)
#include "test_followup_letter.moc"
