#include "database/database_manager.h"
#include "exposure/evidence_status.h"
#include "exposure/evidence_store.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace sq = raw_sqlite;

class TestEvidenceStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void schema();
    void older_database_gains_the_table_and_nothing_else();
    void new_page_is_stored_present_with_its_dates();
    void page_found_again_is_updated();
    void absent_and_unreachable_keep_the_row();
    void pages_read_without_the_term_become_absent_at_once();
    void url_operations_reach_every_term();
    void list_is_the_term_newest_first();
    void present_counts_count_distinct_sites();
    void present_urls_in_the_order_given();
    void values_are_bound_as_given();
    void unreachable_only_after_present();
    void unreachable_pages_still_count_where_last_seen();
    void status_after_a_read_data();
    void status_after_a_read();
    void reappeared_pages_count_as_shown();
    void text_length_kept_and_added_to_an_older_table();
    void an_older_evidence_table_gains_the_archive_columns();
    void archived_records_keep_the_first_and_the_latest();
    void a_timestamp_goes_to_the_rows_of_its_record();

private:
    FoundEvidence found(const QString &url, const QString &domain,
                        const QString &query = QStringLiteral("06 12 34 56 78")) const;
    void age(const QString &url, const QString &stamp) const;

    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<DatabaseManager> m_db;
    std::unique_ptr<EvidenceStore> m_store;
    QString path() const { return m_db->db_path(); }
};

namespace {

const QString OLD = QStringLiteral("2020-01-02T03:04:05");

bool is_timestamp(const QString &value)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    return form.match(value).hasMatch();
}

} // namespace

void TestEvidenceStore::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_unique<DatabaseManager>(QStringLiteral("data/test.sqlite3"));
    m_store = std::make_unique<EvidenceStore>(*m_db);
}

void TestEvidenceStore::cleanup()
{
    m_store.reset();
    m_db.reset();
    m_workdir.reset();
}

FoundEvidence TestEvidenceStore::found(const QString &url, const QString &domain,
                                       const QString &query) const
{
    return {query,
            url,
            domain,
            QStringLiteral("phone"),
            QStringLiteral("06.12.34.56.78"),
            QStringLiteral("Plombier, tél. 06.12.34.56.78"),
            QStringLiteral("Annuaire")};
}

// Puts the row's three dates in the past, so that a later operation shows which it sets.
void TestEvidenceStore::age(const QString &url, const QString &stamp) const
{
    sq::execute(path(),
                "UPDATE exposure_evidence SET first_seen = ?1, last_seen = ?1, last_checked = ?1"
                " WHERE url = ?2",
                {stamp, url});
}

