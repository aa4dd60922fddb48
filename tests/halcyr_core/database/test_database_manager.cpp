#include "database/database_manager.h"
#include "database/found_page_store.h"
#include "database/table_schema.h"
#include "database/timestamp.h"
#include "support/file_permissions.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"

#include <sqlite3.h>

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace sq = raw_sqlite;

namespace {

const QRegularExpression
    TIMESTAMP_RE(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"));

} // namespace

class TestDatabaseManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void schema_data();
    void schema();
    void unique_constraints_data();
    void unique_constraints();
    void tables_created_in_order();
    void ids_are_never_reused();

    void creates_missing_folders();
    void default_path_is_under_the_working_directory();
    void folder_that_cannot_be_created_throws_naming_it();
    void file_that_is_not_a_database_throws_sqlite_message();
    void path_that_cannot_be_opened_throws();
    void existing_tables_without_the_written_columns_are_refused_and_left_untouched();
    void an_older_file_gains_the_found_pages_and_where_evidence_was_seen();
    void found_pages_keep_one_row_per_url_and_search();
    void read_only_file_throws_and_keeps_its_rows();
    void read_only_file_is_refused_at_start();

    void timestamp_form_data();
    void timestamp_form();
    void create_search_stores_term_and_time();

    void add_result_stores_defaults();
    void add_result_keeps_the_first_row_of_a_url();
    void list_results_newest_first_with_limit();

    void collected_values_keep_their_first_source_data();
    void collected_values_keep_their_first_source();
    void collected_values_listed_in_code_point_order();
    void empty_collected_table_lists_nothing();
    void email_sources_in_the_order_asked();
    void emails_of_a_domain_in_collection_order();
    void values_stored_as_given_data();
    void values_stored_as_given();

    void removal_request_round_trip();
    void removal_requests_newest_first_with_limit();
    void status_stamping_data();
    void status_stamping();
    void stamps_are_overwritten_never_cleared();
    void unknown_request_id_changes_nothing();
    void removal_notes_are_updated();

private:
    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<DatabaseManager> m_db;
    QString path() const { return m_db->db_path(); }
};

void TestDatabaseManager::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_unique<DatabaseManager>(QStringLiteral("data/test.sqlite3"));
}

void TestDatabaseManager::cleanup()
{
    m_db.reset();
    m_workdir.reset();
}

void TestDatabaseManager::schema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    const QString id = QStringLiteral("id | INTEGER | 0 | - | 1");
    QTest::newRow("searches") << "searches"
                              << QStringList {id, "query | TEXT | 1 | - | 0",
                                              "created_at | TEXT | 1 | - | 0"};
    QTest::newRow("results") << "results"
                             << QStringList {id,
                                             "search_id | INTEGER | 0 | - | 0",
                                             "title | TEXT | 0 | - | 0",
                                             "url | TEXT | 0 | - | 0",
                                             "snippet | TEXT | 0 | - | 0",
                                             "source_type | TEXT | 0 | - | 0",
                                             "score | INTEGER | 0 | 0 | 0",
                                             "deletion_status | TEXT | 0 | 'non demandé' | 0",
                                             "link_status | TEXT | 0 | 'non vérifié' | 0",
                                             "created_at | TEXT | 1 | - | 0"};
    const QList<std::pair<const char *, const char *>> collected {
        {"collected_emails", "email"},
        {"collected_phones", "phone"},
        {"collected_addresses", "address"}};
    for (const auto &[table, value] : collected) {
        QTest::newRow(table)
            << QString::fromLatin1(table)
            << QStringList {id, QStringLiteral("%1 | TEXT | 0 | - | 0").arg(QLatin1String(value)),
                            "source_url | TEXT | 0 | - | 0", "source_domain | TEXT | 0 | - | 0",
                            "created_at | TEXT | 1 | - | 0"};
    }
    QTest::newRow("removal_requests") << "removal_requests"
                                      << QStringList {id,
                                                      "url | TEXT | 1 | - | 0",
                                                      "contact_email | TEXT | 0 | - | 0",
                                                      "site_name | TEXT | 0 | - | 0",
                                                      "personal_data | TEXT | 0 | - | 0",
                                                      "subject | TEXT | 0 | - | 0",
                                                      "request_text | TEXT | 1 | - | 0",
                                                      "status | TEXT | 0 | 'préparée' | 0",
                                                      "created_at | TEXT | 1 | - | 0",
                                                      "sent_at | TEXT | 0 | - | 0",
                                                      "last_followup_at | TEXT | 0 | - | 0",
                                                      "resolved_at | TEXT | 0 | - | 0",
                                                      "notes | TEXT | 0 | '' | 0"};
    QTest::newRow("found_pages") << "found_pages"
                                 << QStringList {id,
                                                 "search_id | INTEGER | 1 | - | 0",
                                                 "url | TEXT | 1 | - | 0",
                                                 "domain | TEXT | 0 | - | 0",
                                                 "title | TEXT | 0 | - | 0",
                                                 "snippet | TEXT | 0 | - | 0",
                                                 "engine | TEXT | 0 | - | 0",
                                                 "query | TEXT | 0 | - | 0",
                                                 "first_seen | TEXT | 1 | - | 0"};
}

