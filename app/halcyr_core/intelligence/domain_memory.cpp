#include "intelligence/domain_memory.h"

#include "database/database_manager.h"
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
    SqliteStatement select
        = connection.prepare(QStringLiteral("SELECT emails, phones, addresses, urls, scan_count"
                                            " FROM domain_profiles WHERE domain = ?"));
    select.bind_text(1, domain);
    const bool exists = select.step();
    PendingProfile merged;
    qint64 scan_count = 0;
    if (exists) {
        merged.emails = MemoryStore::_loads(select.column_text(0));
        merged.phones = MemoryStore::_loads(select.column_text(1));
        merged.addresses = MemoryStore::_loads(select.column_text(2));
        merged.urls = MemoryStore::_loads(select.column_text(3));
        scan_count = select.column_int(4);
    }
    select.reset();
    merged.emails += pending.emails;
    merged.phones += pending.phones;
    merged.addresses += pending.addresses;
    merged.urls += pending.urls;

    SqliteStatement write = connection.prepare(
        exists ? QStringLiteral("UPDATE domain_profiles SET last_seen = ?2, scan_count = ?3,"
                                " emails = ?4, phones = ?5, addresses = ?6, urls = ?7,"
                                " rgpd_found = ?8, dpo_found = ?9, contact_found = ?10,"
                                " confidence = ?11 WHERE domain = ?1")
               : QStringLiteral("INSERT INTO domain_profiles (domain, first_seen, last_seen,"
                                " scan_count, emails, phones, addresses, urls, rgpd_found,"
                                " dpo_found, contact_found, confidence)"
                                " VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
    const Flags flags = flags_of(url_text(merged.urls));
    write.bind_text(1, domain);
    write.bind_text(2, now);
    write.bind_int(3, scan_count + pending.upserts);
    write.bind_text(4, MemoryStore::_dumps(merged.emails));
    write.bind_text(5, MemoryStore::_dumps(merged.phones));
    write.bind_text(6, MemoryStore::_dumps(merged.addresses));
    write.bind_text(7, MemoryStore::_dumps(merged.urls));
    write.bind_int(8, flags.rgpd ? 1 : 0);
    write.bind_int(9, flags.dpo ? 1 : 0);
    write.bind_int(10, flags.contact ? 1 : 0);
    write.bind_int(11,
                   score_of(has_value(merged.emails), has_value(merged.phones),
                            has_value(merged.addresses), flags));
    write.step();
}

} // namespace

DomainMemory::DomainMemory(DatabaseManager &database) : MemoryStore(database)
{
    ensure_tables();
}

void DomainMemory::ensure_tables() const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS domain_profiles ("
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
    connection.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS scan_snapshots ("
                                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                   " query TEXT,"
                                   " created_at TEXT,"
                                   " total_urls INTEGER DEFAULT 0,"
                                   " total_emails INTEGER DEFAULT 0,"
                                   " total_phones INTEGER DEFAULT 0,"
                                   " total_addresses INTEGER DEFAULT 0,"
                                   " high_priority INTEGER DEFAULT 0,"
                                   " summary TEXT)"));
    transaction.commit();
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
                                 const QStringList &addresses) const
{
    upsert_domains({{domain, urls, emails, phones, addresses}});
}

void DomainMemory::upsert_domains(const QList<Upsert> &upserts) const
{
    const QString now = current_timestamp();
    QStringList domains;
    QHash<QString, PendingProfile> pending;
    for (const Upsert &upsert : upserts) {
        if (upsert.domain.isEmpty())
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
        ++found->upserts;
    }
    if (domains.isEmpty())
        return;

    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
    for (const QString &domain : std::as_const(domains))
        write_profile(connection, domain, pending.value(domain), now);
    transaction.commit();
}

QList<DomainProfile> DomainMemory::list_profiles(qint64 limit) const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(QStringLiteral(
        "SELECT domain, confidence, scan_count, emails, phones, addresses, rgpd_found,"
        " dpo_found, contact_found, last_seen, urls FROM domain_profiles"
        " ORDER BY confidence DESC, last_seen DESC LIMIT ?"));
    select.bind_int(1, limit);
    QList<DomainProfile> profiles;
    while (select.step())
        profiles.append(profile_from(select));
    transaction.commit();
    return profiles;
}

std::optional<FullDomainProfile> DomainMemory::get_profile(const QString &domain) const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(QStringLiteral(
        "SELECT domain, confidence, scan_count, emails, phones, addresses, rgpd_found,"
        " dpo_found, contact_found, last_seen, urls, notes FROM domain_profiles"
        " WHERE domain = ?"));
    select.bind_text(1, domain);
    std::optional<FullDomainProfile> profile;
    if (select.step()) {
        profile = FullDomainProfile {profile_from(select), select.column_text(11)};
        select.reset();
    }
    transaction.commit();
    return profile;
}

void DomainMemory::save_snapshot(const QString &query, qint64 total_urls, qint64 total_emails,
                                 qint64 total_phones, qint64 total_addresses, qint64 high_priority,
                                 const QString &summary) const
{
    const QString now = current_timestamp();
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement insert = connection.prepare(
        QStringLiteral("INSERT INTO scan_snapshots (query, created_at, total_urls, total_emails,"
                       " total_phones, total_addresses, high_priority, summary)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    insert.bind_text(1, query);
    insert.bind_text(2, now);
    insert.bind_int(3, total_urls);
    insert.bind_int(4, total_emails);
    insert.bind_int(5, total_phones);
    insert.bind_int(6, total_addresses);
    insert.bind_int(7, high_priority);
    insert.bind_text(8, summary);
    insert.step();
    transaction.commit();
}

QList<ScanSnapshot> DomainMemory::list_snapshots(qint64 limit) const
{
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(
        QStringLiteral("SELECT created_at, query, total_urls, total_emails, total_phones,"
                       " total_addresses, high_priority, summary FROM scan_snapshots"
                       " ORDER BY id DESC LIMIT ?"));
    select.bind_int(1, limit);
    QList<ScanSnapshot> snapshots;
    while (select.step()) {
        snapshots.append({select.column_text(0), select.column_text(1), select.column_int(2),
                          select.column_int(3), select.column_int(4), select.column_int(5),
                          select.column_int(6), select.column_text(7)});
    }
    transaction.commit();
    return snapshots;
}
