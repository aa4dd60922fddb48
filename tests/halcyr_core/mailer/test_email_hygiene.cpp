#include "mailer/email_hygiene.h"

#include <QtTest>

class TestEmailHygiene : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void is_valid_format_data();
    void is_valid_format();
    void safe_for_group_send_data();
    void safe_for_group_send();
};

void TestEmailHygiene::is_valid_format_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << QStringLiteral("jean.dupont@example.fr") << true;
    QTest::newRow("all local characters") << QStringLiteral("a._%+-9@sub-1.example.com") << true;
    QTest::newRow("surrounding spaces") << QStringLiteral("  contact@example.fr \t\n") << true;
    QTest::newRow("no value") << QString() << false;
    QTest::newRow("empty") << QStringLiteral("") << false;
    QTest::newRow("spaces only") << QStringLiteral("   ") << false;
    QTest::newRow("second at sign") << QStringLiteral("a@b@example.fr") << false;
    QTest::newRow("one-letter final label") << QStringLiteral("a@example.f") << false;
    QTest::newRow("digit in final label") << QStringLiteral("a@example.f1") << false;
    QTest::newRow("inner space") << QStringLiteral("jean dupont@example.fr") << false;
    QTest::newRow("non-ASCII letter") << QStringLiteral("josé@example.fr") << false;
    QTest::newRow("no at sign") << QStringLiteral("example.fr") << false;
    QTest::newRow("empty local part") << QStringLiteral("@example.fr") << false;
    QTest::newRow("address inside text") << QStringLiteral("mail: a@example.fr") << false;
    QTest::newRow("inner line break") << QStringLiteral("a@example.fr\nb@example.fr") << false;
}

void TestEmailHygiene::is_valid_format()
{
    QFETCH(QString, email);
    QFETCH(bool, valid);
    QCOMPARE(EmailHygiene().is_valid_format(email), valid);
}

void TestEmailHygiene::safe_for_group_send_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("safe");

    const QString found = QStringLiteral("found");
    const QString other = QStringLiteral("manual");

    QTest::newRow("found: ordinary") << QStringLiteral("jean@example.fr") << found << true;
    QTest::newRow("found: noreply") << QStringLiteral("noreply@example.fr") << found << false;
    QTest::newRow("found: NoReply capitals")
        << QStringLiteral(" NoReply@Example.FR ") << found << false;
    QTest::newRow("found: donotreply") << QStringLiteral("donotreply@example.fr") << found << false;
    QTest::newRow("found: no-reply") << QStringLiteral("no-reply@example.fr") << found << false;
    QTest::newRow("found: begins with noreply")
        << QStringLiteral("noreply2@example.fr") << found << true;
    QTest::newRow("found: no_reply underscore")
        << QStringLiteral("no_reply@example.fr") << found << true;
    QTest::newRow("found: noreply as domain")
        << QStringLiteral("jean@noreply.example.fr") << found << true;
    QTest::newRow("found: invalid format") << QStringLiteral("jean@example") << found << false;
    QTest::newRow("found: no value") << QString() << found << false;
    QTest::newRow("found is case-sensitive: FOUND is another source")
        << QStringLiteral("jean@example.fr") << QStringLiteral("FOUND") << false;

    QTest::newRow("other: dpo") << QStringLiteral("dpo@example.fr") << other << true;
    QTest::newRow("other: rgpd") << QStringLiteral("rgpd@example.fr") << other << true;
    QTest::newRow("other: legal") << QStringLiteral("legal@example.fr") << other << true;
    QTest::newRow("other: Contact capital")
        << QStringLiteral("Contact@example.fr") << other << true;
    QTest::newRow("other: privacy") << QStringLiteral("privacy@example.fr") << other << true;
    QTest::newRow("other: ordinary refused") << QStringLiteral("jean@example.fr") << other << false;
    QTest::newRow("other: contact prefix refused")
        << QStringLiteral("contact.presse@example.fr") << other << false;
    QTest::newRow("other: dpo with invalid format")
        << QStringLiteral("dpo@example") << other << false;
    QTest::newRow("empty source is another source")
        << QStringLiteral("dpo@example.fr") << QString() << true;
}

void TestEmailHygiene::safe_for_group_send()
{
    QFETCH(QString, email);
    QFETCH(QString, source);
    QFETCH(bool, safe);
    QCOMPARE(EmailHygiene().safe_for_group_send(email, source), safe);
}

QTEST_GUILESS_MAIN(TestEmailHygiene)
#include "test_email_hygiene.moc"