void TestDatabaseManager::schema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(sq::table_columns(path(), table), columns);
    const QString sql = sq::value(path(), "SELECT sql FROM sqlite_master WHERE name = ?", {table});
    QVERIFY2(sql.contains(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")), qPrintable(sql));
}

void TestDatabaseManager::unique_constraints_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("constraints");

    QTest::newRow("searches") << "searches" << QStringList {};
    QTest::newRow("results") << "results" << QStringList {"url"};
    QTest::newRow("collected_emails") << "collected_emails" << QStringList {"email"};
    QTest::newRow("collected_phones") << "collected_phones" << QStringList {"phone"};
    QTest::newRow("collected_addresses") << "collected_addresses" << QStringList {"address"};
    QTest::newRow("removal_requests") << "removal_requests" << QStringList {};
    QTest::newRow("found_pages") << "found_pages" << QStringList {"search_id, url"};
}

void TestDatabaseManager::unique_constraints()
{
    QFETCH(QString, table);
    QFETCH(QStringList, constraints);
    QCOMPARE(sq::unique_constraints(path(), table), constraints);
}

void TestDatabaseManager::tables_created_in_order()
{
    QCOMPARE(sq::table_names(path()),
             (QStringList {"searches", "results", "collected_emails", "collected_phones",
                           "collected_addresses", "removal_requests", "exposure_evidence",
                           "found_pages"}));
    // A second manager on the same file finds everything in place.
    DatabaseManager again(path());
    QCOMPARE(sq::table_names(path()).size(), 8);
}

void TestDatabaseManager::ids_are_never_reused()
{
    QCOMPARE(m_db->create_search("a"), qint64(1));
    QCOMPARE(m_db->create_search("b"), qint64(2));
    sq::execute(path(), "DELETE FROM searches WHERE id = 2");
    QCOMPARE(m_db->create_search("c"), qint64(3));
}

void TestDatabaseManager::creates_missing_folders()
{
    DatabaseManager deep(QStringLiteral("one/two/three/base.sqlite3"));
    QVERIFY(QFileInfo(QStringLiteral("one/two/three")).isDir());
    QVERIFY(QFileInfo::exists(QStringLiteral("one/two/three/base.sqlite3")));
    QCOMPARE(sq::table_names(deep.db_path()).size(), 8);
}

void TestDatabaseManager::default_path_is_under_the_working_directory()
{
    DatabaseManager standard;
    QCOMPARE(standard.db_path(), QStringLiteral("data/ombrelis_pro.sqlite3"));
    QVERIFY(QFileInfo::exists(m_workdir->file(QStringLiteral("data/ombrelis_pro.sqlite3"))));
}

