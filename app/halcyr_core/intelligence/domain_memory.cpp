#include "intelligence/domain_memory.h"

#include "database/database_manager.h"
#include "database/json_string_list.h"
#include "database/timestamp.h"
#include "intelligence/url_domain.h"

#include <algorithm>

namespace {

const QStringList PRIVACY_WORDS
        = {QStringLiteral("rgpd"), QStringLiteral("privacy"), QStringLiteral("confidentialite"),
           QStringLiteral("confidentialité")};
const QString DPO_WORD = QStringLiteral("dpo");
const QString CONTACT_WORD = QStringLiteral("contact");

QString url_text(const QStringList &urls)
{
    return urls.join(u' ').toLower();
}

bool has_privacy_word(const QString &text)
{
    return std::any_of(PRIVACY_WORDS.cbegin(), PRIVACY_WORDS.cend(),
                       [&text](const QString &word) { return text.contains(word); });
}

// The values as they will be stored: an empty value is never written, so it must not
// count as a gathered contact either.
QStringList without_empty(QStringList values)
{
    values.removeAll(QString());
    return values;
}

// Binds rgpd_found, dpo_found, contact_found and confidence, from first_index on.
void bind_flags_and_score(SqliteStatement &statement, int first_index, const QStringList &emails,
                          const QStringList &phones, const QStringList &addresses,
                          const QStringList &urls)
{
    const QString text = url_text(urls);
    statement.bind_int(first_index, has_privacy_word(text) ? 1 : 0);
    statement.bind_int(first_index + 1, text.contains(DPO_WORD) ? 1 : 0);
    statement.bind_int(first_index + 2, text.contains(CONTACT_WORD) ? 1 : 0);
    statement.bind_int(first_index + 3,
                       DomainMemory::profile_score(QString(), without_empty(emails),
                                                   without_empty(phones), without_empty(addresses),
                                                   urls));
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

} // namespace

DomainMemory::DomainMemory(DatabaseManager &database) : db(database)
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

QString DomainMemory::domain_from_url(const QString &url)
{
    return memory_domain_from_url(url);
}

QStringList DomainMemory::_loads(const QString &value)
{
    return load_string_list(value);
}

QString DomainMemory::_dumps(const QStringList &values)
{
    return dump_string_list(values);
}

int DomainMemory::profile_score(const QString &, const QStringList &emails,
                                const QStringList &phones, const QStringList &addresses,
                                const QStringList &urls)
{
    const QString text = url_text(urls);
    int score = 0;
    if (!emails.isEmpty())
        score += 30;
    if (!phones.isEmpty())
        score += 20;
    if (!addresses.isEmpty())
        score += 20;
    if (has_privacy_word(text))
        score += 15;
    if (text.contains(DPO_WORD))
        score += 10;
    if (text.contains(CONTACT_WORD))
        score += 10;
    return std::min(score, 100);
}

void DomainMemory::upsert_domain(const QString &domain, const QStringList &urls,
                                 const QStringList &emails, const QStringList &phones,
                                 const QStringList &addresses) const
{
    const QString now = current_timestamp();
    if (domain.isEmpty())
        return;

    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
    SqliteStatement select
            = connection.prepare(QStringLiteral("SELECT emails, phones, addresses, urls, scan_count"
                                                " FROM domain_profiles WHERE domain = ?"));
    select.bind_text(1, domain);

    if (select.step()) {
        const QStringList all_emails = _loads(select.column_text(0)) + emails;
        const QStringList all_phones = _loads(select.column_text(1)) + phones;
        const QStringList all_addresses = _loads(select.column_text(2)) + addresses;
        const QStringList all_urls = _loads(select.column_text(3)) + urls;
        const qint64 scan_count = select.column_int(4);
        select.reset();

        SqliteStatement update = connection.prepare(QStringLiteral(
                "UPDATE domain_profiles SET last_seen = ?, scan_count = ?, emails = ?,"
                " phones = ?, addresses = ?, urls = ?, rgpd_found = ?, dpo_found = ?,"
                " contact_found = ?, confidence = ? WHERE domain = ?"));
        update.bind_text(1, now);
        update.bind_int(2, scan_count + 1);
        update.bind_text(3, _dumps(all_emails));
        update.bind_text(4, _dumps(all_phones));
        update.bind_text(5, _dumps(all_addresses));
        update.bind_text(6, _dumps(all_urls));
        bind_flags_and_score(update, 7, all_emails, all_phones, all_addresses, all_urls);
        update.bind_text(11, domain);
        update.step();
    } else {
        SqliteStatement insert = connection.prepare(QStringLiteral(
                "INSERT INTO domain_profiles (domain, first_seen, last_seen, scan_count,"
                " emails, phones, addresses, urls, rgpd_found, dpo_found, contact_found,"
                " confidence) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.bind_text(1, domain);
        insert.bind_text(2, now);
        insert.bind_text(3, now);
        insert.bind_text(4, _dumps(emails));
        insert.bind_text(5, _dumps(phones));
        insert.bind_text(6, _dumps(addresses));
        insert.bind_text(7, _dumps(urls));
        bind_flags_and_score(insert, 8, emails, phones, addresses, urls);
        insert.step();
    }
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
        profile = FullDomainProfile{profile_from(select), select.column_text(11)};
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
    SqliteStatement insert = connection.prepare(QStringLiteral(
            "INSERT INTO scan_snapshots (query, created_at, total_urls, total_emails,"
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
