#pragma once

#include "intelligence/domain_profile.h"
#include "intelligence/memory_store.h"
#include "intelligence/scan_snapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Remembers, per domain and across scans, the contacts and URLs gathered there, three
// detection flags (privacy page, DPO, contact page) and a confidence score; also keeps one
// snapshot of totals per finished scan. Database failures (SqliteError) go to the caller.
class DomainMemory : public MemoryStore
{
public:
    // Creates the two tables if missing.
    explicit DomainMemory(DatabaseManager &database);

    void ensure_tables();

    // One upsert_domain call, as a record.
    struct Upsert
    {
        QString domain;
        QStringList urls;
        QStringList emails;
        QStringList phones;
        QStringList addresses;
        // Whether the record counts one more scan of its domain.
        bool new_scan = true;
    };

    // 0 to 100, from which lists are filled and the words found in the URLs. The domain
    // plays no part.
    static int profile_score(const QString &domain, const QStringList &emails,
                             const QStringList &phones, const QStringList &addresses,
                             const QStringList &urls);

    // Creates the profile of `domain` (exact text) or merges the values into it. An empty
    // domain, or a search engine's, writes nothing.
    void upsert_domain(const QString &domain, const QStringList &urls = {},
                       const QStringList &emails = {}, const QStringList &phones = {},
                       const QStringList &addresses = {});
    // Stores what upsert_domain called on each record in turn would store (every record
    // counts one more scan of its domain, unless it says otherwise), in one transaction that reads
    // and writes each profile once. On failure nothing of the batch is written.
    void upsert_domains(const QList<Upsert> &upserts);
    // Highest confidence first, then latest last_seen. A search engine's domain
    // (SearchEngines) is never profiled: a profile of one left in an older file is not
    // listed, nor given by get_profile.
    QList<DomainProfile> list_profiles(qint64 limit = 300) const;
    std::optional<FullDomainProfile> get_profile(const QString &domain) const;

    void save_snapshot(const QString &query, qint64 total_urls, qint64 total_emails,
                       qint64 total_phones, qint64 total_addresses, qint64 high_priority,
                       const QString &summary);
    // Newest first.
    QList<ScanSnapshot> list_snapshots(qint64 limit = 50) const;
};
