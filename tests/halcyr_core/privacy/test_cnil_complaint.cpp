#include "privacy/cnil_complaint.h"

#include <QtTest>

class TestCnilComplaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applies_data();
    void applies();
    void late_request_after_a_follow_up();
    void refused_request_without_follow_up();
    void names_the_dossier_under_its_attachments();
};

namespace {

RemovalRequestRow request(const QString &status)
{
    RemovalRequestRow row;
    row.id = 3;
    row.url = QStringLiteral("https://annuaire.example/fiche?id=42");
    row.contact_email = QStringLiteral("dpo@annuaire.example");
    row.site_name = QStringLiteral("annuaire.example");
    row.personal_data = QStringLiteral("- Nom : Zoé <Lefèvre> 👩‍💻");
    row.status = status;
    row.created_at = QStringLiteral("2025-01-20T10:00:00");
    row.sent_at = QStringLiteral("2025-01-31T09:15:00");
    return row;
}

const UserIdentity JEAN {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                         QStringLiteral("jean.dupont@exemple.fr"),
                         QStringLiteral("12 rue de la Paix\n75002 Paris")};

} // namespace

void TestCnilComplaint::applies_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("applies");
    QTest::newRow("refused") << "refusée" << QDate(2025, 2, 1) << true;
    QTest::newRow("sent, late") << "envoyée" << QDate(2025, 3, 1) << true;
    QTest::newRow("sent, in time") << "envoyée" << QDate(2025, 2, 28) << false;
    QTest::newRow("followed up, late") << "relancée" << QDate(2025, 3, 1) << true;
    QTest::newRow("removed") << "supprimée" << QDate(2025, 6, 1) << false;
    QTest::newRow("prepared") << "préparée" << QDate(2025, 6, 1) << false;
}

void TestCnilComplaint::applies()
{
    QFETCH(QString, status);
    QFETCH(QDate, today);
    QFETCH(bool, applies);
    QCOMPARE(CnilComplaintBuilder::applies(request(status), today), applies);
}

void TestCnilComplaint::late_request_after_a_follow_up()
{
    RemovalRequestRow row = request(QStringLiteral("relancée"));
    row.last_followup_at = QStringLiteral("2025-03-02T11:00:00");
    QCOMPARE(CnilComplaintBuilder().build(row, JEAN, QDate(2025, 3, 20)),
             QStringLiteral("Objet : demande d'effacement de données personnelles restée sans "
                            "réponse\n"
                            "\n"
                            "Site concerné : annuaire.example\n"
                            "Page concernée : https://annuaire.example/fiche?id=42\n"
                            "Adresse de contact du site : dpo@annuaire.example\n"
                            "\n"
                            "Données personnelles concernées :\n"
                            "- Nom : Zoé <Lefèvre> 👩‍💻\n"
                            "\n"
                            "Demande d'effacement (article 17 du RGPD) adressée le : 31/01/2025\n"
                            "Relance : envoyée le 02/03/2025\n"
                            "\n"
                            "Le délai d'un mois prévu par l'article 12, paragraphe 3, du RGPD a "
                            "expiré le 28/02/2025 sans réponse du site.\n"
                            "\n"
                            "Je demande à la CNIL d'intervenir pour que ces données soient "
                            "effacées.\n"
                            "\n"
                            "Plaignant : Jean Dupont\n"
                            "Adresse email : jean.dupont@exemple.fr\n"
                            "Adresse postale : 12 rue de la Paix\n75002 Paris\n"));
}

void TestCnilComplaint::refused_request_without_follow_up()
{
    RemovalRequestRow row = request(QStringLiteral("refusée"));
    row.sent_at.clear();
    row.site_name.clear();
    row.contact_email.clear();
    const QString text = CnilComplaintBuilder().build(
        row, {QStringLiteral("Zoé"), QString(), QStringLiteral("z@l.fr"), QString()},
        QDate(2025, 2, 1));
    QVERIFY(text.startsWith(
        QStringLiteral("Objet : demande d'effacement de données personnelles refusée\n\n"
                       "Site concerné : [non renseigné]\n")));
    QVERIFY(text.contains(QStringLiteral("Adresse de contact du site : [non renseigné]\n")));
    QVERIFY(text.contains(QStringLiteral("adressée le : 20/01/2025\nRelance : aucune\n\n"
                                         "Le site a refusé d'effacer ces données.\n")));
    QVERIFY(text.endsWith(QStringLiteral("Plaignant : Zoé\nAdresse email : z@l.fr\n")));
}

void TestCnilComplaint::names_the_dossier_under_its_attachments()
{
    const RemovalRequestRow row = request(QStringLiteral("refusée"));
    const QDate today(2025, 2, 1);
    const QString without = CnilComplaintBuilder().build(row, JEAN, today);
    QCOMPARE(CnilComplaintBuilder().build(row, JEAN, today,
                                          QStringLiteral("dossier-preuves-20250201-0930.pdf")),
             without.chopped(1)
                 + QStringLiteral("\n\nPièces jointes :\n"
                                  "- Dossier de preuves : dossier-preuves-20250201-0930.pdf\n"));
}

QTEST_APPLESS_MAIN(TestCnilComplaint)
#include "test_cnil_complaint.moc"
