#include "database/database_manager.h"

#include "database/sqlite_batch.h"
#include "database/sqlite_operation.h"
#include "database/table_schema.h"
#include "database/timestamp.h"
#include "location/private_files.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace {

const char *const CREATE_TABLES[] = {
    "CREATE TABLE IF NOT EXISTS searches ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " query TEXT NOT NULL,"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS results ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " search_id INTEGER,"
    " title TEXT,"
    " url TEXT UNIQUE,"
    " snippet TEXT,"
    " source_type TEXT,"
    " score INTEGER DEFAULT 0,"
    " deletion_status TEXT DEFAULT 'non demandé',"
    " link_status TEXT DEFAULT 'non vérifié',"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS collected_emails ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " email TEXT UNIQUE,"
    " source_url TEXT,"
    " source_domain TEXT,"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS collected_phones ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " phone TEXT UNIQUE,"
    " source_url TEXT,"
    " source_domain TEXT,"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS collected_addresses ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " address TEXT UNIQUE,"
    " source_url TEXT,"
    " source_domain TEXT,"
    " created_at TEXT NOT NULL)",

    "CREATE TABLE IF NOT EXISTS removal_requests ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " url TEXT NOT NULL,"
    " contact_email TEXT,"
    " site_name TEXT,"
    " personal_data TEXT,"
    " subject TEXT,"
    " request_text TEXT NOT NULL,"
    " status TEXT DEFAULT 'préparée',"
    " created_at TEXT NOT NULL,"
    " sent_at TEXT,"
    " last_followup_at TEXT,"
    " resolved_at TEXT,"
    " notes TEXT DEFAULT '')",

    "CREATE TABLE IF NOT EXISTS exposure_evidence ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " query TEXT NOT NULL,"
    " url TEXT NOT NULL,"
    " domain TEXT,"
    " kind TEXT,"
    " matched_text TEXT,"
    " snippet TEXT,"
    " page_title TEXT,"
    " first_seen TEXT NOT NULL,"
    " last_seen TEXT NOT NULL,"
    " last_checked TEXT NOT NULL,"
    " status TEXT NOT NULL DEFAULT 'présente',"
    " text_length INTEGER NOT NULL DEFAULT 0,"
    " seen_in TEXT NOT NULL DEFAULT 'page',"
    " UNIQUE (query, url))",

    "CREATE TABLE IF NOT EXISTS found_pages ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " search_id INTEGER NOT NULL,"
    " url TEXT NOT NULL,"
    " domain TEXT,"
    " title TEXT,"
    " snippet TEXT,"
    " engine TEXT,"
    " query TEXT,"
    " first_seen TEXT NOT NULL,"
    " UNIQUE (search_id, url))",
};

// Columns added after their table first shipped: an older file gains them on open.
struct AddedColumn
{
    const char *table;
    const char *column;
    const char *definition;
};

const AddedColumn ADDED_COLUMNS[] = {
    {"exposure_evidence", "text_length", "text_length INTEGER NOT NULL DEFAULT 0"},
    {"exposure_evidence", "seen_in", "seen_in TEXT NOT NULL DEFAULT 'page'"},
    // Where the web archive keeps the page: its first and its latest response record.
    {"exposure_evidence", "archive_first_file", "archive_first_file TEXT"},
    {"exposure_evidence", "archive_first_offset", "archive_first_offset INTEGER"},
    {"exposure_evidence", "archive_first_sha256", "archive_first_sha256 TEXT"},
    {"exposure_evidence", "archive_first_date", "archive_first_date TEXT"},
    {"exposure_evidence", "archive_last_file", "archive_last_file TEXT"},
    {"exposure_evidence", "archive_last_offset", "archive_last_offset INTEGER"},
    {"exposure_evidence", "archive_last_sha256", "archive_last_sha256 TEXT"},
    {"exposure_evidence", "archive_last_date", "archive_last_date TEXT"},
    // Their timestamps: the token's time, or why the service gave none.
    {"exposure_evidence", "archive_first_stamp", "archive_first_stamp TEXT"},
    {"exposure_evidence", "archive_last_stamp", "archive_last_stamp TEXT"},
    {"exposure_evidence", "archive_last_stamp_refusal", "archive_last_stamp_refusal TEXT"},
};

bool has_column(SqliteConnection &connection, const QString &table, const QString &column)
{
    // pragma_table_info takes the table's name as a bound value.
    return SqliteQuery(connection,
                       QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"),
                       table, column)
        .first_row([](const SqliteStatement &row) { return row.column_int(0) > 0; })
        .value_or(false);
}

const QString SELECT_EMAILS
    = QStringLiteral("SELECT email FROM collected_emails ORDER BY email ASC");
const QString SELECT_PHONES
    = QStringLiteral("SELECT phone FROM collected_phones ORDER BY phone ASC");
const QString SELECT_ADDRESSES
    = QStringLiteral("SELECT address FROM collected_addresses ORDER BY address ASC");

