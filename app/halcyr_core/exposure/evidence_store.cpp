#include "exposure/evidence_store.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"
#include "database/timestamp.h"
#include "exposure/evidence_status.h"

#include <QDateTime>
#include <algorithm>

namespace {

const QString COLUMNS
    = QStringLiteral("id, query, url, domain, kind, matched_text, snippet, page_title,"
                     " first_seen, last_seen, last_checked, status, text_length, seen_in,"
                     " archive_first_file, archive_first_offset, archive_first_sha256,"
                     " archive_first_date, archive_last_file, archive_last_offset,"
                     " archive_last_sha256, archive_last_date, archive_first_stamp,"
                     " archive_last_stamp, archive_last_stamp_refusal");

// Stored as "yyyy-MM-ddTHH:mm:ssZ", the WARC-Date of the record.
ArchivedRecord read_record(const SqliteStatement &row, int first)
{
    ArchivedRecord record;
    if (row.column_is_null(first))
        return record;
    record.file = row.column_text(first);
    record.offset = row.column_int(first + 1);
    record.payload_sha256 = row.column_text(first + 2);
    record.date = QDateTime::fromString(row.column_text(first + 3), Qt::ISODate);
    return record;
}

EvidenceRow read_row(const SqliteStatement &row)
{
    EvidenceRow evidence;
    evidence.id = row.column_int(0);
    evidence.query = row.column_text(1);
    evidence.url = row.column_text(2);
    evidence.domain = row.column_text(3);
    evidence.kind = row.column_text(4);
    evidence.matched_text = row.column_text(5);
    evidence.snippet = row.column_text(6);
    evidence.page_title = row.column_text(7);
    evidence.first_seen = row.column_text(8);
    evidence.last_seen = row.column_text(9);
    evidence.last_checked = row.column_text(10);
    evidence.status = row.column_text(11);
    evidence.text_length = row.column_int(12);
    evidence.seen_in = row.column_text(13);
    evidence.first_record = read_record(row, 14);
    evidence.last_record = read_record(row, 18);
    evidence.first_record.stamp = QDateTime::fromString(row.column_text(22), Qt::ISODate);
    evidence.last_record.stamp = QDateTime::fromString(row.column_text(23), Qt::ISODate);
    evidence.last_record.stamp_refusal = row.column_text(24);
    return evidence;
}

const QString SET_STATUS_OF_TERM_PAGE
    = QStringLiteral("UPDATE exposure_evidence SET status = ?1, last_checked = ?2"
                     " WHERE query = ?3 AND url = ?4");

} // namespace

void EvidenceStore::record_found(const FoundEvidence &evidence)
{
    const QString now = current_timestamp();
    sqlite_operation::execute(
        m_db.connect(),
        QStringLiteral("INSERT INTO exposure_evidence (query, url, domain, kind, matched_text,"
                       " snippet, page_title, first_seen, last_seen, last_checked, status,"
                       " text_length, seen_in)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?8, ?9, ?10, ?11)"
                       " ON CONFLICT (query, url) DO UPDATE SET"
                       " matched_text = excluded.matched_text, snippet = excluded.snippet,"
                       " page_title = excluded.page_title, last_seen = excluded.last_seen,"
                       " last_checked = excluded.last_checked,"
                       " status = CASE WHEN exposure_evidence.status IN (?12, ?13) THEN ?13"
                       " ELSE excluded.status END,"
                       " text_length = excluded.text_length, seen_in = excluded.seen_in"
                       // What an engine's extract showed never replaces what the page showed.
                       " WHERE excluded.seen_in = 'page' OR exposure_evidence.seen_in <> 'page'"),
        evidence.query, evidence.url, evidence.domain, evidence.kind, evidence.matched_text,
        evidence.snippet, evidence.page_title, now, EvidenceStatus::PRESENT, evidence.text_length,
        evidence.seen_in.isEmpty() ? QStringLiteral("page") : evidence.seen_in,
        EvidenceStatus::ABSENT, EvidenceStatus::REAPPEARED);
}

void EvidenceStore::set_status(const QString &sql, const QString &status, const QString &key,
                               const QString &url)
{
    sqlite_operation::execute(m_db.connect(), sql, status, current_timestamp(), key, url);
}

void EvidenceStore::mark_absent(const QString &query, const QString &url)
{
    set_status(SET_STATUS_OF_TERM_PAGE, EvidenceStatus::ABSENT, query, url);
}

void EvidenceStore::mark_absent(const QString &query, const QStringList &urls)
{
    const QString now = current_timestamp();
    sqlite_operation::run(m_db.connect(), [&](SqliteConnection &connection) {
        SqliteQuery update(connection, SET_STATUS_OF_TERM_PAGE);
        for (const QString &url : urls)
            update.bind(EvidenceStatus::ABSENT, now, query, url).execute();
    });
}

void EvidenceStore::mark_unreachable(const QString &query, const QString &url)
{
    sqlite_operation::execute(
        m_db.connect(), SET_STATUS_OF_TERM_PAGE + QStringLiteral(" AND status IN (?1, ?5, ?6)"),
        EvidenceStatus::UNREACHABLE, current_timestamp(), query, url, EvidenceStatus::PRESENT,
        EvidenceStatus::REAPPEARED);
}

void EvidenceStore::mark_url_absent(const QString &url)
{
    sqlite_operation::execute(
        m_db.connect(),
        QStringLiteral(
            "UPDATE exposure_evidence SET status = ?1, last_checked = ?2 WHERE url = ?3"),
        EvidenceStatus::ABSENT, current_timestamp(), url);
}