void TestEvidenceStore::schema()
{
    QCOMPARE(sq::table_columns(path(), "exposure_evidence"),
             (QStringList {"id | INTEGER | 0 | - | 1",
                           "query | TEXT | 1 | - | 0",
                           "url | TEXT | 1 | - | 0",
                           "domain | TEXT | 0 | - | 0",
                           "kind | TEXT | 0 | - | 0",
                           "matched_text | TEXT | 0 | - | 0",
                           "snippet | TEXT | 0 | - | 0",
                           "page_title | TEXT | 0 | - | 0",
                           "first_seen | TEXT | 1 | - | 0",
                           "last_seen | TEXT | 1 | - | 0",
                           "last_checked | TEXT | 1 | - | 0",
                           "status | TEXT | 1 | 'présente' | 0",
                           "text_length | INTEGER | 1 | 0 | 0",
                           "seen_in | TEXT | 1 | 'page' | 0",
                           "archive_first_file | TEXT | 0 | - | 0",
                           "archive_first_offset | INTEGER | 0 | - | 0",
                           "archive_first_sha256 | TEXT | 0 | - | 0",
                           "archive_first_date | TEXT | 0 | - | 0",
                           "archive_last_file | TEXT | 0 | - | 0",
                           "archive_last_offset | INTEGER | 0 | - | 0",
                           "archive_last_sha256 | TEXT | 0 | - | 0",
                           "archive_last_date | TEXT | 0 | - | 0",
                           "archive_first_stamp | TEXT | 0 | - | 0",
                           "archive_last_stamp | TEXT | 0 | - | 0",
                           "archive_last_stamp_refusal | TEXT | 0 | - | 0"}));
    QCOMPARE(sq::unique_constraints(path(), "exposure_evidence"), QStringList {"query, url"});
    QVERIFY(sq::value(path(), "SELECT sql FROM sqlite_master WHERE name = 'exposure_evidence'")
                .contains(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")));
}

void TestEvidenceStore::older_database_gains_the_table_and_nothing_else()
{
    const QString old_path = QStringLiteral("old.sqlite3");
    sq::execute(old_path,
                "CREATE TABLE searches (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " query TEXT NOT NULL, created_at TEXT NOT NULL)");
    sq::execute(old_path, "INSERT INTO searches (query, created_at) VALUES ('ancien', ?)", {OLD});
    sq::execute(old_path,
                "CREATE TABLE collected_emails (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " email TEXT UNIQUE, source_url TEXT, source_domain TEXT,"
                " created_at TEXT NOT NULL)");
    sq::execute(old_path,
                "INSERT INTO collected_emails (email, source_url, source_domain,"
                " created_at) VALUES ('dpo@site.fr', 'https://site.fr/', 'site.fr', ?)",
                {OLD});
    const auto schema_of = [&old_path](const QString &table) {
        return sq::value(old_path, "SELECT sql FROM sqlite_master WHERE name = ?", {table});
    };
    const QString searches_sql = schema_of("searches");
    const QString emails_sql = schema_of("collected_emails");

    DatabaseManager manager(old_path);

    QVERIFY(sq::table_names(old_path).contains(QStringLiteral("exposure_evidence")));
    QCOMPARE(schema_of("searches"), searches_sql);
    QCOMPARE(schema_of("collected_emails"), emails_sql);
    QCOMPARE(sq::rows(old_path, "SELECT query, created_at FROM searches"),
             (QList<QStringList> {{"ancien", OLD}}));
    QCOMPARE(manager.collected_emails_of_domain("site.fr"), QStringList {"dpo@site.fr"});
    EvidenceStore store(manager);
    store.record_found(found("https://site.fr/p", "site.fr"));
    QCOMPARE(store.list("06 12 34 56 78").size(), 1);
}

void TestEvidenceStore::new_page_is_stored_present_with_its_dates()
{
    m_store->record_found(found("https://annuaire.fr/p1", "annuaire.fr"));
    const QList<EvidenceRow> rows = m_store->list("06 12 34 56 78");
    QCOMPARE(rows.size(), 1);
    const EvidenceRow &row = rows[0];
    QCOMPARE(row.url, QStringLiteral("https://annuaire.fr/p1"));
    QCOMPARE(row.domain, QStringLiteral("annuaire.fr"));
    QCOMPARE(row.kind, QStringLiteral("phone"));
    QCOMPARE(row.matched_text, QStringLiteral("06.12.34.56.78"));
    QCOMPARE(row.snippet, QStringLiteral("Plombier, tél. 06.12.34.56.78"));
    QCOMPARE(row.page_title, QStringLiteral("Annuaire"));
    QCOMPARE(row.status, EvidenceStatus::PRESENT);
    QVERIFY(is_timestamp(row.first_seen));
    QCOMPARE(row.last_seen, row.first_seen);
    QCOMPARE(row.last_checked, row.first_seen);
}

void TestEvidenceStore::page_found_again_is_updated()
{
    m_store->record_found(found("https://annuaire.fr/p1", "annuaire.fr"));
    m_store->mark_absent("06 12 34 56 78", "https://annuaire.fr/p1");
    age("https://annuaire.fr/p1", OLD);

    FoundEvidence again = found("https://annuaire.fr/p1", "autre.fr");
    again.kind = QStringLiteral("email");
    again.matched_text = QStringLiteral("0612345678");
    again.snippet = QStringLiteral("nouvel extrait 0612345678");
    again.page_title = QStringLiteral("Nouveau titre");
    m_store->record_found(again);

    const QList<EvidenceRow> rows = m_store->list("06 12 34 56 78");
    QCOMPARE(rows.size(), 1);
    const EvidenceRow &row = rows[0];
    QCOMPARE(row.id, qint64(1));
    QCOMPARE(row.matched_text, again.matched_text);
    QCOMPARE(row.snippet, again.snippet);
    QCOMPARE(row.page_title, again.page_title);
    QCOMPARE(row.status, EvidenceStatus::REAPPEARED);
    QCOMPARE(row.first_seen, OLD);
    QVERIFY(row.last_seen > OLD && is_timestamp(row.last_seen));
    QCOMPARE(row.last_checked, row.last_seen);
    // Only the listed fields change.
    QCOMPARE(row.domain, QStringLiteral("annuaire.fr"));
    QCOMPARE(row.kind, QStringLiteral("phone"));
}

void TestEvidenceStore::absent_and_unreachable_keep_the_row()
{
    m_store->record_found(found("https://a.fr/1", "a.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr"));
    age("https://a.fr/1", OLD);
    age("https://b.fr/1", OLD);

    m_store->mark_absent("06 12 34 56 78", "https://a.fr/1");
    m_store->mark_unreachable("06 12 34 56 78", "https://b.fr/1");
    m_store->mark_absent("06 12 34 56 78", "https://never.fr/");
    m_store->mark_absent("autre terme", "https://b.fr/1");

    const auto state = [this](const QString &url) {
        return sq::rows(path(),
                        "SELECT status, last_seen, last_checked > ?1 FROM exposure_evidence"
                        " WHERE url = ?2",
                        {OLD, url});
    };
    QCOMPARE(state("https://a.fr/1"), (QList<QStringList> {{"absente", OLD, "1"}}));
    QCOMPARE(state("https://b.fr/1"), (QList<QStringList> {{"injoignable", OLD, "1"}}));
    QCOMPARE(sq::value(path(), "SELECT COUNT(*) FROM exposure_evidence"), QStringLiteral("2"));
}

void TestEvidenceStore::pages_read_without_the_term_become_absent_at_once()
{
    for (const char *url : {"https://a.fr/1", "https://b.fr/1", "https://c.fr/1"})
        m_store->record_found(found(url, "x.fr"));
    m_store->record_found(found("https://b.fr/1", "x.fr", "autre"));
    m_store->mark_absent("06 12 34 56 78",
                         QStringList {"https://a.fr/1", "https://new.fr/", "https://b.fr/1"});
    QCOMPARE(sq::column(path(), "SELECT status FROM exposure_evidence ORDER BY id"),
             (QStringList {"absente", "absente", "présente", "présente"}));
    QCOMPARE(sq::value(path(), "SELECT COUNT(*) FROM exposure_evidence"), QStringLiteral("4"));
}

void TestEvidenceStore::url_operations_reach_every_term()
{
    const QString url = QStringLiteral("https://site.fr/fiche");
    m_store->record_found(found(url, "site.fr", "06 12 34 56 78"));
    m_store->record_found(found(url, "site.fr", "Jean Dupont"));
    m_store->record_found(found("https://site.fr/autre", "site.fr", "Jean Dupont"));
    sq::execute(path(), "UPDATE exposure_evidence SET last_checked = ?", {OLD});

    m_store->mark_url_shown(url);
    QCOMPARE(sq::column(path(),
                        "SELECT status || ' ' || (last_checked > ?) FROM exposure_evidence"
                        " ORDER BY id",
                        {OLD}),
             (QStringList {"présente 1", "présente 1", "présente 0"}));

    m_store->mark_url_absent(url);
    QCOMPARE(sq::column(path(), "SELECT status FROM exposure_evidence ORDER BY id"),
             (QStringList {"absente", "absente", "présente"}));
    m_store->mark_url_shown(url);
    QCOMPARE(sq::column(path(), "SELECT status FROM exposure_evidence ORDER BY id"),
             (QStringList {"réapparue", "réapparue", "présente"}));

    const QList<EvidenceRow> rows = m_store->of_url(url);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].query, QStringLiteral("06 12 34 56 78"));
    QCOMPARE(rows[1].query, QStringLiteral("Jean Dupont"));
    QVERIFY(m_store->of_url("https://ailleurs.fr/").isEmpty());
}

