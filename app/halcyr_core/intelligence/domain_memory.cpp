#include "intelligence/domain_memory.h"

#include "contacts/search_engines.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"
#include "database/table_schema.h"
#include "database/timestamp.h"
#include "text/contains_any.h"

#include <QHash>

#include <algorithm>

namespace {

const QStringList PRIVACY_WORDS
    = {QStringLiteral("rgpd"), QStringLiteral("privacy"), QStringLiteral("confidentialite"),
       QStringLiteral("confidentialité")};
const QString DPO_WORD = QStringLiteral("dpo");
const QString CONTACT_WORD = QStringLiteral("contact");

// The URLs joined by single spaces, lower-cased. Profiles gather thousands of plain ASCII
// URLs, which are lower-cased here without the Unicode tables; the first other character
// hands the whole text to QString::toLower (the ASCII part already done is unchanged by it).
QString url_text(const QStringList &urls)
{
    QString text = urls.join(u' ');
    char16_t *unit = reinterpret_cast<char16_t *>(text.data());
    for (const char16_t *end = unit + text.size(); unit != end; ++unit) {
        if (*unit >= 0x80)
            return text.toLower();
        if (*unit >= u'A' && *unit <= u'Z')
            *unit += u'a' - u'A';
    }
    return text;
}

struct Flags
{
    bool rgpd = false;
    bool dpo = false;
    bool contact = false;
};

Flags flags_of(const QString &url_text)
{
    return {contains_any(url_text, PRIVACY_WORDS), url_text.contains(DPO_WORD),
            url_text.contains(CONTACT_WORD)};
}

int score_of(bool emails, bool phones, bool addresses, const Flags &flags)
{
    const int score = (emails ? 30 : 0) + (phones ? 20 : 0) + (addresses ? 20 : 0)
        + (flags.rgpd ? 15 : 0) + (flags.dpo ? 10 : 0) + (flags.contact ? 10 : 0);
    return std::min(score, 100);
}

// An empty value is never stored, so it does not count as a gathered contact either.
bool has_value(const QStringList &values)
{
    return std::any_of(values.cbegin(), values.cend(),
                       [](const QString &value) { return !value.isEmpty(); });
}

// Reads the columns domain, confidence, scan_count, emails, phones, addresses, rgpd_found,
// dpo_found, contact_found, last_seen, urls, in that order.
DomainProfile profile_from(const SqliteStatement &row)
{
    DomainProfile profile;
    profile.domain = row.column_text(0);
    profile.confidence = static_cast<int>(row.column_int(1));
    profile.scan_count = row.column_int(2);
    profile.emails = row.column_text(3);
    profile.phones = row.column_text(4);
    profile.addresses = row.column_text(5);
    profile.rgpd_found = row.column_int(6) != 0;
    profile.dpo_found = row.column_int(7) != 0;
    profile.contact_found = row.column_int(8) != 0;
    profile.last_seen = row.column_text(9);
    profile.urls = row.column_text(10);
    return profile;
}

// The values that several upserts of one domain bring, in call order.
struct PendingProfile
{
    QStringList urls;
    QStringList emails;
    QStringList phones;
    QStringList addresses;
    qint64 upserts = 0;
};

// Merges `pending` into the stored profile of `domain`, or creates it: the lists, flags
// and score that the same upserts one after another would leave.
void write_profile(SqliteConnection &connection, const QString &domain,
                   const PendingProfile &pending, const QString &now)
{
    struct Stored
    {
        PendingProfile lists;
        qint64 scan_count = 0;
    };
    std::optional<Stored> stored
        = SqliteQuery(connection,
                      QStringLiteral("SELECT emails, phones, addresses, urls, scan_count"
                                     " FROM domain_profiles WHERE domain = ?"),
                      domain)
              .first_row([](const SqliteStatement &row) {
                  Stored found;
                  found.lists.emails = MemoryStore::load_list(row.column_text(0));
                  found.lists.phones = MemoryStore::load_list(row.column_text(1));
                  found.lists.addresses = MemoryStore::load_list(row.column_text(2));
                  found.lists.urls = MemoryStore::load_list(row.column_text(3));
                  found.scan_count = row.column_int(4);
                  return found;
              });
    PendingProfile merged = stored ? std::move(stored->lists) : PendingProfile();
    merged.emails += pending.emails;
    merged.phones += pending.phones;
    merged.addresses += pending.addresses;
    merged.urls += pending.urls;

    const Flags flags = flags_of(url_text(merged.urls));
    SqliteQuery(connection,
                stored
                    ? QStringLiteral("UPDATE domain_profiles SET last_seen = ?2, scan_count = ?3,"
                                     " emails = ?4, phones = ?5, addresses = ?6, urls = ?7,"
                                     " rgpd_found = ?8, dpo_found = ?9, contact_found = ?10,"
                                     " confidence = ?11 WHERE domain = ?1")
                    : QStringLiteral("INSERT INTO domain_profiles (domain, first_seen, last_seen,"
                                     " scan_count, emails, phones, addresses, urls, rgpd_found,"
                                     " dpo_found, contact_found, confidence)"
                                     " VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"),
                domain, now, (stored ? stored->scan_count : 0) + pending.upserts,
                MemoryStore::dump_list(merged.emails), MemoryStore::dump_list(merged.phones),
                MemoryStore::dump_list(merged.addresses), MemoryStore::dump_list(merged.urls),
                flags.rgpd, flags.dpo, flags.contact,
                score_of(has_value(merged.emails), has_value(merged.phones),
                         has_value(merged.addresses), flags))
        .execute();
}

} // namespace

DomainMemory::DomainMemory(DatabaseManager &database) : MemoryStore(database)
{
    ensure_tables();
}