// The insert-or-ignore of one value into a table of collected values, whose value column is
// named after its kind.
QString insert_collected_sql(const char *table, const char *value_column)
{
    return QStringLiteral("INSERT OR IGNORE INTO %1 (%2, source_url, source_domain, created_at)"
                          " VALUES (?, ?, ?, ?)")
        .arg(QLatin1String(table), QLatin1String(value_column));
}

} // namespace

DatabaseManager::DatabaseManager(const QString &db_path) : m_db_path(db_path)
{
    const QString folder = QFileInfo(m_db_path).absolutePath();
    if (!private_files::make_folder(folder))
        throw DatabaseFolderError(
            QStringLiteral("Impossible de créer le dossier de la base de données : %1")
                .arg(QDir::toNativeSeparators(folder))
                .toStdString());
    // Created private here, so that SQLite, which gives its journal the rights of the file,
    // keeps both private. A file that cannot be created is SQLite's to report.
    (void)private_files::make_file(m_db_path);
    init_db();
}

SqliteConnection DatabaseManager::connect() const
{
    if (std::optional<SqliteConnection> lent = SqliteBatch::lend(m_db_path))
        return std::move(*lent);
    return SqliteConnection(m_db_path);
}

void DatabaseManager::init_db()
{
    SqliteConnection connection = connect();
    // Creating tables that already exist writes nothing, so a write-protected file would
    // otherwise pass the start and fail at the first search.
    connection.require_writable();
    sqlite_operation::run(connection, [](SqliteConnection &open) {
        for (const char *sql : CREATE_TABLES)
            open.exec(QString::fromUtf8(sql));
        for (const AddedColumn &added : ADDED_COLUMNS) {
            const QString table = QString::fromUtf8(added.table);
            if (!has_column(open, table, QString::fromUtf8(added.column)))
                open.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                              .arg(table, QString::fromUtf8(added.definition)));
        }
        // Once every table has the columns added since, each is checked against what the
        // program writes.
        for (const char *sql : CREATE_TABLES)
            table_schema::ensure(open, QString::fromUtf8(sql));
    });
}

qint64 DatabaseManager::create_search(const QString &query)
{
    const QString now = current_timestamp();
    return sqlite_operation::run(connect(), [&](SqliteConnection &connection) {
        SqliteQuery(connection,
                    QStringLiteral("INSERT INTO searches (query, created_at) VALUES (?, ?)"), query,
                    now)
            .execute();
        return connection.last_insert_rowid();
    });
}

qint64 DatabaseManager::count_searches(const QString &query) const
{
    return sqlite_operation::rows(
               connect(), QStringLiteral("SELECT COUNT(*) FROM searches WHERE query = ?"),
               [](const SqliteStatement &row) { return row.column_int(0); }, query)
        .value(0);
}

void DatabaseManager::add_result(qint64 search_id, const QString &title, const QString &url,
                                 const QString &snippet, const QString &source_type, qint64 score)
{
    const QString now = current_timestamp();
    sqlite_operation::execute(
        connect(),
        QStringLiteral("INSERT OR IGNORE INTO results"
                       " (search_id, title, url, snippet, source_type, score, created_at)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?)"),
        search_id, title, url, snippet, source_type, score, now);
}

QList<StoredResult> DatabaseManager::list_results(qint64 limit) const
{
    return sqlite_operation::rows(
        connect(),
        QStringLiteral("SELECT title, url, snippet, source_type, score, deletion_status,"
                       " link_status, created_at FROM results ORDER BY id DESC LIMIT ?"),
        [](const SqliteStatement &row) {
            return StoredResult {row.column_text(0), row.column_text(1), row.column_text(2),
                                 row.column_text(3), row.column_int(4),  row.column_text(5),
                                 row.column_text(6), row.column_text(7)};
        },
        limit);
}

void DatabaseManager::add_collected(const QString &insert_sql, const QString &value,
                                    const QString &url, const QString &domain)
{
    const QString now = current_timestamp();
    sqlite_operation::execute(connect(), insert_sql, value, url, domain, now);
}

void DatabaseManager::add_collected_email(const QString &email, const QString &url,
                                          const QString &domain)
{
    add_collected(insert_collected_sql("collected_emails", "email"), email, url, domain);
}

void DatabaseManager::add_collected_phone(const QString &phone, const QString &url,
                                          const QString &domain)
{
    add_collected(insert_collected_sql("collected_phones", "phone"), phone, url, domain);
}

void DatabaseManager::add_collected_address(const QString &address, const QString &url,
                                            const QString &domain)
{
    add_collected(insert_collected_sql("collected_addresses", "address"), address, url, domain);
}

QStringList DatabaseManager::list_values(const QString &select_sql) const
{
    return sqlite_operation::rows(connect(), select_sql,
                                  [](const SqliteStatement &row) { return row.column_text(0); });
}

