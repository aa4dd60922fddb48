// The map input gathered in slices: the same input as one build from every value, values
// of unobserved domains only counted, and the scan's news marked.

#include "config.h"
#include "database/database_manager.h"
#include "database/sqlite_connection.h"
#include "graph/map_input_builder.h"
#include "graph/propagation_map_layout.h"
#include "intelligence/contact_sources.h"
#include "intelligence/entity_memory.h"
#include "scan/map_input_job.h"
#include "support/temp_workdir.h"

#include <QtTest>

namespace {

const QStringList URLS
    = {QStringLiteral("https://annuaire.example/a"), QStringLiteral("https://www.forum.example/t")};

// The number is padded to eight digits, so phone_of(3) is "01 00000003". The fixed width makes
// text order equal to numeric order, which seed_phones relies on to return its list already
// sorted.
QString phone_of(int i)
{
    return QStringLiteral("01 %1").arg(i, 8, 10, QLatin1Char('0'));
}

// Phones on the observed and on other domains, more than one slice of them, in code-point
// order as the window lists them.
QStringList seed_phones(DatabaseManager &db, int count)
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    // source_url stays empty, so source_domain is the only thing that ties a seeded phone to a
    // domain.
    SqliteStatement insert = connection.prepare(
        QStringLiteral("INSERT INTO collected_phones (phone, source_url, source_domain, "
                       "created_at) VALUES (?, '', ?, '2026-01-01T00:00:00')"));
    const QString domains[] = {QStringLiteral("annuaire.example"),
                               QStringLiteral("ailleurs.example"), QStringLiteral("forum.example")};
    QStringList phones;
    for (int i = 0; i < count; ++i) {
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        insert.reset();
        insert.bind_text(1, phone_of(i));
        // Indexes 0, 3, 6 go to annuaire.example, 1, 4, 7 to ailleurs.example and 2, 5, 8 to
        // forum.example; only the middle group lies outside the domains of URLS.
        insert.bind_text(2, domains[i % 3]);
        insert.step();
        phones << phone_of(i);
    }
    // Rows of an open transaction are invisible to other SQLite connections, so the commit has to
    // come before anything else reads the phones.
    transaction.commit();
    return phones;
}

} // namespace

class TestMapInputJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slices_give_the_input_of_one_build();
    void empty_lists_give_the_bare_map();
    void contacts_are_matched_under_the_domain_the_scan_filed_them();
};

void TestMapInputJob::slices_give_the_input_of_one_build()
{
    TempWorkdir workdir;
    DatabaseManager db(DB_PATH);
    EntityMemory memory(db);
    // Two full slices and a remainder of 7, so the phones need a third, partly filled step.
    const int phone_count = 2 * MapInputJob::VALUES_PER_STEP + 7;
    const QStringList phones = seed_phones(db, phone_count);
    // The same e-mail is filed under both observed domains, so it has to come out under each of
    // them, while the address below is known only from a domain the map does not show.
    memory.remember(QStringLiteral("email"), QStringLiteral("dpo@annuaire.example"), URLS[0],
                    QStringLiteral("annuaire.example"));
    memory.remember(QStringLiteral("email"), QStringLiteral("dpo@annuaire.example"), URLS[1],
                    QStringLiteral("forum.example"));
    memory.remember(QStringLiteral("address"), QStringLiteral("1 rue Ailleurs, 69001 Lyon"),
                    QStringLiteral("https://ailleurs.example/"),
                    QStringLiteral("ailleurs.example"));
    // The second e-mail is never remembered, so no domain is found for it and it can only be
    // counted as unattached.
    const QStringList emails
        = {QStringLiteral("dpo@annuaire.example"), QStringLiteral("jamais@vu.example")};
    const QStringList addresses = {QStringLiteral("1 rue Ailleurs, 69001 Lyon")};
    ScanNewValues news;
    news.emails = {QStringLiteral("dpo@annuaire.example")};
    // Index 3 falls on annuaire.example (3 % 3 is 0), so the new phone is one that the map
    // attaches to a domain.
    news.phones = {phone_of(3)};

    MapInputJob job(db, {QStringLiteral("Camille"), URLS, emails, phones, addresses}, news);
    // Starts at 1 because the call that returns true ends the loop without being counted in its
    // body.
    int steps = 1;
    while (!job.step())
        ++steps;
    // A finished job keeps answering true, so one call too many does no harm.
    QVERIFY(job.step());

    // The reference looks up the domains of each whole list at once and builds in a single call.
    // The news are then set by hand, since build() is not given them.
    const ContactSources sources(db);
    MapInput expected
        = MapInputBuilder().build(QStringLiteral("Camille"), URLS, emails, phones, addresses,
                                  {sources.email_domains(emails), sources.phone_domains(phones),
                                   sources.address_domains(addresses)});
    expected.new_emails = {QStringLiteral("dpo@annuaire.example")};
    expected.new_phones = {phone_of(3)};
    const MapInput &input = job.input();
    QCOMPARE(steps, 1 + 3 + 1 + 1); // e-mails, three phone slices, addresses, build
    QCOMPARE(input.query, expected.query);
    QCOMPARE(input.domains.size(), 2);
    for (qsizetype i = 0; i < input.domains.size(); ++i) {
        QCOMPARE(input.domains[i].domain, expected.domains[i].domain);
        QCOMPARE(input.domains[i].emails, expected.domains[i].emails);
        QCOMPARE(input.domains[i].phones, expected.domains[i].phones);
        QCOMPARE(input.domains[i].addresses, expected.domains[i].addresses);
    }
    // A third of the phones, the unseen e-mail and the address of another domain.
    QCOMPARE(input.unattached_values, expected.unattached_values);
    // The 2 stands for the unseen e-mail and the address. The division matches the phones of
    // ailleurs.example as long as phone_count leaves a remainder of 0 or 1 by 3: 9 or 10 phones
    // give 3 of them, but 11 would give 4. Keep this in mind when changing the slice size or the
    // 7.
    QCOMPARE(input.unattached_values, phone_count / 3 + 2);
    QCOMPARE(input.new_emails, expected.new_emails);
    QCOMPARE(input.new_phones, expected.new_phones);
    QVERIFY(input.new_addresses.isEmpty());
}

