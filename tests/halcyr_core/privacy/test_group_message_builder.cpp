#include "config.h"
#include "privacy/group_message_builder.h"

#include <QtTest>

class TestGroupMessageBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subject_is_the_removal_letter_subject();
    void full_message();
    void placeholders_data();
    void placeholders();
    void signer_is_a_parameter();
};

namespace {

QString brand()
{
    return QStringLiteral("---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE + u'\n';
}

GroupMessageBuilder::Content content()
{
    GroupMessageBuilder::Content filled;
    filled.urls = QStringList {"https://annuaire.fr/jean", "https://site.fr/equipe"};
    filled.personal_data = QStringLiteral("  - Nom : Jean Dupont\n");
    filled.search_term = QStringLiteral("jean dupont");
    filled.emails = QStringLiteral("contact@annuaire.fr\ndpo@site.fr");
    filled.phones = QStringLiteral("01 02 03 04 05");
    filled.addresses = QStringLiteral("1 rue X 75001 Paris\n\n2 rue Y 69001 Lyon");
    return filled;
}

} // namespace

void TestGroupMessageBuilder::subject_is_the_removal_letter_subject()
{
    QCOMPARE(GroupMessageBuilder().subject(),
             QStringLiteral("Demande de suppression de données personnelles"));
}

void TestGroupMessageBuilder::full_message()
{
    QCOMPARE(GroupMessageBuilder().body(content()),
             QStringLiteral("Bonjour,\n"
                            "\n"
                            "Je vous contacte au sujet des pages suivantes listées dans Ombrelis "
                            "Pro :\n"
                            "\n"
                            "- https://annuaire.fr/jean\n"
                            "- https://site.fr/equipe\n"
                            "\n"
                            "Ces pages font apparaître des données personnelles me concernant :\n"
                            "- Nom : Jean Dupont\n"
                            "\n"
                            "Contacts recensés :\n"
                            "Emails fiables :\n"
                            "contact@annuaire.fr\ndpo@site.fr\n"
                            "\n"
                            "Téléphones :\n"
                            "01 02 03 04 05\n"
                            "\n"
                            "Adresses postales :\n"
                            "1 rue X 75001 Paris\n\n2 rue Y 69001 Lyon\n"
                            "\n"
                            "Conformément au RGPD, je vous demande de supprimer ces informations "
                            "ou de les désindexer.\n"
                            "\n"
                            "Cordialement,\n"
                            "\n")
                 + DEFAULT_USER_FIRSTNAME + QStringLiteral("\n\n") + brand());
}

void TestGroupMessageBuilder::placeholders_data()
{
    QTest::addColumn<GroupMessageBuilder::Content>("input");
    QTest::addColumn<QString>("expected_part");

    GroupMessageBuilder::Content no_urls = content();
    no_urls.urls.clear();
    QTest::newRow("no URL") << no_urls
                            << "Ombrelis Pro :\n\n[URLs listées dans Ombrelis Pro]\n\nCes pages";

    GroupMessageBuilder::Content blank_data = content();
    blank_data.personal_data = QStringLiteral(" \n ");
    blank_data.search_term = QStringLiteral("06 12 34 56 78 jean@x.fr");
    QTest::newRow("blank data: what the search term holds")
        << blank_data
        << "me concernant :\n- Numéro de téléphone : 06 12 34 56 78\n"
           "- Adresse email : jean@x.fr\n\nContacts";

    GroupMessageBuilder::Content nothing = content();
    nothing.personal_data.clear();
    nothing.search_term.clear();
    QTest::newRow("no data and no term")
        << nothing << "me concernant :\n[Données personnelles concernées]\n\nContacts";

    GroupMessageBuilder::Content no_contacts = content();
    no_contacts.emails.clear();
    no_contacts.phones.clear();
    no_contacts.addresses.clear();
    QTest::newRow("no contacts") << no_contacts
                                 << "Emails fiables :\n[Aucun]\n\nTéléphones :\n[Aucun]\n\n"
                                    "Adresses postales :\n[Aucune]\n\nConformément";

    GroupMessageBuilder::Content blank_contacts = content();
    blank_contacts.emails = QStringLiteral(" ");
    QTest::newRow("white space is not empty") << blank_contacts << "Emails fiables :\n \n\n";
}

void TestGroupMessageBuilder::placeholders()
{
    QFETCH(GroupMessageBuilder::Content, input);
    QFETCH(QString, expected_part);
    const QString body = GroupMessageBuilder().body(input);
    QVERIFY2(body.contains(expected_part), qPrintable(body));
}

void TestGroupMessageBuilder::signer_is_a_parameter()
{
    const QString body
        = GroupMessageBuilder(Signer {QStringLiteral("Zoé"), QStringLiteral("zoe@exemple.fr")})
              .body(content());
    QVERIFY(body.endsWith(QStringLiteral("Cordialement,\n\nZoé\n\n") + brand()));
    QVERIFY(!body.contains(DEFAULT_USER_FIRSTNAME));
}

QTEST_GUILESS_MAIN(TestGroupMessageBuilder)
#include "test_group_message_builder.moc"