void EvidenceStore::mark_url_shown(const QString &url)
{
    sqlite_operation::execute(
        m_db.connect(),
        QStringLiteral("UPDATE exposure_evidence SET last_checked = ?1,"
                       " status = CASE WHEN status = ?2 THEN ?3 ELSE status END WHERE url = ?4"),
        current_timestamp(), EvidenceStatus::ABSENT, EvidenceStatus::REAPPEARED, url);
}

void EvidenceStore::record_archived(const QString &url, const ArchivedRecord &record)
{
    sqlite_operation::execute(
        m_db.connect(),
        QStringLiteral("UPDATE exposure_evidence SET"
                       " archive_first_offset = COALESCE(archive_first_offset, ?2),"
                       " archive_first_sha256 = COALESCE(archive_first_sha256, ?3),"
                       " archive_first_date = COALESCE(archive_first_date, ?4),"
                       " archive_first_file = COALESCE(archive_first_file, ?1),"
                       " archive_last_file = ?1, archive_last_offset = ?2,"
                       " archive_last_sha256 = ?3, archive_last_date = ?4,"
                       " archive_last_stamp = NULL, archive_last_stamp_refusal = NULL"
                       " WHERE url = ?5"),
        record.file, record.offset, record.payload_sha256,
        record.date.toUTC().toString(Qt::ISODate), url);
}

void EvidenceStore::record_stamp(const QString &url, const ArchivedRecord &record)
{
    const QString stamp
        = record.stamp.isValid() ? record.stamp.toUTC().toString(Qt::ISODate) : QString();
    sqlite_operation::execute(
        m_db.connect(),
        QStringLiteral("UPDATE exposure_evidence SET"
                       " archive_first_stamp = CASE WHEN archive_first_file = ?1"
                       " AND archive_first_offset = ?2 THEN ?3 ELSE archive_first_stamp END,"
                       " archive_last_stamp = CASE WHEN archive_last_file = ?1"
                       " AND archive_last_offset = ?2 THEN ?3 ELSE archive_last_stamp END,"
                       " archive_last_stamp_refusal = CASE WHEN archive_last_file = ?1"
                       " AND archive_last_offset = ?2 THEN ?4"
                       " ELSE archive_last_stamp_refusal END"
                       " WHERE url = ?5"),
        record.file, record.offset, stamp, record.stamp_refusal, url);
}

QList<EvidenceRow> EvidenceStore::list(const QString &query) const
{
    return sqlite_operation::rows(m_db.connect(),
                                  QStringLiteral("SELECT ") + COLUMNS
                                      + QStringLiteral(" FROM exposure_evidence WHERE query = ?"
                                                       " ORDER BY last_seen DESC, id DESC"),
                                  read_row, query);
}

QList<EvidenceRow> EvidenceStore::of_url(const QString &url) const
{
    return sqlite_operation::rows(
        m_db.connect(),
        QStringLiteral("SELECT ") + COLUMNS
            + QStringLiteral(" FROM exposure_evidence WHERE url = ? ORDER BY id ASC"),
        read_row, url);
}

EvidenceCounts EvidenceStore::present_counts(const QString &query) const
{
    const QList<EvidenceCounts> counts = sqlite_operation::rows(
        m_db.connect(),
        QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT domain), COALESCE(SUM(status = ?3), 0),"
                       " MAX(CASE WHEN status = ?3 THEN last_seen END) FROM exposure_evidence"
                       " WHERE query = ?1 AND status IN (?2, ?3, ?4)"),
        [](const SqliteStatement &row) {
            return EvidenceCounts {int(row.column_int(0)), int(row.column_int(1)),
                                   int(row.column_int(2)), row.column_text(3)};
        },
        query, EvidenceStatus::PRESENT, EvidenceStatus::UNREACHABLE, EvidenceStatus::REAPPEARED);
    return counts.value(0);
}

QStringList EvidenceStore::present_urls(const QStringList &urls) const
{
    return sqlite_operation::run(m_db.connect(), [&urls](SqliteConnection &connection) {
        SqliteQuery query(connection,
                          QStringLiteral("SELECT EXISTS (SELECT 1 FROM exposure_evidence"
                                         " WHERE url = ? AND status IN (?, ?, ?))"));
        QStringList present;
        for (const QString &url : urls) {
            const auto shown
                = query
                      .bind(url, EvidenceStatus::PRESENT, EvidenceStatus::UNREACHABLE,
                            EvidenceStatus::REAPPEARED)
                      .first_row([](const SqliteStatement &row) { return row.column_int(0) != 0; });
            if (shown.value_or(false))
                present.append(url);
        }
        return present;
    });
}

EvidenceCounts EvidenceStore::unverifiable_counts(const QStringList &urls) const
{
    return sqlite_operation::run(m_db.connect(), [&urls](SqliteConnection &connection) {
        SqliteQuery query(connection,
                          QStringLiteral("SELECT MAX(last_seen) FROM exposure_evidence"
                                         " WHERE url = ?1 AND status = ?2 AND NOT EXISTS"
                                         " (SELECT 1 FROM exposure_evidence"
                                         " WHERE url = ?1 AND status IN (?3, ?4))"));
        EvidenceCounts counts;
        for (const QString &url : urls) {
            const QString seen
                = query
                      .bind(url, EvidenceStatus::UNREACHABLE, EvidenceStatus::PRESENT,
                            EvidenceStatus::REAPPEARED)
                      .first_row([](const SqliteStatement &row) { return row.column_text(0); })
                      .value_or(QString());
            if (seen.isEmpty())
                continue;
            ++counts.pages;
            ++counts.unverifiable;
            counts.unverifiable_seen = std::max(counts.unverifiable_seen, seen);
        }
        return counts;
    });
}