void TestDatabaseManager::folder_that_cannot_be_created_throws_naming_it()
{
    QFile blocker(QStringLiteral("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        DatabaseManager manager(QStringLiteral("blocker/sub/base.sqlite3"));
        QFAIL("a folder was created through a file");
    } catch (const DatabaseFolderError &error) {
        const QString message = QString::fromUtf8(error.what());
        QVERIFY2(message.startsWith(
                     QStringLiteral("Impossible de créer le dossier de la base de données")),
                 error.what());
        QVERIFY2(message.contains(QDir::toNativeSeparators(QStringLiteral("blocker/sub"))),
                 error.what());
    }
}

void TestDatabaseManager::file_that_is_not_a_database_throws_sqlite_message()
{
    const QByteArray content = QByteArray("Nom;Téléphone\nCamille;06 12 34 56 78\n").repeated(50);
    QFile file(QStringLiteral("contacts.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    try {
        DatabaseManager manager(QStringLiteral("contacts.csv"));
        QFAIL("a text file was used as a database");
    } catch (const SqliteError &error) {
        QCOMPARE(error.code(), SQLITE_NOTADB);
        QCOMPARE(error.message(), QStringLiteral("file is not a database"));
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestDatabaseManager::path_that_cannot_be_opened_throws()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data/folder.sqlite3")));
    try {
        DatabaseManager manager(QStringLiteral("data/folder.sqlite3"));
        QFAIL("a folder was opened as a database");
    } catch (const SqliteError &error) {
        QCOMPARE(error.primary_code(), SQLITE_CANTOPEN);
        QCOMPARE(error.message(), QStringLiteral("unable to open database file"));
    }
}

void TestDatabaseManager::an_older_file_gains_the_found_pages_and_where_evidence_was_seen()
{
    const QString old_path = QStringLiteral("older.sqlite3");
    sq::execute(old_path,
                "CREATE TABLE exposure_evidence (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " query TEXT NOT NULL, url TEXT NOT NULL, domain TEXT, kind TEXT,"
                " matched_text TEXT, snippet TEXT, page_title TEXT, first_seen TEXT NOT NULL,"
                " last_seen TEXT NOT NULL, last_checked TEXT NOT NULL,"
                " status TEXT NOT NULL DEFAULT 'présente', UNIQUE (query, url))");
    sq::execute(old_path,
                "INSERT INTO exposure_evidence (query, url, first_seen, last_seen, last_checked)"
                " VALUES ('t', 'https://a.fr/', 'x', 'x', 'x')");

    DatabaseManager manager(old_path);
    QVERIFY(sq::table_names(old_path).contains(QStringLiteral("found_pages")));
    QVERIFY(sq::table_columns(old_path, "exposure_evidence")
                .contains(QStringLiteral("seen_in | TEXT | 1 | 'page' | 0")));
    QCOMPARE(sq::rows(old_path, "SELECT url, seen_in FROM exposure_evidence"),
             (QList<QStringList> {{"https://a.fr/", "page"}}));
    // Opening it again adds nothing more.
    DatabaseManager again(old_path);
    QCOMPARE(sq::table_columns(old_path, "exposure_evidence").size(), 25);
}

void TestDatabaseManager::found_pages_keep_one_row_per_url_and_search()
{
    FoundPageStore store(*m_db);
    const FoundPage first {"https://a.fr/p", "a.fr", "Titre", "Extrait", "Google", "q1", {}};
    FoundPage again = first;
    again.title = QStringLiteral("Autre titre");
    again.engine = QStringLiteral("Bing");
    store.add(1, first);
    store.add(1, again);
    store.add(2, again);
    const QList<FoundPage> of_first = store.of_search(1);
    QCOMPARE(of_first.size(), 1);
    QCOMPARE(of_first[0].title, QStringLiteral("Titre"));
    QCOMPARE(of_first[0].engine, QStringLiteral("Google"));
    QCOMPARE(of_first[0].query, QStringLiteral("q1"));
    QCOMPARE(of_first[0].first_seen.size(), 19);
    QCOMPARE(store.of_search(2).value(0).engine, QStringLiteral("Bing"));
    QVERIFY(store.of_search(3).isEmpty());
}

void TestDatabaseManager::
    existing_tables_without_the_written_columns_are_refused_and_left_untouched()
{
    const QString old_path = QStringLiteral("old.sqlite3");
    sq::execute(old_path, "CREATE TABLE searches (id INTEGER PRIMARY KEY, term TEXT)");
    sq::execute(old_path, "CREATE TABLE collected_emails (address TEXT, seen INTEGER DEFAULT 3)");
    sq::execute(old_path, "INSERT INTO searches (term) VALUES ('ancien')");
    const QStringList searches_before = sq::table_columns(old_path, "searches");
    const QStringList emails_before = sq::table_columns(old_path, "collected_emails");

    // The old table has no `query` column: the file is refused at once, not at the first
    // search, and the refusal names the table.
    try {
        DatabaseManager manager(old_path);
        QFAIL("a file whose tables lack the written columns was accepted");
    } catch (const TableSchemaError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("la table « searches » de ce fichier n'a pas les colonnes que le "
                                "programme écrit (query, created_at manquante(s))"));
    }

    QCOMPARE(sq::table_columns(old_path, "searches"), searches_before);
    QCOMPARE(sq::table_columns(old_path, "collected_emails"), emails_before);
    QCOMPARE(sq::rows(old_path, "SELECT id, term FROM searches"),
             (QList<QStringList> {{"1", "ancien"}}));
    // Nothing was added either.
    QCOMPARE(sq::table_names(old_path).size(), 2);
}

void TestDatabaseManager::read_only_file_throws_and_keeps_its_rows()
{
    m_db->add_collected_email("garde@exemple.fr", "https://exemple.fr", "exemple.fr");
    m_db->save_removal_request("https://exemple.fr", "dpo@exemple.fr", "Exemple", "nom", "Objet",
                               "Texte");
    {
        // The file becomes read-only while the manager is in use.
        ReadOnlyFile read_only(path());
        FilePermissionsEnforced enforced;
        if (!FilePermissionsEnforced::write_refused(path()))
            QSKIP("file permissions cannot be enforced for this user");

        try {
            m_db->add_collected_email("nouveau@exemple.fr", "https://exemple.fr", "exemple.fr");
            QFAIL("a write-protected file was written");
        } catch (const SqliteError &error) {
            QCOMPARE(error.primary_code(), SQLITE_READONLY);
            QCOMPARE(error.message(), QStringLiteral("attempt to write a readonly database"));
        }
        QVERIFY_THROWS_EXCEPTION(SqliteError, m_db->update_removal_status(1, "envoyée"));
        QCOMPARE(m_db->list_collected_emails(), QStringList {"garde@exemple.fr"});
    }
    QCOMPARE(m_db->list_collected_emails(), QStringList {"garde@exemple.fr"});
    const QList<RemovalRequestRow> requests = m_db->list_removal_requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].status, QStringLiteral("préparée"));
    QCOMPARE(requests[0].sent_at, QString());
}

