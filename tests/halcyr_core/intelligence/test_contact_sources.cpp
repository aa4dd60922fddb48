/*
 * Checks that ContactSources finds the domains on which stored contacts were seen. E-mails and
 * addresses are written through EntityMemory and phones straight through DatabaseManager, and all
 * three objects work on the same database.
 */
#include "database/database_manager.h"
#include "intelligence/contact_sources.h"
#include "intelligence/entity_memory.h"
#include "support/temp_workdir.h"

#include <QtTest>

class TestContactSources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void domains_of_each_kind();
};

void TestContactSources::domains_of_each_kind()
{
    // Declared first so that it is destroyed last, after the objects that use the database.
    TempWorkdir workdir;
    DatabaseManager db(QStringLiteral("data/test.sqlite3"));
    EntityMemory entities(db);
    // b.example is stored before a.example, so the expected order a, b shows that the result is
    // sorted and not in order of insertion.
    entities.remember(QStringLiteral("email"), QStringLiteral("a@x.fr"),
                      QStringLiteral("http://127.0.0.1/b"), QStringLiteral("b.example"));
    entities.remember(QStringLiteral("email"), QStringLiteral("a@x.fr"),
                      QStringLiteral("http://127.0.0.1/a"), QStringLiteral("a.example"));
    // The same text is stored under another kind; c.example must turn up for addresses and stay
    // out of the e-mail result.
    entities.remember(QStringLiteral("address"), QStringLiteral("a@x.fr"),
                      QStringLiteral("http://127.0.0.1/c"), QStringLiteral("c.example"));
    db.add_collected_phone(QStringLiteral("06 12 34 56 78"), QStringLiteral("http://127.0.0.1/p"),
                           QStringLiteral("p.example"));
    db.add_collected_phone(QStringLiteral("06 12 34 56 78"), QStringLiteral("http://127.0.0.1/q"),
                           QStringLiteral("q.example"));
    db.add_collected_phone(QStringLiteral("01 23 45 67 89"), QString(), QString());

    ContactSources sources(db);
    // A value that was not stored gets no entry at all, rather than an entry with an empty list.
    const auto emails = sources.email_domains({"a@x.fr", "unknown@x.fr"});
    QCOMPARE(emails.size(), 1);
    QCOMPARE(emails.value("a@x.fr"), QStringList({"a.example", "b.example"}));
    QCOMPARE(sources.address_domains({"a@x.fr"}).value("a@x.fr"), QStringList({"c.example"}));

    const auto phones = sources.phone_domains({"06 12 34 56 78", "01 23 45 67 89"});
    // The first source is kept; a phone without a source domain has no entry.
    QCOMPARE(phones.size(), 1);
    QCOMPARE(phones.value("06 12 34 56 78"), QStringList({"p.example"}));
}

QTEST_GUILESS_MAIN(TestContactSources)
#include "test_contact_sources.moc"