void TestEvidenceStore::list_is_the_term_newest_first()
{
    m_store->record_found(found("https://a.fr/1", "a.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr"));
    m_store->record_found(found("https://c.fr/1", "c.fr"));
    m_store->record_found(found("https://d.fr/1", "d.fr", "autre"));
    age("https://b.fr/1", QStringLiteral("2021-01-01T00:00:00"));
    age("https://c.fr/1", QStringLiteral("2022-01-01T00:00:00"));
    m_store->mark_absent("06 12 34 56 78", "https://a.fr/1");

    QStringList urls;
    for (const EvidenceRow &row : m_store->list("06 12 34 56 78"))
        urls << row.url;
    // Marking absent does not make a page seen again.
    QCOMPARE(urls, (QStringList {"https://a.fr/1", "https://c.fr/1", "https://b.fr/1"}));
    QVERIFY(m_store->list("jamais cherché").isEmpty());
}

void TestEvidenceStore::present_counts_count_distinct_sites()
{
    QCOMPARE(m_store->present_counts("06 12 34 56 78"), (EvidenceCounts {0, 0}));
    m_store->record_found(found("https://a.fr/1", "a.fr"));
    m_store->record_found(found("https://a.fr/2", "a.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr"));
    m_store->record_found(found("https://c.fr/1", "c.fr"));
    m_store->record_found(found("https://d.fr/1", "d.fr", "autre"));
    m_store->mark_absent("06 12 34 56 78", "https://c.fr/1");
    QCOMPARE(m_store->present_counts("06 12 34 56 78"), (EvidenceCounts {3, 2}));
}