void TestDatabaseManager::read_only_file_is_refused_at_start()
{
    m_db->add_collected_email("garde@exemple.fr", "https://exemple.fr", "exemple.fr");
    QFile file(path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        ReadOnlyFile read_only(path());
        FilePermissionsEnforced enforced;
        if (!FilePermissionsEnforced::write_refused(path()))
            QSKIP("file permissions cannot be enforced for this user");
        try {
            DatabaseManager reopened(path());
            QFAIL("a write-protected file was accepted at start");
        } catch (const SqliteError &error) {
            QCOMPARE(error.code(), SQLITE_READONLY);
            QCOMPARE(error.message(), QStringLiteral("attempt to write a readonly database"));
        }
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestDatabaseManager::timestamp_form_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("morning") << QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5))
                             << QStringLiteral("2025-03-14T09:30:05");
    QTest::newRow("midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0))
                              << QStringLiteral("2024-01-01T00:00:00");
    QTest::newRow("fraction dropped") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999))
                                      << QStringLiteral("2025-12-31T23:59:59");
}

void TestDatabaseManager::timestamp_form()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, expected);
    QCOMPARE(format_timestamp(moment), expected);
}

void TestDatabaseManager::create_search_stores_term_and_time()
{
    const QString before = current_timestamp();
    const qint64 id = m_db->create_search(QStringLiteral("Camille Martin"));
    const QString after = current_timestamp();

    const QList<QStringList> rows = sq::rows(path(), "SELECT id, query, created_at FROM searches");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0], QString::number(id));
    QCOMPARE(rows[0][1], QStringLiteral("Camille Martin"));
    QVERIFY2(TIMESTAMP_RE.match(rows[0][2]).hasMatch(), qPrintable(rows[0][2]));
    QVERIFY(before <= rows[0][2] && rows[0][2] <= after);
}

