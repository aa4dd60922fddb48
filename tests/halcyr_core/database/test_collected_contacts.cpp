/*
 * Checks the lists of collected emails, phones and addresses: merging the stored values with those
 * of the running session, the labels that show their counts, and reading them back from a
 * database. A merge gives sorted lists without duplicates, and only the emails are then cut to a
 * limit. Most tests build the lists directly in memory; the last one goes through DatabaseManager.
 */
#include "database/collected_contacts.h"
#include "database/database_manager.h"
#include "support/temp_workdir.h"

#include <QtTest>

class TestCollectedContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data();
    void merge();
    void emails_cut_after_the_merge();
    void labels_data();
    void labels();
    void list_collected_gives_the_three_stored_lists();
};

void TestCollectedContacts::merge_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("session");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing") << QStringList() << QStringList() << QStringList();
    QTest::newRow("stored only") << QStringList {"a", "b"} << QStringList()
                                 << QStringList {"a", "b"};
    // The session values arrive as a set, which has no order of its own, so the merge has to sort
    // them.
    QTest::newRow("session only, sorted")
        << QStringList() << QStringList {"b", "a"} << QStringList {"a", "b"};
    QTest::newRow("interleaved, no duplicate")
        << QStringList {"a", "c", "e"} << QStringList {"b", "c", "f"}
        << QStringList {"a", "b", "c", "e", "f"};
    // The stored list is not assumed to be sorted: "c", "a", "b" merged with "d" must still come
    // out in full order.
    QTest::newRow("unsorted stored list sorted first")
        << QStringList {"c", "a", "b"} << QStringList {"d"} << QStringList {"a", "b", "c", "d"};
    QTest::newRow("duplicates inside the stored list removed")
        << QStringList {"a", "a", "b"} << QStringList {"b"} << QStringList {"a", "b"};
    // In UTF-16 the emoji starts with a surrogate, 0xD83D, which is below 0xFFFD and would place
    // it first. By code point it is U+1F600, above U+FFFD, so it comes last.
    QTest::newRow("code-point order, not UTF-16 order")
        << QStringList {"😀"} << QStringList {"\uFFFD", "z"} << QStringList {"z", "\uFFFD", "😀"};
}

void TestCollectedContacts::merge()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, session);
    QFETCH(QStringList, expected);
    const QSet<QString> values(session.cbegin(), session.cend());
    // The same values go into all three lists, so each row checks that emails, phones and
    // addresses are merged by the same rules. The rows stay well below the email limit.
    const CollectedContacts lists {stored, stored, stored};
    const CollectedContacts merged = lists.merged_with(values, values, values);
    QCOMPARE(merged.emails, expected);
    QCOMPARE(merged.phones, expected);
    QCOMPARE(merged.addresses, expected);
}

void TestCollectedContacts::emails_cut_after_the_merge()
{
    QStringList stored;
    // Pads the number to two digits, m01 to m30, so that text order is also number order. Without
    // the zero, m10 would sort before m2 and the last address kept would be a different one.
    for (int i = 1; i <= 30; ++i)
        stored << QStringLiteral("m%1@site.fr").arg(i, 2, 10, QLatin1Char('0'));
    const CollectedContacts lists {stored, stored, stored};
    // The session's address sorts first, so it pushes the last stored one out.
    const CollectedContacts merged
        = lists.merged_with({QStringLiteral("a@site.fr")}, {}, {QStringLiteral("a@site.fr")});
    QCOMPARE(merged.emails.size(), CollectedContacts::GROUP_EMAIL_LIMIT);
    QCOMPARE(merged.emails.first(), QStringLiteral("a@site.fr"));
    QCOMPARE(merged.emails.last(), QStringLiteral("m24@site.fr"));
    // Phones got no session value and keep all 30; addresses gained one and keep all 31. Neither
    // list is cut.
    QCOMPARE(merged.phones.size(), 30);
    QCOMPARE(merged.addresses.size(), 31);
}

void TestCollectedContacts::labels_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("emails");
    QTest::addColumn<QString>("phones");
    QTest::addColumn<QString>("addresses");

    QTest::newRow("none") << 0 << "Adresses email regroupées : 0 / 25"
                          << "Téléphones collectés : 0"
                          << "Adresses postales collectées : 0";
    QTest::newRow("some") << 3 << "Adresses email regroupées : 3 / 25"
                          << "Téléphones collectés : 3"
                          << "Adresses postales collectées : 3";
    // A count above 25 is shown as it is, so the label reports the size of the list and does not
    // cap it.
    QTest::newRow("many") << 1200 << "Adresses email regroupées : 1200 / 25"
                          << "Téléphones collectés : 1200"
                          << "Adresses postales collectées : 1200";
}

void TestCollectedContacts::labels()
{
    QFETCH(int, count);
    // The values are all the same, which shows that the labels count entries and do not remove
    // duplicates.
    const QStringList values(count, QStringLiteral("x"));
    const CollectedContacts lists {values, values, values};
    QTEST(lists.email_label(), "emails");
    QTEST(lists.phone_label(), "phones");
    QTEST(lists.address_label(), "addresses");
}

void TestCollectedContacts::list_collected_gives_the_three_stored_lists()
{
    // Made before the database because the path below is relative. Locals are destroyed in reverse
    // order, so the database goes first and the directory after it.
    TempWorkdir workdir;
    DatabaseManager db(QStringLiteral("data/test.sqlite3"));
    QCOMPARE(db.list_collected().emails, QStringList());
    // Stored in reverse order, b before a, so the sorted list expected below cannot come from
    // insertion order.
    db.add_collected_email(QStringLiteral("b@site.fr"), "https://site.fr", "site.fr");
    db.add_collected_email(QStringLiteral("a@site.fr"), "https://site.fr", "site.fr");
    db.add_collected_phone(QStringLiteral("01 02 03 04 05"), "https://site.fr", "site.fr");
    db.add_collected_address(QStringLiteral("1 rue X 75001 Paris"), "https://site.fr", "site.fr");

    const CollectedContacts stored = db.list_collected();
    QCOMPARE(stored.emails, db.list_collected_emails());
    QCOMPARE(stored.emails, (QStringList {"a@site.fr", "b@site.fr"}));
    QCOMPARE(stored.phones, QStringList {"01 02 03 04 05"});
    QCOMPARE(stored.addresses, QStringList {"1 rue X 75001 Paris"});
}

QTEST_GUILESS_MAIN(TestCollectedContacts)
#include "test_collected_contacts.moc"
