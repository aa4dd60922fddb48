#include "config.h"
#include "privacy/removal_request.h"

#include <QtTest>

class TestRemovalRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subject_and_signature();
    void letter_with_search_context();
    void letter_without_context_and_with_defaults();
};

namespace {

const QDate LETTER_DATE(2025, 3, 4);

QString signature()
{
    return QStringLiteral("---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE + u'\n';
}

QString letter_tail(const QString &requester)
{
    return QStringLiteral("\n\n"
                          "Conformément au RGPD, je vous demande de supprimer ces informations ou "
                          "de les désindexer lorsque leur conservation n'est pas justifiée.\n"
                          "\n"
                          "Merci de me confirmer la prise en compte de cette demande.\n"
                          "\n"
                          "Demande effectuée le : 04/03/2025\n"
                          "\n"
                          "Cordialement,\n"
                          "\n")
        + requester + QStringLiteral("\n\n") + signature();
}

} // namespace

void TestRemovalRequest::subject_and_signature()
{
    RemovalRequestBuilder builder;
    QCOMPARE(builder.subject(), QStringLiteral("Demande de suppression de données personnelles"));
    QCOMPARE(builder.signature(), signature());
}

void TestRemovalRequest::letter_with_search_context()
{
    const QString letter = RemovalRequestBuilder().build(
        QStringLiteral("https://annuaire.example/fiche?id=42"), QStringLiteral("Annuaire"),
        QStringLiteral("  - Numéro de téléphone : 06 12 34 56 78\n- Adresse email : a@b.fr \n"),
        QStringLiteral(" Jean Dupont "), QStringLiteral("  jean dupont "), LETTER_DATE);

    const QString expected
        = QStringLiteral("Bonjour,\n"
                         "\n"
                         "Je vous contacte au sujet de la page suivante :\n"
                         "\n"
                         "https://annuaire.example/fiche?id=42\n"
                         "\n"
                         "Recherche utilisée dans Ombrelis Pro :\n"
                         "  jean dupont \n"
                         "\n"
                         "Cette page fait apparaître des données personnelles me concernant :\n"
                         "- Numéro de téléphone : 06 12 34 56 78\n"
                         "- Adresse email : a@b.fr")
        + letter_tail(QStringLiteral("Jean Dupont"));
    QCOMPARE(letter, expected);
}

void TestRemovalRequest::letter_without_context_and_with_defaults()
{
    const QString letter = RemovalRequestBuilder().build(
        QStringLiteral("[URL concernée]"), QString(), QStringLiteral(" \n "), QStringLiteral("   "),
        QString(), LETTER_DATE);

    const QString expected
        = QStringLiteral("Bonjour,\n"
                         "\n"
                         "Je vous contacte au sujet de la page suivante :\n"
                         "\n"
                         "[URL concernée]\n"
                         "\n"
                         "Cette page fait apparaître des données personnelles me concernant :\n"
                         "[Données personnelles concernées]")
        + letter_tail(DEFAULT_USER_FIRSTNAME);
    QCOMPARE(letter, expected);
}

QTEST_GUILESS_MAIN(TestRemovalRequest)
#include "test_removal_request.moc"