void TestEvidenceStore::present_urls_in_the_order_given()
{
    m_store->record_found(found("https://a.fr/1", "a.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr", "autre"));
    m_store->record_found(found("https://c.fr/1", "c.fr"));
    m_store->mark_absent("06 12 34 56 78", "https://b.fr/1");
    m_store->mark_url_absent("https://c.fr/1");
    QCOMPARE(m_store->present_urls(
                 {"https://x.fr/", "https://b.fr/1", "https://c.fr/1", "https://a.fr/1"}),
             (QStringList {"https://b.fr/1", "https://a.fr/1"}));
}

void TestEvidenceStore::values_are_bound_as_given()
{
    const QString hostile = QStringLiteral("'); DROP TABLE exposure_evidence; -- « é »");
    FoundEvidence evidence = found(hostile, hostile, hostile);
    evidence.snippet = hostile;
    m_store->record_found(evidence);
    const QList<EvidenceRow> rows = m_store->list(hostile);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].url, hostile);
    QCOMPARE(rows[0].snippet, hostile);
    QCOMPARE(m_store->of_url(hostile).size(), 1);
}

void TestEvidenceStore::unreachable_only_after_present()
{
    m_store->record_found(found("https://a.fr/1", "a.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr"));
    m_store->mark_absent("06 12 34 56 78", "https://b.fr/1");
    for (int i = 0; i < 2; ++i) {
        m_store->mark_unreachable("06 12 34 56 78", "https://a.fr/1");
        m_store->mark_unreachable("06 12 34 56 78", "https://b.fr/1");
    }
    QCOMPARE(sq::column(path(), "SELECT status FROM exposure_evidence ORDER BY id"),
             (QStringList {"injoignable", "absente"}));
}

void TestEvidenceStore::unreachable_pages_still_count_where_last_seen()
{
    const QString term = QStringLiteral("06 12 34 56 78");
    for (const char *url :
         {"https://a.fr/1", "https://a.fr/2", "https://b.fr/1", "https://c.fr/1", "https://d.fr/1"})
        m_store->record_found(found(url, QUrl(url).host()));
    m_store->record_found(found("https://b.fr/1", "b.fr", "autre"));
    age("https://a.fr/2", QStringLiteral("2026-02-01T10:00:00"));
    age("https://b.fr/1", QStringLiteral("2026-03-05T10:00:00"));
    m_store->mark_unreachable(term, "https://a.fr/2");
    m_store->mark_unreachable(term, "https://b.fr/1");
    m_store->mark_unreachable(term, "https://c.fr/1");
    m_store->mark_absent(term, "https://c.fr/1");
    m_store->mark_absent(term, "https://d.fr/1");

    // a.fr/1 shown, a.fr/2 and b.fr/1 unverifiable, c.fr/1 and d.fr/1 absent.
    const QString latest = sq::value(path(),
                                     "SELECT last_seen FROM exposure_evidence WHERE url = ?"
                                     " AND query = ?",
                                     {QStringLiteral("https://b.fr/1"), term});
    QCOMPARE(m_store->present_counts(term), (EvidenceCounts {3, 2, 2, latest}));
    QCOMPARE(m_store->present_urls({"https://a.fr/2", "https://c.fr/1", "https://a.fr/1"}),
             (QStringList {"https://a.fr/2", "https://a.fr/1"}));
    // b.fr/1 is still "présente" for the other term: shown, not unverifiable.
    QCOMPARE(m_store->unverifiable_counts(
                 {"https://a.fr/1", "https://a.fr/2", "https://b.fr/1", "https://c.fr/1"}),
             (EvidenceCounts {1, 0, 1, QStringLiteral("2026-02-01T10:00:00")}));
    QCOMPARE(m_store->unverifiable_counts({}), EvidenceCounts {});
}