QStringList DatabaseManager::list_collected_emails() const
{
    return list_values(SELECT_EMAILS);
}

QStringList DatabaseManager::list_collected_phones() const
{
    return list_values(SELECT_PHONES);
}

QStringList DatabaseManager::list_collected_addresses() const
{
    return list_values(SELECT_ADDRESSES);
}

CollectedContacts DatabaseManager::list_collected() const
{
    return sqlite_operation::run(connect(), [](SqliteConnection &connection) {
        const auto values = [&connection](const QString &select_sql) {
            return SqliteQuery(connection, select_sql).rows([](const SqliteStatement &row) {
                return row.column_text(0);
            });
        };
        return CollectedContacts {values(SELECT_EMAILS), values(SELECT_PHONES),
                                  values(SELECT_ADDRESSES)};
    });
}

QList<CollectedSource> DatabaseManager::collected_email_sources(const QStringList &emails) const
{
    return sqlite_operation::run(connect(), [&emails](SqliteConnection &connection) {
        SqliteQuery query(connection,
                          QStringLiteral("SELECT email, source_url, source_domain"
                                         " FROM collected_emails WHERE email = ?"));
        QList<CollectedSource> sources;
        for (const QString &email : emails) {
            sources.append(query.bind(email).rows([](const SqliteStatement &row) {
                return CollectedSource {row.column_text(0), row.column_text(1), row.column_text(2)};
            }));
        }
        return sources;
    });
}

void DatabaseManager::save_removal_request(const QString &url, const QString &email,
                                           const QString &site, const QString &data,
                                           const QString &subject, const QString &text)
{
    const QString now = current_timestamp();
    sqlite_operation::execute(
        connect(),
        QStringLiteral(
            "INSERT INTO removal_requests (url, contact_email, site_name, personal_data,"
            " subject, request_text, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        url, email, site, data, subject, text, QStringLiteral("préparée"), now);
}

QList<RemovalRequestRow> DatabaseManager::list_removal_requests(qint64 limit) const
{
    return sqlite_operation::rows(
        connect(),
        QStringLiteral("SELECT id, url, contact_email, site_name, personal_data, subject, status,"
                       " created_at, sent_at, last_followup_at, resolved_at, notes"
                       " FROM removal_requests ORDER BY id DESC LIMIT ?"),
        [](const SqliteStatement &select) {
            RemovalRequestRow row;
            row.id = select.column_int(0);
            row.url = select.column_text(1);
            row.contact_email = select.column_text(2);
            row.site_name = select.column_text(3);
            row.personal_data = select.column_text(4);
            row.subject = select.column_text(5);
            row.status = select.column_text(6);
            row.created_at = select.column_text(7);
            row.sent_at = select.column_text(8);
            row.last_followup_at = select.column_text(9);
            row.resolved_at = select.column_text(10);
            row.notes = select.column_text(11);
            return row;
        },
        limit);
}

void DatabaseManager::update_removal_status(qint64 request_id, const QString &status)
{
    const QString now = current_timestamp();
    // ?1 is the status, ?2 the stamp (unused when the status stamps nothing), ?3 the id.
    QString sql = QStringLiteral("UPDATE removal_requests SET status = ?1 WHERE id = ?3");
    if (status == QStringLiteral("envoyée"))
        sql = QStringLiteral("UPDATE removal_requests SET status = ?1, sent_at = ?2 WHERE id = ?3");
    else if (status == QStringLiteral("relancée"))
        sql = QStringLiteral(
            "UPDATE removal_requests SET status = ?1, last_followup_at = ?2 WHERE id = ?3");
    else if (status == QStringLiteral("supprimée"))
        sql = QStringLiteral(
            "UPDATE removal_requests SET status = ?1, resolved_at = ?2 WHERE id = ?3");
    sqlite_operation::execute(connect(), sql, status, now, request_id);
}

void DatabaseManager::update_removal_notes(qint64 request_id, const QString &notes)
{
    sqlite_operation::execute(connect(),
                              QStringLiteral("UPDATE removal_requests SET notes = ? WHERE id = ?"),
                              notes, request_id);
}

void DatabaseManager::append_removal_note(qint64 request_id, const QString &line)
{
    sqlite_operation::execute(
        connect(),
        QStringLiteral("UPDATE removal_requests SET notes = CASE WHEN notes IS NULL OR notes = ''"
                       " THEN ?1 ELSE notes || char(10) || ?1 END WHERE id = ?2"),
        line, request_id);
}

QStringList DatabaseManager::collected_emails_of_domain(const QString &domain) const
{
    return sqlite_operation::rows(
        connect(),
        QStringLiteral("SELECT email FROM collected_emails WHERE lower(source_domain) = lower(?1)"
                       " OR lower(substr(email, -length(?1) - 1)) = '@' || lower(?1)"
                       " ORDER BY id ASC"),
        [](const SqliteStatement &row) { return row.column_text(0); }, domain);
}