void TestDatabaseManager::add_result_stores_defaults()
{
    m_db->add_result(1, "Titre", "https://www.google.com/search?q=x");
    const QList<StoredResult> results = m_db->list_results();
    QCOMPARE(results.size(), 1);
    const StoredResult &row = results[0];
    QCOMPARE(row.title, QStringLiteral("Titre"));
    QCOMPARE(row.url, QStringLiteral("https://www.google.com/search?q=x"));
    QCOMPARE(row.snippet, QString());
    QCOMPARE(row.source_type, QStringLiteral("web"));
    QCOMPARE(row.score, qint64(0));
    QCOMPARE(row.deletion_status, QStringLiteral("non demandé"));
    QCOMPARE(row.link_status, QStringLiteral("non vérifié"));
    QVERIFY(TIMESTAMP_RE.match(row.created_at).hasMatch());
    QCOMPARE(sq::value(path(), "SELECT snippet IS NULL FROM results"), QStringLiteral("0"));
}

void TestDatabaseManager::add_result_keeps_the_first_row_of_a_url()
{
    const qint64 first = m_db->create_search("terme");
    const qint64 second = m_db->create_search("terme");
    QCOMPARE(second, first + 1);
    m_db->add_result(first, "Premier", "https://u.fr/x", "extrait 1", "profil", 40);
    sq::execute(path(), "UPDATE results SET created_at = '2020-01-01T00:00:00'");
    m_db->add_result(second, "Second", "https://u.fr/x", "extrait 2", "email", 90);

    QCOMPARE(sq::rows(path(),
                      "SELECT search_id, title, snippet, source_type, score, created_at"
                      " FROM results"),
             (QList<QStringList> {{QString::number(first), "Premier", "extrait 1", "profil", "40",
                                   "2020-01-01T00:00:00"}}));
    QCOMPARE(sq::value(path(), "SELECT COUNT(*) FROM searches"), QStringLiteral("2"));
}

void TestDatabaseManager::list_results_newest_first_with_limit()
{
    for (int i = 1; i <= 5; ++i)
        m_db->add_result(1, QStringLiteral("t%1").arg(i), QStringLiteral("https://u.fr/%1").arg(i));
    QStringList titles;
    for (const StoredResult &row : m_db->list_results(3))
        titles.append(row.title);
    QCOMPARE(titles, (QStringList {"t5", "t4", "t3"}));
    QCOMPARE(m_db->list_results().size(), 5);
}

void TestDatabaseManager::collected_values_keep_their_first_source_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");

    QTest::newRow("emails") << "collected_emails"
                            << "email";
    QTest::newRow("phones") << "collected_phones"
                            << "phone";
    QTest::newRow("addresses") << "collected_addresses"
                               << "address";
}