namespace {

enum class Read { Found, FoundInExtract, Absent, Unreachable, Shown, UrlAbsent };

} // namespace

void TestEvidenceStore::status_after_a_read_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<Read>("read");
    QTest::addColumn<QString>("after");

    QTest::newRow("absente, found by a scan") << "absente" << Read::Found << "réapparue";
    QTest::newRow("présente, found by a scan") << "présente" << Read::Found << "présente";
    QTest::newRow("réapparue, found by a scan") << "réapparue" << Read::Found << "réapparue";
    QTest::newRow("injoignable, found by a scan") << "injoignable" << Read::Found << "présente";
    QTest::newRow("absente, only an engine's extract shows it")
        << "absente" << Read::FoundInExtract << "absente";
    QTest::newRow("absente, shown to a verification") << "absente" << Read::Shown << "réapparue";
    QTest::newRow("présente, shown to a verification") << "présente" << Read::Shown << "présente";
    QTest::newRow("réapparue, shown to a verification")
        << "réapparue" << Read::Shown << "réapparue";
    QTest::newRow("injoignable, shown to a verification")
        << "injoignable" << Read::Shown << "injoignable";
    QTest::newRow("réapparue, read without the term") << "réapparue" << Read::Absent << "absente";
    QTest::newRow("réapparue, removal verified") << "réapparue" << Read::UrlAbsent << "absente";
    QTest::newRow("réapparue, unreadable") << "réapparue" << Read::Unreachable << "injoignable";
}

// One page of the term, stored as the scan found it and then put in the state `before`.
void TestEvidenceStore::status_after_a_read()
{
    QFETCH(QString, before);
    QFETCH(Read, read);
    QFETCH(QString, after);
    const QString term = QStringLiteral("06 12 34 56 78");
    const QString url = QStringLiteral("https://a.fr/1");
    m_store->record_found(found(url, "a.fr"));
    sq::execute(path(), "UPDATE exposure_evidence SET status = ?", {before});

    FoundEvidence extract = found(url, "a.fr");
    extract.seen_in = QStringLiteral("extrait de Mojeek");
    switch (read) {
    case Read::Found:
        m_store->record_found(found(url, "a.fr"));
        break;
    case Read::FoundInExtract:
        m_store->record_found(extract);
        break;
    case Read::Absent:
        m_store->mark_absent(term, url);
        break;
    case Read::Unreachable:
        m_store->mark_unreachable(term, url);
        break;
    case Read::Shown:
        m_store->mark_url_shown(url);
        break;
    case Read::UrlAbsent:
        m_store->mark_url_absent(url);
        break;
    }
    QCOMPARE(m_store->of_url(url).value(0).status, after);
}

void TestEvidenceStore::reappeared_pages_count_as_shown()
{
    const QString term = QStringLiteral("06 12 34 56 78");
    for (const char *url : {"https://a.fr/1", "https://a.fr/2", "https://b.fr/1", "https://c.fr/1"})
        m_store->record_found(found(url, QUrl(url).host()));
    m_store->record_found(found("https://c.fr/1", "c.fr", "autre"));
    m_store->mark_absent(term, QStringList {"https://a.fr/2", "https://b.fr/1"});
    m_store->record_found(found("https://a.fr/2", "a.fr"));
    m_store->record_found(found("https://b.fr/1", "b.fr"));
    // c.fr/1 unverifiable for the term, but shown again for the other one.
    m_store->mark_unreachable(term, "https://c.fr/1");
    m_store->mark_absent("autre", "https://c.fr/1");
    m_store->record_found(found("https://c.fr/1", "c.fr", "autre"));
    QCOMPARE(sq::column(path(), "SELECT status FROM exposure_evidence ORDER BY id"),
             (QStringList {"présente", "réapparue", "réapparue", "injoignable", "réapparue"}));

    const QString unverifiable_seen = m_store->of_url("https://c.fr/1").value(0).last_seen;
    QCOMPARE(m_store->present_counts(term), (EvidenceCounts {4, 3, 1, unverifiable_seen}));
    QCOMPARE(m_store->present_urls({"https://b.fr/1", "https://x.fr/", "https://a.fr/2"}),
             (QStringList {"https://b.fr/1", "https://a.fr/2"}));
    QCOMPARE(m_store->unverifiable_counts({"https://a.fr/2", "https://c.fr/1"}), EvidenceCounts {});
}