void DomainMemory::ensure_tables()
{
    sqlite_operation::run(db.connect(), [](SqliteConnection &connection) {
        table_schema::ensure(connection,
                             QStringLiteral("CREATE TABLE IF NOT EXISTS domain_profiles ("
                                            " domain TEXT PRIMARY KEY,"
                                            " first_seen TEXT,"
                                            " last_seen TEXT,"
                                            " scan_count INTEGER DEFAULT 0,"
                                            " emails TEXT DEFAULT '[]',"
                                            " phones TEXT DEFAULT '[]',"
                                            " addresses TEXT DEFAULT '[]',"
                                            " urls TEXT DEFAULT '[]',"
                                            " rgpd_found INTEGER DEFAULT 0,"
                                            " dpo_found INTEGER DEFAULT 0,"
                                            " contact_found INTEGER DEFAULT 0,"
                                            " confidence INTEGER DEFAULT 0,"
                                            " notes TEXT DEFAULT '')"));
        table_schema::ensure(connection,
                             QStringLiteral("CREATE TABLE IF NOT EXISTS scan_snapshots ("
                                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                            " query TEXT,"
                                            " created_at TEXT,"
                                            " total_urls INTEGER DEFAULT 0,"
                                            " total_emails INTEGER DEFAULT 0,"
                                            " total_phones INTEGER DEFAULT 0,"
                                            " total_addresses INTEGER DEFAULT 0,"
                                            " high_priority INTEGER DEFAULT 0,"
                                            " summary TEXT)"));
    });
}

int DomainMemory::profile_score(const QString &, const QStringList &emails,
                                const QStringList &phones, const QStringList &addresses,
                                const QStringList &urls)
{
    return score_of(!emails.isEmpty(), !phones.isEmpty(), !addresses.isEmpty(),
                    flags_of(url_text(urls)));
}

void DomainMemory::upsert_domain(const QString &domain, const QStringList &urls,
                                 const QStringList &emails, const QStringList &phones,
                                 const QStringList &addresses)
{
    upsert_domains({{domain, urls, emails, phones, addresses}});
}

void DomainMemory::upsert_domains(const QList<Upsert> &upserts)
{
    const QString now = current_timestamp();
    QStringList domains;
    QHash<QString, PendingProfile> pending;
    for (const Upsert &upsert : upserts) {
        if (upsert.domain.isEmpty() || SearchEngines::is_search_engine_domain(upsert.domain))
            continue;
        auto found = pending.find(upsert.domain);
        if (found == pending.end()) {
            domains.append(upsert.domain);
            found = pending.insert(upsert.domain, {});
        }
        found->urls += upsert.urls;
        found->emails += upsert.emails;
        found->phones += upsert.phones;
        found->addresses += upsert.addresses;
        if (upsert.new_scan)
            ++found->upserts;
    }
    if (domains.isEmpty())
        return;

    sqlite_operation::run(db.connect(), sqlite_operation::Mode::Immediate,
                          [&](SqliteConnection &connection) {
                              for (const QString &domain : std::as_const(domains))
                                  write_profile(connection, domain, pending.value(domain), now);
                          });
}

QList<DomainProfile> DomainMemory::list_profiles(qint64 limit) const
{
    return sqlite_operation::run(db.connect(), [limit](SqliteConnection &connection) {
        SqliteStatement row = connection.prepare(QStringLiteral(
            "SELECT domain, confidence, scan_count, emails, phones, addresses, rgpd_found,"
            " dpo_found, contact_found, last_seen, urls FROM domain_profiles"
            " ORDER BY confidence DESC, last_seen DESC"));
        QList<DomainProfile> profiles;
        // Read row by row: the profiles of search engines an older file holds are passed.
        while (profiles.size() < limit && row.step()) {
            if (!SearchEngines::is_search_engine_domain(row.column_text(0)))
                profiles.append(profile_from(row));
        }
        return profiles;
    });
}

std::optional<FullDomainProfile> DomainMemory::get_profile(const QString &domain) const
{
    if (SearchEngines::is_search_engine_domain(domain))
        return std::nullopt;
    return sqlite_operation::run(db.connect(), [&](SqliteConnection &connection) {
        return SqliteQuery(connection,
                           QStringLiteral("SELECT domain, confidence, scan_count, emails, phones,"
                                          " addresses, rgpd_found, dpo_found, contact_found,"
                                          " last_seen, urls, notes FROM domain_profiles"
                                          " WHERE domain = ?"),
                           domain)
            .first_row([](const SqliteStatement &row) {
                return FullDomainProfile {profile_from(row), row.column_text(11)};
            });
    });
}

void DomainMemory::save_snapshot(const QString &query, qint64 total_urls, qint64 total_emails,
                                 qint64 total_phones, qint64 total_addresses, qint64 high_priority,
                                 const QString &summary)
{
    const QString now = current_timestamp();
    sqlite_operation::execute(
        db.connect(),
        QStringLiteral("INSERT INTO scan_snapshots (query, created_at, total_urls, total_emails,"
                       " total_phones, total_addresses, high_priority, summary)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        query, now, total_urls, total_emails, total_phones, total_addresses, high_priority,
        summary);
}

QList<ScanSnapshot> DomainMemory::list_snapshots(qint64 limit) const
{
    return sqlite_operation::rows(
        db.connect(),
        QStringLiteral("SELECT created_at, query, total_urls, total_emails, total_phones,"
                       " total_addresses, high_priority, summary FROM scan_snapshots"
                       " ORDER BY id DESC LIMIT ?"),
        [](const SqliteStatement &row) {
            return ScanSnapshot {row.column_text(0), row.column_text(1), row.column_int(2),
                                 row.column_int(3),  row.column_int(4),  row.column_int(5),
                                 row.column_int(6),  row.column_text(7)};
        },
        limit);
}