void TestDatabaseManager::collected_values_keep_their_first_source()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    const auto add = [&](const QString &value, const QString &url, const QString &domain) {
        if (column == "email")
            m_db->add_collected_email(value, url, domain);
        else if (column == "phone")
            m_db->add_collected_phone(value, url, domain);
        else
            m_db->add_collected_address(value, url, domain);
    };
    add("valeur", "https://premier.fr/contact", "premier.fr");
    add("valeur", "https://second.fr/contact", "second.fr");
    add("autre", "https://second.fr/contact", "second.fr");

    // Identifiers come from the fixed rows above.
    const QList<QStringList> rows
        = sq::rows(path(),
                   QStringLiteral("SELECT %1, source_url, source_domain FROM %2 ORDER BY id")
                       .arg(column, table));
    QCOMPARE(rows,
             (QList<QStringList> {{"valeur", "https://premier.fr/contact", "premier.fr"},
                                  {"autre", "https://second.fr/contact", "second.fr"}}));
}

void TestDatabaseManager::collected_values_listed_in_code_point_order()
{
    const QStringList values {"zoé@x.fr",   "Zed@x.fr", "émile@x.fr",
                              "alice@x.fr", "😀@x.fr",   QStringLiteral("\uFFFD@x.fr")};
    for (const QString &value : values)
        m_db->add_collected_email(value, "", "");
    QCOMPARE(m_db->list_collected_emails(),
             (QStringList {"Zed@x.fr", "alice@x.fr", "zoé@x.fr", "émile@x.fr",
                           QStringLiteral("\uFFFD@x.fr"), "😀@x.fr"}));
    m_db->add_collected_address("2 rue B", "", "");
    m_db->add_collected_address("1 rue A", "", "");
    QCOMPARE(m_db->list_collected_addresses(), (QStringList {"1 rue A", "2 rue B"}));
}

void TestDatabaseManager::empty_collected_table_lists_nothing()
{
    QCOMPARE(m_db->list_collected_phones(), QStringList {});
    QCOMPARE(m_db->list_collected_emails(), QStringList {});
    QCOMPARE(m_db->list_collected_addresses(), QStringList {});
}

void TestDatabaseManager::email_sources_in_the_order_asked()
{
    const QString hostile = QStringLiteral("x'); DROP TABLE collected_emails; --@x.fr");
    m_db->add_collected_email("b@x.fr", "https://premier.fr/b", "premier.fr");
    m_db->add_collected_email("b@x.fr", "https://second.fr/b", "second.fr");
    m_db->add_collected_email(hostile, "https://x.fr/?q='\"", "x.fr");
    m_db->add_collected_email("a@x.fr", "", "");

    QStringList sources;
    for (const CollectedSource &source :
         m_db->collected_email_sources({hostile, "absent@x.fr", "b@x.fr", "A@x.fr", "a@x.fr"}))
        sources << QStringList {source.value, source.url, source.domain}.join(" | ");
    QCOMPARE(sources,
             (QStringList {hostile + " | https://x.fr/?q='\" | x.fr",
                           "b@x.fr | https://premier.fr/b | premier.fr", "a@x.fr |  | "}));
    QCOMPARE(m_db->collected_email_sources({}).size(), 0);
}

void TestDatabaseManager::values_stored_as_given_data()
{
    QTest::addColumn<QString>("value");

    QTest::newRow("SQL metacharacters") << QStringLiteral("x'); DROP TABLE collected_emails; --");
    QTest::newRow("quotes") << QStringLiteral(R"(l'"adresse" `citée` ''')");
    QTest::newRow("placeholders") << QStringLiteral("?1 ? :nom @a $b %");
    QTest::newRow("emoji") << QStringLiteral("📞 06 12 34 56 78 👍🏽");
    QTest::newRow("NUL inside") << QString(QStringLiteral("avant") + QChar(u'\0')
                                           + QStringLiteral("après"));
    QTest::newRow("surrounding white space") << QStringLiteral("  \t valeur \n ");
    QTest::newRow("10,000 characters")
        << QString(QStringLiteral("é").repeated(5000) + QStringLiteral("a").repeated(5000));
}