void TestEvidenceStore::text_length_kept_and_added_to_an_older_table()
{
    FoundEvidence evidence = found("https://a.fr/1", "a.fr");
    evidence.text_length = 1234;
    m_store->record_found(evidence);
    QCOMPARE(m_store->of_url("https://a.fr/1").value(0).text_length, qsizetype(1234));
    evidence.text_length = 56;
    m_store->record_found(evidence);
    QCOMPARE(m_store->of_url("https://a.fr/1").value(0).text_length, qsizetype(56));

    const QString old_path = QStringLiteral("old.sqlite3");
    sq::execute(old_path,
                "CREATE TABLE exposure_evidence (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " query TEXT NOT NULL, url TEXT NOT NULL, domain TEXT, kind TEXT,"
                " matched_text TEXT, snippet TEXT, page_title TEXT, first_seen TEXT NOT NULL,"
                " last_seen TEXT NOT NULL, last_checked TEXT NOT NULL,"
                " status TEXT NOT NULL DEFAULT 'présente', UNIQUE (query, url))");
    sq::execute(old_path,
                "INSERT INTO exposure_evidence (query, url, first_seen, last_seen, last_checked)"
                " VALUES ('06 12 34 56 78', 'https://old.fr/', ?1, ?1, ?1)",
                {OLD});
    DatabaseManager manager(old_path);
    QVERIFY(sq::table_columns(old_path, "exposure_evidence")
                .contains(QStringLiteral("text_length | INTEGER | 1 | 0 | 0")));
    EvidenceStore store(manager);
    QCOMPARE(store.of_url("https://old.fr/").value(0).text_length, qsizetype(0));
    store.record_found(evidence);
    QCOMPARE(store.of_url("https://a.fr/1").value(0).text_length, qsizetype(56));
    // Opened again, it stays as it is.
    DatabaseManager again(old_path);
    QCOMPARE(sq::table_columns(old_path, "exposure_evidence").size(), 25);
}

void TestEvidenceStore::an_older_evidence_table_gains_the_archive_columns()
{
    const QString old_path = QStringLiteral("old-evidence.sqlite3");
    sq::execute(old_path,
                "CREATE TABLE exposure_evidence (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " query TEXT NOT NULL, url TEXT NOT NULL, domain TEXT, kind TEXT,"
                " matched_text TEXT, snippet TEXT, page_title TEXT, first_seen TEXT NOT NULL,"
                " last_seen TEXT NOT NULL, last_checked TEXT NOT NULL,"
                " status TEXT NOT NULL DEFAULT 'présente', UNIQUE (query, url))");
    sq::execute(old_path,
                "INSERT INTO exposure_evidence (query, url, first_seen, last_seen, last_checked)"
                " VALUES ('06 12 34 56 78', 'https://site.fr/p', ?1, ?1, ?1)",
                {OLD});

    DatabaseManager manager(old_path);
    DatabaseManager again(old_path);

    QCOMPARE(sq::table_columns(old_path, "exposure_evidence"),
             sq::table_columns(path(), "exposure_evidence"));
    const QList<EvidenceRow> rows = EvidenceStore(again).of_url("https://site.fr/p");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].first_seen, OLD);
    QVERIFY(!rows[0].first_record.is_valid() && !rows[0].last_record.is_valid());
}

