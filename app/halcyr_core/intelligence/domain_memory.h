#pragma once

#include "intelligence/domain_profile.h"
#include "intelligence/scan_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseManager;

// Remembers, per domain and across scans, the contacts and URLs gathered there, three
// detection flags (privacy page, DPO, contact page) and a confidence score; also keeps one
// snapshot of totals per finished scan. Database failures (SqliteError) go to the caller.
class DomainMemory
{
public:
    // Creates the two tables if missing.
    explicit DomainMemory(DatabaseManager &database);

    void ensure_tables() const;

    static QString domain_from_url(const QString &url);
    // Tolerant reader of a stored list: unreadable text gives the empty list.
    static QStringList _loads(const QString &value);
    static QString _dumps(const QStringList &values);
    // 0 to 100, from which lists are filled and the words found in the URLs. The domain
    // plays no part.
    static int profile_score(const QString &domain, const QStringList &emails,
                             const QStringList &phones, const QStringList &addresses,
                             const QStringList &urls);

    // Creates the profile of `domain` (exact text) or merges the values into it. An empty
    // domain writes nothing.
    void upsert_domain(const QString &domain, const QStringList &urls = {},
                       const QStringList &emails = {}, const QStringList &phones = {},
                       const QStringList &addresses = {}) const;
    // Highest confidence first, then latest last_seen.
    QList<DomainProfile> list_profiles(qint64 limit = 300) const;
    std::optional<FullDomainProfile> get_profile(const QString &domain) const;

    void save_snapshot(const QString &query, qint64 total_urls, qint64 total_emails,
                       qint64 total_phones, qint64 total_addresses, qint64 high_priority,
                       const QString &summary) const;
    // Newest first.
    QList<ScanSnapshot> list_snapshots(qint64 limit = 50) const;

private:
    DatabaseManager &db;
};