void TestDatabaseManager::values_stored_as_given()
{
    QFETCH(QString, value);
    m_db->add_collected_email(value, value, value);
    m_db->add_collected_phone(value, value, value);
    m_db->add_collected_address(value, value, value);
    m_db->create_search(value);
    m_db->add_result(1, value, value, value, value, 7);
    m_db->save_removal_request(value, value, value, value, value, value);
    m_db->update_removal_notes(1, value);

    QCOMPARE(m_db->list_collected_emails(), QStringList {value});
    QCOMPARE(m_db->list_collected_phones(), QStringList {value});
    QCOMPARE(m_db->list_collected_addresses(), QStringList {value});
    QCOMPARE(sq::value(path(), "SELECT query FROM searches"), value);
    QCOMPARE(sq::value(path(), "SELECT source_url FROM collected_emails"), value);
    const StoredResult result = m_db->list_results().value(0);
    QCOMPARE(result.title, value);
    QCOMPARE(result.url, value);
    QCOMPARE(result.snippet, value);
    const RemovalRequestRow request = m_db->list_removal_requests().value(0);
    QCOMPARE(request.url, value);
    QCOMPARE(request.subject, value);
    QCOMPARE(request.notes, value);
    QCOMPARE(sq::value(path(), "SELECT request_text FROM removal_requests"), value);
    QCOMPARE(sq::table_names(path()).size(), 8);
}

void TestDatabaseManager::emails_of_a_domain_in_collection_order()
{
    m_db->add_collected_email("ventes@autre.fr", "https://site.fr/contact", "site.fr");
    m_db->add_collected_email("dpo@site.fr", "https://annuaire.fr/site", "annuaire.fr");
    m_db->add_collected_email("jean@autre.fr", "https://autre.fr/", "autre.fr");
    m_db->add_collected_email("info@monsite.fr", "https://monsite.fr/", "monsite.fr");
    m_db->add_collected_email("rgpd@SITE.FR", "https://Site.fr/mentions", "Site.fr");
    QCOMPARE(m_db->collected_emails_of_domain("site.fr"),
             (QStringList {"ventes@autre.fr", "dpo@site.fr", "rgpd@SITE.FR"}));
    QCOMPARE(m_db->collected_emails_of_domain("inconnu.fr"), QStringList {});
}

void TestDatabaseManager::removal_request_round_trip()
{
    m_db->save_removal_request("https://site.fr/page", "dpo@site.fr", "Site", "Camille, 06 12",
                               "Demande de suppression", "Madame, Monsieur, ...");
    const QList<RemovalRequestRow> rows = m_db->list_removal_requests();
    QCOMPARE(rows.size(), 1);
    const RemovalRequestRow &row = rows[0];
    QCOMPARE(row.id, qint64(1));
    QCOMPARE(row.url, QStringLiteral("https://site.fr/page"));
    QCOMPARE(row.contact_email, QStringLiteral("dpo@site.fr"));
    QCOMPARE(row.site_name, QStringLiteral("Site"));
    QCOMPARE(row.personal_data, QStringLiteral("Camille, 06 12"));
    QCOMPARE(row.subject, QStringLiteral("Demande de suppression"));
    QCOMPARE(row.status, QStringLiteral("préparée"));
    QVERIFY(TIMESTAMP_RE.match(row.created_at).hasMatch());
    QCOMPARE(row.sent_at, QString());
    QCOMPARE(row.last_followup_at, QString());
    QCOMPARE(row.resolved_at, QString());
    QCOMPARE(row.notes, QString());
    QCOMPARE(sq::rows(path(), "SELECT request_text, sent_at, notes FROM removal_requests"),
             (QList<QStringList> {{"Madame, Monsieur, ...", sq::NULL_TEXT, ""}}));
}

void TestDatabaseManager::removal_requests_newest_first_with_limit()
{
    for (int i = 1; i <= 4; ++i)
        m_db->save_removal_request(QStringLiteral("https://s%1.fr").arg(i), "", "", "", "", "t");
    QList<qint64> ids;
    for (const RemovalRequestRow &row : m_db->list_removal_requests(3))
        ids.append(row.id);
    QCOMPARE(ids, (QList<qint64> {4, 3, 2}));
}