void TestEvidenceStore::archived_records_keep_the_first_and_the_latest()
{
    EvidenceStore store(*m_db);
    store.record_found(found("https://site.fr/p", "site.fr"));
    FoundEvidence other_term = found("https://site.fr/p", "site.fr");
    other_term.query = QStringLiteral("camille@example.fr");
    store.record_found(other_term);
    store.record_found(found("https://autre.fr/q", "autre.fr"));
    const QDateTime first_date(QDate(2024, 5, 2), QTime(8, 30, 5), Qt::UTC);
    const ArchivedRecord first {"data/evidence/archive-2024-05.warc.gz", 1234,
                                QString(64, QLatin1Char('a')), "<urn:uuid:1>", first_date};
    const ArchivedRecord latest {"data/evidence/archive-2024-06.warc.gz", 77,
                                 QString(64, QLatin1Char('b')), "<urn:uuid:2>",
                                 first_date.addMonths(1)};

    store.record_archived("https://site.fr/p", first);
    store.record_archived("https://site.fr/p", latest);

    const QList<EvidenceRow> rows = store.of_url("https://site.fr/p");
    QCOMPARE(rows.size(), 2);
    for (const EvidenceRow &row : rows) {
        QCOMPARE(row.first_record.file, first.file);
        QCOMPARE(row.first_record.offset, 1234);
        QCOMPARE(row.first_record.payload_sha256, first.payload_sha256);
        QCOMPARE(row.first_record.date, first_date);
        QCOMPARE(row.last_record.file, latest.file);
        QCOMPARE(row.last_record.offset, 77);
        QCOMPARE(row.last_record.payload_sha256, latest.payload_sha256);
        QCOMPARE(row.last_record.date, latest.date);
    }
    QVERIFY(!store.of_url("https://autre.fr/q").value(0).first_record.is_valid());
}

void TestEvidenceStore::a_timestamp_goes_to_the_rows_of_its_record()
{
    EvidenceStore store(*m_db);
    store.record_found(found("https://site.fr/p", "site.fr"));
    store.record_found(found("https://autre.fr/q", "autre.fr"));
    const QDateTime date(QDate(2024, 5, 2), QTime(8, 30, 5), Qt::UTC);
    ArchivedRecord first {"data/evidence/archive-2024-05.warc.gz", 1234,
                          QString(64, QLatin1Char('a')), "<urn:uuid:1>", date};
    ArchivedRecord latest {"data/evidence/archive-2024-05.warc.gz", 5678,
                           QString(64, QLatin1Char('b')), "<urn:uuid:2>", date.addDays(1)};
    ArchivedRecord elsewhere {"data/evidence/archive-2024-05.warc.gz", 9999,
                              QString(64, QLatin1Char('c')), "<urn:uuid:3>", date};
    store.record_archived("https://site.fr/p", first);
    store.record_archived("https://autre.fr/q", elsewhere);

    first.stamp = date.addSecs(2);
    store.record_stamp("https://site.fr/p", first);
    EvidenceRow row = store.of_url("https://site.fr/p").value(0);
    QCOMPARE(row.first_record.stamp, first.stamp);
    QCOMPARE(row.last_record.stamp, first.stamp); // the first record is the latest too
    QVERIFY(row.last_record.stamp_refusal.isEmpty());

    store.record_archived("https://site.fr/p", latest);
    // A new latest record has no timestamp until it gets one.
    QVERIFY(!store.of_url("https://site.fr/p").value(0).last_record.stamp.isValid());
    QCOMPARE(store.of_url("https://site.fr/p").value(0).first_record.stamp, first.stamp);
    latest.stamp_refusal = QStringLiteral("refus du service");
    store.record_stamp("https://site.fr/p", latest);
    // A record that is no longer the latest keeps its timestamp as the first one.
    ArchivedRecord late = first;
    late.stamp = date.addSecs(60);
    store.record_stamp("https://site.fr/p", late);
    row = store.of_url("https://site.fr/p").value(0);
    QCOMPARE(row.first_record.stamp, late.stamp);
    QVERIFY(!row.last_record.stamp.isValid());
    QCOMPARE(row.last_record.stamp_refusal, QStringLiteral("refus du service"));
    QVERIFY(!store.of_url("https://autre.fr/q").value(0).last_record.stamp.isValid());
}

QTEST_GUILESS_MAIN(TestEvidenceStore)
#include "test_evidence_store.moc"