void TestMapInputJob::empty_lists_give_the_bare_map()
{
    TempWorkdir workdir;
    DatabaseManager db(DB_PATH);
    EntityMemory memory(db);
    MapInputJob job(db, {QStringLiteral("Camille"), URLS, {}, {}, {}}, {});
    // finish() takes the job to its end in one call, so input() can be read without a step() loop.
    job.finish();
    QCOMPARE(job.input().domains.size(), 2);
    QCOMPARE(job.input().domains[1].domain, QStringLiteral("forum.example"));
    QCOMPARE(job.input().unattached_values, 0);
}

// A scan of "http://WWW.Site.fr/" files its contacts under "site.fr" while the map names the
// domain "www.site.fr": the contacts still go under it and are drawn.
void TestMapInputJob::contacts_are_matched_under_the_domain_the_scan_filed_them()
{
    TempWorkdir workdir;
    DatabaseManager db(DB_PATH);
    EntityMemory memory(db);
    const QString url = QStringLiteral("http://WWW.Site.fr/");
    const QString email = QStringLiteral("dpo@site.fr");
    const QString phone = QStringLiteral("01 42 68 53 00");
    const QString site = QStringLiteral("site.fr");
    memory.remember(QStringLiteral("email"), email, url, site);
    // The phone is stored through the database manager and the e-mail through the entity memory,
    // so both ways of filing a contact are checked against the same domain.
    db.add_collected_phone(phone, url, site);

    MapInputJob job(db, {QStringLiteral("Camille"), {url}, {email}, {phone}, {}}, {});
    job.finish();
    const MapInput &input = job.input();
    QCOMPARE(input.domains.size(), 1);
    QCOMPARE(input.domains[0].domain, QStringLiteral("www.site.fr"));
    QCOMPARE(input.domains[0].emails, QStringList {email});
    QCOMPARE(input.domains[0].phones, QStringList {phone});
    // A lookup by the map's name alone would find neither contact and give 2 here.
    QCOMPARE(input.unattached_values, 0);

    const PropagationMap map = PropagationMapLayout().layout(input);
    QStringList drawn;
    for (const MapEdge &edge : map.edges)
        drawn << map.nodes[edge.from].value + QStringLiteral(" -> ") + map.nodes[edge.to].value;
    QVERIFY2(drawn.contains(QStringLiteral("www.site.fr -> ") + email),
             qPrintable(drawn.join(u'|')));
    QVERIFY2(drawn.contains(QStringLiteral("www.site.fr -> ") + phone),
             qPrintable(drawn.join(u'|')));
}

QTEST_MAIN(TestMapInputJob)
#include "test_map_input_job.moc"