void TestDatabaseManager::status_stamping_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("stamped");

    QTest::newRow("envoyée") << "envoyée"
                             << "sent_at";
    QTest::newRow("relancée") << "relancée"
                              << "last_followup_at";
    QTest::newRow("supprimée") << "supprimée"
                               << "resolved_at";
    QTest::newRow("capital Envoyée") << "Envoyée"
                                     << "";
    QTest::newRow("without accent") << "envoyee"
                                    << "";
    QTest::newRow("trailing space") << "supprimée "
                                    << "";
    QTest::newRow("other word") << "en attente"
                                << "";
}

void TestDatabaseManager::status_stamping()
{
    QFETCH(QString, status);
    QFETCH(QString, stamped);
    m_db->save_removal_request("https://a.fr", "", "", "", "", "t");
    m_db->save_removal_request("https://b.fr", "", "", "", "", "t");
    m_db->update_removal_status(1, status);

    const QList<RemovalRequestRow> rows = m_db->list_removal_requests();
    const RemovalRequestRow &changed = rows[1];
    QCOMPARE(changed.id, qint64(1));
    QCOMPARE(changed.status, status);
    const QMap<QString, QString> stamps {{"sent_at", changed.sent_at},
                                         {"last_followup_at", changed.last_followup_at},
                                         {"resolved_at", changed.resolved_at}};
    for (auto it = stamps.cbegin(); it != stamps.cend(); ++it) {
        if (it.key() == stamped)
            QVERIFY2(TIMESTAMP_RE.match(it.value()).hasMatch(), qPrintable(it.key()));
        else
            QVERIFY2(it.value().isEmpty(), qPrintable(it.key()));
    }
    QCOMPARE(rows[0].status, QStringLiteral("préparée"));
    QCOMPARE(sq::value(path(), "SELECT sent_at IS NULL FROM removal_requests WHERE id = 2"),
             QStringLiteral("1"));
}

void TestDatabaseManager::stamps_are_overwritten_never_cleared()
{
    m_db->save_removal_request("https://a.fr", "", "", "", "", "t");
    m_db->update_removal_status(1, "envoyée");
    sq::execute(path(), "UPDATE removal_requests SET sent_at = '2020-01-01T00:00:00'");
    m_db->update_removal_status(1, "relancée");
    m_db->update_removal_status(1, "autre");
    RemovalRequestRow row = m_db->list_removal_requests().value(0);
    QCOMPARE(row.status, QStringLiteral("autre"));
    QCOMPARE(row.sent_at, QStringLiteral("2020-01-01T00:00:00"));
    QVERIFY(TIMESTAMP_RE.match(row.last_followup_at).hasMatch());

    m_db->update_removal_status(1, "envoyée");
    row = m_db->list_removal_requests().value(0);
    QVERIFY(row.sent_at > QStringLiteral("2020-01-01T00:00:00"));
    QVERIFY(TIMESTAMP_RE.match(row.sent_at).hasMatch());
}

void TestDatabaseManager::unknown_request_id_changes_nothing()
{
    m_db->save_removal_request("https://a.fr", "", "", "", "", "t");
    const QList<QStringList> before = sq::rows(path(), "SELECT * FROM removal_requests");
    m_db->update_removal_status(42, "envoyée");
    m_db->update_removal_notes(42, "note");
    QCOMPARE(sq::rows(path(), "SELECT * FROM removal_requests"), before);
}

void TestDatabaseManager::removal_notes_are_updated()
{
    m_db->save_removal_request("https://a.fr", "", "", "", "", "t");
    m_db->save_removal_request("https://b.fr", "", "", "", "", "t");
    m_db->update_removal_notes(2, "Relancer en juin");
    const QList<RemovalRequestRow> rows = m_db->list_removal_requests();
    QCOMPARE(rows[0].notes, QStringLiteral("Relancer en juin"));
    QCOMPARE(rows[1].notes, QString());
    QCOMPARE(rows[0].status, QStringLiteral("préparée"));
}

QTEST_GUILESS_MAIN(TestDatabaseManager)
#include "test_database_manager.moc"
