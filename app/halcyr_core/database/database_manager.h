#pragma once

#include "config.h"
#include "database/collected_contacts.h"
#include "database/collected_source.h"
#include "database/removal_request_row.h"
#include "database/sqlite_connection.h"
#include "database/stored_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The folder of the database file could not be created.
class DatabaseFolderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Owns the path of the database file and the tables of searches, results, collected
// contacts, removal requests, exposure evidence (whose rows EvidenceStore reads and
// writes) and found pages (FoundPageStore). Every operation opens its own connection, runs in
// one transaction and commits; on failure the changes are rolled back and the SqliteError is
// thrown to the caller. The other engines reach the file through connect(). On a thread
// running an SqliteBatch (the database writer's), connect() borrows the batch's connection
// instead, and each operation is then a savepoint of the batch's transaction.
class DatabaseManager
{
public:
    // Creates the missing folders on the way to the file (DatabaseFolderError when one
    // cannot be created), then runs init_db.
    explicit DatabaseManager(const QString &db_path = DB_PATH);

    const QString &db_path() const { return m_db_path; }
    SqliteConnection connect() const;

    // Creates the eight tables if they are missing; existing tables are left as they are,
    // apart from the columns added since (exposure_evidence.seen_in), which they gain.
    // A file that can only be read is refused (SqliteError, SQLITE_READONLY).
    void init_db();

    qint64 create_search(const QString &query);
    // How many stored searches have exactly this term.
    qint64 count_searches(const QString &query) const;
    // Insert-or-ignore on the URL: a URL already stored keeps its first row.
    void add_result(qint64 search_id, const QString &title, const QString &url,
                    const QString &snippet = QString(),
                    const QString &source_type = QStringLiteral("web"), qint64 score = 0);
    // Newest first.
    QList<StoredResult> list_results(qint64 limit = 500) const;

    // Insert-or-ignore on the value: a value already stored keeps its first source.
    void add_collected_email(const QString &email, const QString &url, const QString &domain);
    void add_collected_phone(const QString &phone, const QString &url, const QString &domain);
    void add_collected_address(const QString &address, const QString &url, const QString &domain);
    // Every stored value, ascending.
    QStringList list_collected_emails() const;
    QStringList list_collected_phones() const;
    QStringList list_collected_addresses() const;
    // The three lists above, read in one operation.
    CollectedContacts list_collected() const;
    // The stored source of each of `emails` that is stored, in the order given, read in one
    // operation.
    QList<CollectedSource> collected_email_sources(const QStringList &emails) const;
    // The e-mails found on the domain's pages or written at the domain, in the order they
    // were first collected; the domain is compared without case.
    QStringList collected_emails_of_domain(const QString &domain) const;

    // Stored with the status "préparée".
    void save_removal_request(const QString &url, const QString &email, const QString &site,
                              const QString &data, const QString &subject, const QString &text);
    // Newest first.
    QList<RemovalRequestRow> list_removal_requests(qint64 limit = 500) const;
    // Sets the status; "envoyée", "relancée" and "supprimée" (exactly) also stamp
    // sent_at, last_followup_at and resolved_at. An unknown id changes nothing.
    void update_removal_status(qint64 request_id, const QString &status);
    void update_removal_notes(qint64 request_id, const QString &notes);
    // Adds `line` as the last line of the notes (the whole notes when they are empty).
    void append_removal_note(qint64 request_id, const QString &line);

private:
    void add_collected(const QString &insert_sql, const QString &value, const QString &url,
                       const QString &domain);
    QStringList list_values(const QString &select_sql) const;

    QString m_db_path;
};
